/*
 * Ties the network manager's life to a scene component that publishes, pumps and finally shuts it
 * down.
 */
#include "Online/OnlineNetwork.h"

net::NetworkManager* OnlineNetwork::Manager() {
  OnlineNetwork* o = Instance.get();
  return o ? o->manager_.get() : nullptr;
}

void OnlineNetwork::Awake() { Instance = this; }

void OnlineNetwork::Update() { manager_->Pump(); }

void OnlineNetwork::OnDestroy() {
  manager_->Shutdown();
  // A newer component may already hold Instance, and its entry must stay.
  if (Instance.get() == this) Instance.reset();
}
