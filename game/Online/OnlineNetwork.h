#pragma once
// The networking layer's central object in the lobby scene: it owns the
// net::NetworkManager that the relay manager starts as host or client, that
// the asset preloader registers the battle's unit templates with, and that
// the online battle runs over. It pumps the manager once per frame.
//
//   auto* nm = OnlineNetwork::Manager();         // none without the object
//   if (nm) nm->AddNetworkPrefab(id, "UnitOnline_7");
//
// Guarantees:
//  - One per scene, reached through Instance (the most recently made one;
//    none once it is destroyed). Destroying it shuts the manager down.
//  - The manager is pumped in Update, so its events (client connected,
//    disconnected, messages) arrive on the main thread during the frame.
#include <memory>

#include <eng/core.h>
#include <eng/per_run.h>

#include "net/network_manager.h"

class OnlineNetwork : public eng::Component {
 public:
  static inline eng::PerRun<eng::Ref<OnlineNetwork>> Instance;

  // The manager of Instance, or null when there is none.
  static net::NetworkManager* Manager();

  net::NetworkManager& manager() { return *manager_; }

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  std::unique_ptr<net::NetworkManager> manager_ = std::make_unique<net::NetworkManager>();
};
