#pragma once
// Turns a matched lobby into the online battle's connection. The lobby host
// asks the service for a relay allocation admitting one more peer and its join
// code, preloads the battle's unit templates and starts the networking layer
// as host over the relay; the other member preloads, joins the allocation by
// that code and starts as client. Two events tell the lobby screen when the
// battle starts loading and when an attempt has failed.
//
//   auto op = CustomRelayManager::Instance->CreateRelay();   // host
//   co_await op;  if (op->Succeeded()) publish(op->joinCode());
//   auto join = CustomRelayManager::Instance->JoinRelay(code);  // client
//   co_await join;  if (!join->Succeeded()) restoreLobbyState();
//
// Guarantees:
//  - The steps run in this order. Host: allocation (MAX_PEERS, no region),
//    join code, template preload, relay server data with TRANSPORT_PROTOCOL,
//    start as host, OnStartLoadingOnlineGame, done with the code. Client:
//    template preload, join by code, relay server data, start as client,
//    OnStartLoadingOnlineGame, done. Templates are registered before the
//    layer starts; the start event is raised only once the layer runs.
//  - A failure at any step (a refused or failed relay call, a failed preload,
//    no networking object, a layer that does not start, a start-event handler
//    that throws) logs "lobby_error" with "method" = "CreateRelay" or
//    "JoinRelay" and "error_message", raises OnEndLoadingOnlineGame, and ends
//    the operation as failed: Succeeded() false, joinCode() empty, error()
//    the message. Nothing is undone (an allocation made is left to expire).
//  - The operation always ends: a relay manager destroyed mid-way ends its
//    operations as failed (without events: nobody is left to raise them).
//  - Everything runs on the main thread: the service's answers arrive in the
//    lobby client's Pump, the preload in the frame's routines.
#include <functional>
#include <memory>
#include <string>

#include <eng/core.h>
#include <eng/per_run.h>

#include "Online/OnlineNetwork.h"
#include "net/lobby_client.h"

// One relay attempt: done once it succeeded or failed.
class RelayOperation : public eng::AsyncOperation {
 public:
  bool Succeeded() const { return isDone() && error_.empty(); }
  // The host's join code; empty on a client and after a failure.
  const std::string& joinCode() const { return joinCode_; }
  const std::string& error() const { return error_; }
  void Finish(std::string joinCode, std::string error) {
    joinCode_ = std::move(joinCode);
    error_ = std::move(error);
    Complete();
  }

 private:
  std::string joinCode_;
  std::string error_;
};

class CustomRelayManager : public eng::Component {
 public:
  // Connections the host's allocation admits besides the host itself.
  static constexpr int MAX_PEERS = 1;
  // The connection type both sides build their relay server data with.
  static constexpr const char* TRANSPORT_PROTOCOL = "dtls";

  // The most recently made relay manager; none once it is destroyed.
  static inline eng::PerRun<eng::Ref<CustomRelayManager>> Instance;

  // Raised with this component as sender once the layer runs on this device,
  // and when a relay attempt has failed.
  eng::Event<eng::Object*> OnStartLoadingOnlineGame;
  eng::Event<eng::Object*> OnEndLoadingOnlineGame;

  // The networking object the relay starts (OnlineNetwork::Instance when none is set).
  eng::Ref<OnlineNetwork> network;
  // Where the service's client is (the lobby manager fills it in); none: every attempt fails.
  std::function<net::LobbyClient*()> lobbyClient;
  // The battle's template preload (ManageAddressablesOnline's, unless set):
  // a routine that leaves "" in `error` when every template is registered.
  std::function<eng::Routine(std::string* error)> preloadTemplates;

  void Awake() override;
  void OnDestroy() override;

  std::shared_ptr<RelayOperation> CreateRelay();
  std::shared_ptr<RelayOperation> JoinRelay(std::string joinCode);

 private:
  eng::Routine Create(std::shared_ptr<RelayOperation> op);
  eng::Routine Join(std::shared_ptr<RelayOperation> op, std::string joinCode);
  eng::Routine Preload(std::string* error);
  void Fail(const std::shared_ptr<RelayOperation>& op, const char* method, std::string error);
  net::NetworkManager* Network() const;

  std::vector<std::weak_ptr<RelayOperation>> running_;
};
