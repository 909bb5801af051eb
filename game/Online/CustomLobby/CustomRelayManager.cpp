#include "Online/CustomLobby/CustomRelayManager.h"

#include <exception>
#include <optional>

#include "Online/OnlineNetwork.h"
#include "Services/Analytics.h"
#include "net/relay_client.h"

namespace {

// The end of one service call, as a routine waits for it. The waits on it are
// named locals: GCC 12 destroys a lambda inside a temporary co_await operand twice.
template <class T>
struct Awaited {
  bool done = false;
  std::optional<T> value;
  std::string error;
};

template <class T>
std::shared_ptr<Awaited<T>> Await(net::Task<T> task, net::Alive alive) {
  auto got = std::make_shared<Awaited<T>>();
  task.BoundTo(std::move(alive))
      .Then(
          [got](const T& v) {
            got->value = v;
            got->done = true;
          },
          [got](const net::LobbyServiceError& e) {
            got->error = e.message.empty() ? std::string(net::ReasonText(e.reason)) : e.message;
            got->done = true;
          });
  return got;
}

}  // namespace

void CustomRelayManager::Awake() { Instance = this; }

void CustomRelayManager::OnDestroy() {
  for (auto& weak : running_)
    if (auto op = weak.lock(); op && !op->isDone()) op->Finish("", "the relay manager is gone");
  running_.clear();
  if (Instance.get() == this) Instance.reset();
}

std::shared_ptr<RelayOperation> CustomRelayManager::CreateRelay() {
  auto op = std::make_shared<RelayOperation>();
  std::erase_if(running_, [](const auto& w) { return w.expired(); });
  running_.push_back(op);
  StartCoroutine(Create(op));
  return op;
}

std::shared_ptr<RelayOperation> CustomRelayManager::JoinRelay(std::string joinCode) {
  auto op = std::make_shared<RelayOperation>();
  std::erase_if(running_, [](const auto& w) { return w.expired(); });
  running_.push_back(op);
  StartCoroutine(Join(op, std::move(joinCode)));
  return op;
}

void CustomRelayManager::Fail(const std::shared_ptr<RelayOperation>& op, const char* method, std::string error) {
  Analytics::LogEvent("lobby_error", {{"method", method}, {"error_message", error}});
  OnEndLoadingOnlineGame.Invoke(this);
  if (!op->isDone()) op->Finish("", std::move(error));
}

net::NetworkManager* CustomRelayManager::Network() const {
  if (OnlineNetwork* own = network.get()) return &own->manager();
  return OnlineNetwork::Manager();
}

eng::Routine CustomRelayManager::Preload(std::string* error) {
  if (preloadTemplates) co_await preloadTemplates(error);
}

eng::Routine CustomRelayManager::Create(std::shared_ptr<RelayOperation> op) {
  constexpr const char* kMethod = "CreateRelay";
  net::LobbyClient* client = lobbyClient ? lobbyClient() : nullptr;
  if (!client) co_return Fail(op, kMethod, "no connection to the online service");
  const net::Alive alive = [self = eng::Ref<CustomRelayManager>(this)] { return bool(self); };

  // 1. The host's allocation, for one more peer, in the service's default region.
  auto allocation = Await(net::CreateRelayAllocationAsync(*client, MAX_PEERS), alive);
  const eng::WaitUntil allocationDone{[allocation] { return allocation->done; }};
  co_await allocationDone;
  if (!allocation->value) co_return Fail(op, kMethod, allocation->error);

  // 2. Its join code.
  client = lobbyClient ? lobbyClient() : nullptr;
  if (!client) co_return Fail(op, kMethod, "no connection to the online service");
  auto code = Await(net::GetRelayJoinCodeAsync(*client, allocation->value->allocationId), alive);
  const eng::WaitUntil codeDone{[code] { return code->done; }};
  co_await codeDone;
  if (!code->value) co_return Fail(op, kMethod, code->error);

  // 3. Both armies' templates, registered before the layer starts.
  std::string preloadError;
  co_await Preload(&preloadError);
  if (!preloadError.empty()) co_return Fail(op, kMethod, preloadError);

  // 4-5. The relay server data on the transport, and the layer on as host.
  std::string error;
  auto data = net::MakeRelayServerData(*allocation->value, TRANSPORT_PROTOCOL, &error);
  if (!data) co_return Fail(op, kMethod, error);
  net::NetworkManager* network = Network();
  if (!network) co_return Fail(op, kMethod, "no networking object in the scene");
  network->SetRelayServerData(*data);
  if (!network->StartHost()) co_return Fail(op, kMethod, "the networking layer did not start as host");

  // 6-7. The screen shows the loading overlay; the lobby manager publishes the code.
  try {
    OnStartLoadingOnlineGame.Invoke(this);
  } catch (const std::exception& e) {
    co_return Fail(op, kMethod, e.what());
  }
  op->Finish(*code->value, "");
}

eng::Routine CustomRelayManager::Join(std::shared_ptr<RelayOperation> op, std::string joinCode) {
  constexpr const char* kMethod = "JoinRelay";
  const net::Alive alive = [self = eng::Ref<CustomRelayManager>(this)] { return bool(self); };

  // 1. Both armies' templates first, before the relay is touched.
  std::string preloadError;
  co_await Preload(&preloadError);
  if (!preloadError.empty()) co_return Fail(op, kMethod, preloadError);

  // 2. The join allocation of the host's code.
  net::LobbyClient* client = lobbyClient ? lobbyClient() : nullptr;
  if (!client) co_return Fail(op, kMethod, "no connection to the online service");
  auto joined = Await(net::JoinRelayAllocationAsync(*client, std::move(joinCode)), alive);
  const eng::WaitUntil joinedDone{[joined] { return joined->done; }};
  co_await joinedDone;
  if (!joined->value) co_return Fail(op, kMethod, joined->error);

  // 3-4. The relay server data on the transport, and the layer on as client.
  std::string error;
  auto data = net::MakeRelayServerData(*joined->value, TRANSPORT_PROTOCOL, &error);
  if (!data) co_return Fail(op, kMethod, error);
  net::NetworkManager* network = Network();
  if (!network) co_return Fail(op, kMethod, "no networking object in the scene");
  network->SetRelayServerData(*data);
  if (!network->StartClient()) co_return Fail(op, kMethod, "the networking layer did not start as client");

  // 5. The screen shows the loading overlay.
  try {
    OnStartLoadingOnlineGame.Invoke(this);
  } catch (const std::exception& e) {
    co_return Fail(op, kMethod, e.what());
  }
  op->Finish("", "");
}
