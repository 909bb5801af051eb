/*
 * Runs a player's online lobby session: sign-in, an own lobby, joining others, the ready check,
 * and the start and end of a battle. Timers in Update drive it; the periodic poll replaces
 * joinedLobby_, the shared snapshot that the queries read, and ManageStates decides from it
 * whether to start, join or reset. Actions are service calls with callbacks bound to this object,
 * or routines that wait through Awaited. Since answers can arrive after the lobby has changed,
 * IsJoined and StoreJoined filter them by lobby id. A bot lobby takes the same path, with the
 * bot's record standing in for the second member.
 */
#include "Online/CustomLobby/CustomLobbyManager.h"

#include <algorithm>
#include <cstdlib>

#include "Managers/EstadoJuego.h"
#include "Online/CustomLobby/CustomRelayManager.h"
#include "Online/CustomLobby/ManageAddressablesOnline.h"
#include "Online/CustomLobby/RemotePlayer.h"
#include "Online/OnlineServices.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Scriptables/Levels.h"
#include "Services/Analytics.h"

namespace {

constexpr const char* kBattleScene = "GameSceneOnline";
constexpr const char* kMainScene = "MainScene";
constexpr float kPollPeriod = 1.1f;
// Holds the poll timer while an answer is awaited; the answer then sets it to kPollPeriod. Polls
// therefore follow 1.1 s after the previous answer, and an answer that never comes delays the next
// poll by 10 s.
constexpr float kPollGuard = 10;
constexpr float kRefreshPeriod = 6;
// Set when a refresh starts and replaced by kRefreshPeriod when it ends, so the 6 s count from the
// end of one refresh to the start of the next.
constexpr float kRefreshGuard = 30;
constexpr float kHeartbeatPeriod = 15;
constexpr float kPingSendPeriod = 3;
// Has to stay well above kPingSendPeriod: within 10 s a live opponent sends about three new codes
// (3, 6 and 9 s), so one lost update does not look like silence.
constexpr float kPingCheckPeriod = 10;
constexpr float kSecondVisitDelay = 1.2f;
constexpr float kBetweenQueries = 1.1f;
// The limit applies to each query, and a refresh sends two, so it collects at most 16 real
// lobbies.
constexpr int kQueryCount = 8;

// A missing key counts as "not equal", so a half-filled record never passes a state check.
bool HasText(const net::DataMap& data, std::string_view key, std::string_view text) {
  const std::string* v = FindText(data, key);
  return v && *v == text;
}

bool IsReady(const net::PlayerRecord& player) {
  return HasText(player.data, LobbyKeys::KEY_PLAYER_STATE, StateText(PlayerStateType::READY));
}

// The end of one service call, for a routine to wait on (`co_await x.ended`:
// a named wait, never a temporary inside co_await). The task writes into a
// slot of its own, so a reply that comes after the routine is gone touches
// nothing of it.
template <class T>
class Awaited {
 public:
  using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

  // The callbacks hold the shared slot and never `this`, so the Awaited object may be destroyed
  // while the call is still open.
  explicit Awaited(net::Task<T> task)
      : slot_(std::make_shared<Slot>()), ended{[slot = slot_] { return slot->has_value(); }} {
    auto slot = slot_;
    auto onError = [slot](const net::LobbyServiceError& e) { slot->emplace(e); };
    // A void task has no value to store, so std::monostate marks success; without it `ended` could
    // not tell "finished" from "still waiting".
    if constexpr (std::is_void_v<T>) {
      task.Then([slot] { slot->emplace(std::monostate{}); }, onError);
    } else {
      task.Then([slot](const T& v) { slot->emplace(v); }, onError);
    }
  }
  // Valid only after `ended` has been awaited, because it dereferences the optional, which is
  // empty until then. The same holds for value() and error(), which also need the matching
  // outcome: std::get throws on the other one.
  bool ok() const { return (*slot_)->index() == 0; }
  const Value& value() const { return std::get<0>(**slot_); }
  const net::LobbyServiceError& error() const { return std::get<1>(**slot_); }

 private:
  using Slot = std::optional<std::variant<Value, net::LobbyServiceError>>;
  std::shared_ptr<Slot> slot_;

 public:
  // Has to stay declared after slot_: members are initialised in declaration order, and this
  // predicate copies slot_.
  const eng::WaitUntil ended;
};

// Waits for one relay attempt, then hands it to `done` (named wait: see Awaited).
eng::Routine AwaitRelay(std::shared_ptr<RelayOperation> op, std::function<void(const RelayOperation&)> done) {
  // The predicate holds its own share of the operation, so the attempt stays alive for as long as
  // the wait does.
  const eng::WaitUntil ended{[op] { return op->isDone(); }};
  co_await ended;
  done(*op);
}

net::QueryFilter Filter(net::QueryField field, net::QueryOp op, std::string value) {
  return net::QueryFilter{field, op, std::move(value)};
}

// The lobbies of a refresh in display order: none I am in, one per name (the
// newest), nearest worlds first (a stable sort: equal distances keep order).
std::vector<net::Lobby> ListOrder(std::vector<net::Lobby> found, const std::string& me, int myWorld) {
  std::erase_if(found, [&](const net::Lobby& l) {
    return std::any_of(l.players.begin(), l.players.end(), [&](const net::PlayerRecord& p) { return p.id == me; });
  });
  std::vector<net::Lobby> newest;
  for (net::Lobby& l : found) {
    // A later duplicate replaces the older lobby in its place in the list, so the entry keeps the
    // position of the first one found with that name.
    auto same = std::find_if(newest.begin(), newest.end(), [&](const net::Lobby& n) { return n.name == l.name; });
    if (same == newest.end())
      newest.push_back(std::move(l));
    else if (l.created > same->created)
      *same = std::move(l);
  }
  // With myWorld 5 and worlds 5, 4, 3, 6, 8 the distances are 0, 1, 2, 1, 3, which gives 5, 4, 6,
  // 3, 8. World 4 stays before 6 because the stable sort keeps the order in which they were found.
  std::stable_sort(newest.begin(), newest.end(), [&](const net::Lobby& a, const net::Lobby& b) {
    return std::abs(ReadLobbyValues(a).world - myWorld) < std::abs(ReadLobbyValues(b).world - myWorld);
  });
  return newest;
}

}  // namespace

// ---- the client and the object ----

net::LobbyClient& CustomLobbyManager::Client() const { return client ? *client : OnlineServices::Client(); }

void CustomLobbyManager::Awake() { Instance = this; }

// The wiring is a single pass over the neighbours' Instance pointers; a neighbour that has none at
// this moment is skipped.
void CustomLobbyManager::Start() { WireNeighbours(); }

void CustomLobbyManager::OnDestroy() {
  signedIn_.reset();
  UnwireNeighbours();
  // A newer manager may already have taken Instance, and its registration must survive the end of
  // this one.
  if (Instance == this) Instance.reset();
}

void CustomLobbyManager::OnApplicationQuit() { LeaveLobby(true); }

// Gives the check that BoundTo applies to service callbacks: the Ref reads false once this object
// is gone, so callbacks that capture `this` are not run on a dead manager. The cast is needed
// because Ref takes a non-const pointer.
net::Alive CustomLobbyManager::Alive() const {
  return [ref = eng::Ref<CustomLobbyManager>(const_cast<CustomLobbyManager*>(this))] { return bool(ref); };
}

// Hooks on the relay manager and on battleLink are filled only when empty, and wired_ notes each
// one set here so that UnwireNeighbours clears no one else's. The hooks of the asset and bot
// managers are overwritten; they hold a Ref and answer "nothing" once this manager is gone.
void CustomLobbyManager::WireNeighbours() {
  const eng::Ref<CustomLobbyManager> self(this);
  if (ManageAddressablesOnline* assets = ManageAddressablesOnline::Instance.get()) {
    // Hands out a copy, because the pointers from the getters lead into joinedLobby_, which the
    // next poll replaces.
    auto copy = [](const net::PlayerRecord* p) { return p ? std::optional<net::PlayerRecord>(*p) : std::nullopt; };
    assets->lobbyPlayers.localPlayer = [self, copy] {
      return self ? copy(self->GetLocalPlayerInLobby()) : std::nullopt;
    };
    assets->lobbyPlayers.remotePlayer = [self, copy] {
      return self ? copy(self->GetRemotePlayerInLobby()) : std::nullopt;
    };
    assets->lobbyPlayers.isBotLobby = [self] { return self && self->IsInFakeLobby(); };
  }
  if (CustomRelayManager* relay = CustomRelayManager::Instance.get()) {
    const eng::Ref<CustomRelayManager> relayRef(relay);
    wired_.relay = relayRef;
    if (!relay->lobbyClient) {
      relay->lobbyClient = [self]() -> net::LobbyClient* { return self ? &self->Client() : nullptr; };
      wired_.lobbyClient = true;
    }
    if (!relay->preloadTemplates) {
      relay->preloadTemplates = &ManageAddressablesOnline::PreloadTemplates;
      wired_.preloadTemplates = true;
    }
    // The attempts are awaited on this manager: they end even when the relay
    // manager goes first (it fails its attempts on the way out).
    OnlineBattleLink& link = battleLink;
    if (!link.createRelay) {
      link.createRelay = [self, relayRef](std::function<void(std::optional<std::string>)> done) {
        // The callback is answered even when a manager has gone; StartGameRoutine waits for it
        // without a time limit and would otherwise hang with inGame_ set.
        if (!self || !relayRef) return done(std::nullopt);
        self->StartCoroutine(AwaitRelay(relayRef->CreateRelay(), [done](const RelayOperation& op) {
          done(op.Succeeded() ? std::optional<std::string>(op.joinCode()) : std::nullopt);
        }));
      };
      wired_.createRelay = true;
    }
    if (!link.joinRelay) {
      link.joinRelay = [self, relayRef](const std::string& code, std::function<void(bool)> done) {
        if (!self || !relayRef) return done(false);
        self->StartCoroutine(
            AwaitRelay(relayRef->JoinRelay(code), [done](const RelayOperation& op) { done(op.Succeeded()); }));
      };
      wired_.joinRelay = true;
    }
    if (!link.shutdownNetwork) {
      // The networking object the relay starts: its own, else the scene's.
      link.shutdownNetwork = [relayRef] {
        OnlineNetwork* own = relayRef ? relayRef->network.get() : nullptr;
        if (net::NetworkManager* network = own ? &own->manager() : OnlineNetwork::Manager()) network->Shutdown();
      };
      wired_.shutdownNetwork = true;
    }
  }
  CustomFakeLobbyManager* fake = CustomFakeLobbyManager::Instance.get();
  if (!fake) return;
  // Reads the code at the moment of the call, so a simulated join that waited some seconds can
  // notice that the player has moved to another lobby.
  fake->lobbySide.joinedLobbyCode = [self]() -> std::optional<std::string> {
    if (!self || !self->joinedLobby_) return std::nullopt;
    return self->joinedLobby_->lobbyCode;
  };
  fake->lobbySide.joinFakeLobby = [self](const std::string& botPlayerId) {
    if (self) self->JoinFakeLobby(botPlayerId);
  };
  fake->lobbySide.botJoinGivenUp = [self] {
    if (self && self->screens.closeRequest) self->screens.closeRequest();
  };
  fake->lobbySide.localPlayerNumWins = [self] { return self ? self->GetLocalPlayerNumWins() : 0; };
}

// Runs on destruction. The relay is reached through the stored Ref, not its Instance, so the
// object cleared is the one that was wired, or none if it has already gone.
void CustomLobbyManager::UnwireNeighbours() {
  OnlineBattleLink& link = battleLink;
  if (wired_.createRelay) link.createRelay = nullptr;
  if (wired_.joinRelay) link.joinRelay = nullptr;
  if (wired_.shutdownNetwork) link.shutdownNetwork = nullptr;
  if (CustomRelayManager* relay = wired_.relay.get()) {
    if (wired_.lobbyClient) relay->lobbyClient = nullptr;
    if (wired_.preloadTemplates) relay->preloadTemplates = nullptr;
  }
  wired_ = {};
}

bool CustomLobbyManager::IsJoined(const std::string& lobbyId) const {
  // A lobby this player is giving up is no longer joined for the answers that
  // come in meanwhile: over a network a poll can reach the service after the
  // leave or the delete, and its answer says nothing of what comes next.
  return joinedLobby_ && joinedLobby_->id == lobbyId && lobbyId != releasingLobbyId_;
}

// True between the request to leave or delete the lobby and its answer. Heartbeat, polling and
// ping sending pause meanwhile, so they do not address a lobby that may already be deleted.
bool CustomLobbyManager::Releasing() const { return joinedLobby_ && joinedLobby_->id == releasingLobbyId_; }

void CustomLobbyManager::EnterLobby(const net::Lobby& lobby) {
  joinedLobby_ = lobby;
  // A new pairing: the liveness check starts afresh (the same opponent met
  // again may still have the code it had last time).
  prevRemotePlayerPing_.clear();
  // At 0 the check fires on an early update once an opponent is present and only records a first
  // code; the first real comparison comes 10 s later.
  playerPingReceiveTimer_ = 0;
}

// For answers to updates: returns false and stores nothing when the lobby was left, is being
// released or was swapped for another. Callers use the result to decide whether to raise the
// update event.
bool CustomLobbyManager::StoreJoined(const net::Lobby& lobby) {
  if (!IsJoined(lobby.id)) return false;
  joinedLobby_ = lobby;
  return true;
}

// The state is cleared before the event, so listeners already see "no lobby" and can create or
// join a new one from inside the handler.
void CustomLobbyManager::RaiseLeft() {
  joinedLobby_.reset();
  inGame_ = false;
  OnLeftLobby.Invoke();
}

void CustomLobbyManager::LogLobbyError(std::string_view method, const std::exception& e) const {
  Analytics::LogEvent("lobby_error", {{"method", std::string(method)}, {"error_message", std::string(e.what())}});
}

// The pointer form of dynamic_cast yields null for a null pointer or another exception type, so
// both read as "not rate limited" without throwing.
bool CustomLobbyManager::IsRateLimitedException(const std::exception* e) {
  const auto* s = dynamic_cast<const net::LobbyServiceError*>(e);
  return s && s->reason == net::Reason::kRateLimited;
}

bool CustomLobbyManager::IsNotFoundException(const std::exception* e) {
  const auto* s = dynamic_cast<const net::LobbyServiceError*>(e);
  return s && s->reason == net::Reason::kLobbyNotFound;
}

bool CustomLobbyManager::IsKeyNotFoundException(const std::exception* e) {
  return dynamic_cast<const net::MissingKeyError*>(e) != nullptr;
}

// ---- sign-in and the own lobby ----

void CustomLobbyManager::Authenticate() {
  auto failed = [this](const net::LobbyServiceError& e) {
    ManagePlayerDisconnected(LobbyErrorType::AUTHENTICATION_ERROR);
    LogLobbyError("Authenticate", e);
  };
  playerName_ = LocalPlayerValues().name;
  Client().Initialize(playerName_).BoundTo(Alive()).Then(
      [this, failed] {
        net::LobbyClient& c = Client();
        // A client that is still signed in from an earlier visit takes the delayed path; the
        // sign-in event is subscribed to only when a sign-in is really started.
        if (c.IsSignedIn()) {
          StartCoroutine(StartAfterDelay());
          return;
        }
        // Once, and never after this manager is gone.
        signedIn_ = c.OnSignedIn([this, alive = Alive()] { if (alive()) OnSignedIn(); }, /*once=*/true);
        // The success callback is empty because the event subscribed to just above does the work;
        // subscribing first means the event cannot be missed.
        c.SignInAnonymouslyAsync().BoundTo(Alive()).Then([] {}, failed);
      },
      failed);
}

// The id has to be stored before StartLobbyWork, which uses it as the name of the own lobby and in
// the player record.
void CustomLobbyManager::OnSignedIn() {
  playerId_ = Client().PlayerId();
  StartLobbyWork();
}

eng::Routine CustomLobbyManager::StartAfterDelay() {
  const eng::WaitForSecondsRealtime delay{kSecondVisitDelay};
  co_await delay;
  playerId_ = Client().PlayerId();
  StartLobbyWork();
  refreshLobbyListTimer_ = kRefreshPeriod;
}

// The bot pool is prepared first, so the bots exist by the time the refresh appends them to the
// list.
void CustomLobbyManager::StartLobbyWork() {
  if (CustomFakeLobbyManager* fake = CustomFakeLobbyManager::Instance.get()) fake->InitBotPlayers();
  CreateLobby(playerId_);
  RefreshLobbyListNearWorld(false);
}

net::CreateLobbyOptions CustomLobbyManager::CreationOptions() const {
  net::CreateLobbyOptions options;
  // With no screen hook set, the lobby is created public.
  options.isPrivate = screens.isPrivateLobby && screens.isPrivateLobby();
  options.player = GetPlayer();
  options.data = LobbyCreationData(Levels::GetProgressWorld(true));
  return options;
}

void CustomLobbyManager::CreateLobby(const std::string& lobbyName) {
  Client().CreateLobbyAsync(lobbyName, LOBBY_MAX_PLAYERS, CreationOptions()).BoundTo(Alive()).Then(
      [this, lobbyName](const net::Lobby& lobby) {
        EnterLobby(lobby);
        OnJoinedLobby.Invoke(LobbyEventArgs{lobby});
        const bool isPrivate = screens.isPrivateLobby && screens.isPrivateLobby();
        Analytics::LogEvent("create_lobby", {{"name", lobbyName}, {"is_private", isPrivate ? "yes" : "no"}});
      },
      [this](const net::LobbyServiceError& e) {
        // Having no own lobby is treated as losing the service: the session goes offline rather
        // than trying again.
        ManagePlayerDisconnected(LobbyErrorType::AUTHENTICATION_ERROR);
        LogLobbyError("CreateLobby", e);
      });
}

// ---- the periodic tasks ----

void CustomLobbyManager::Update() {
  // Only an injected client is pumped here. It happens before the connected_ check, so answers to
  // calls still open are delivered even after the session has gone offline.
  if (client) client->Pump();
  if (!connected_) return;
  // Unscaled time keeps polls, heartbeats and pings going when the game's time scale is changed or
  // set to 0.
  const float dt = eng::Time::unscaledDeltaTime();
  HandleRefreshLobbyList(dt);
  HandleLobbyHeartbeat(dt);
  HandleLobbyPolling(dt);
  HandlePlayerPingSend(dt);
  HandlePlayerPingReceive(dt);
}

void CustomLobbyManager::HandleRefreshLobbyList(float dt) {
  const net::LobbyClient& c = Client();
  if (!c.IsInitialized() || !c.IsSignedIn()) return;
  refreshLobbyListTimer_ -= dt;
  if (refreshLobbyListTimer_ >= 0) return;
  // The timer restarts even when the refresh is skipped, so after a pairing ends it can take up to
  // 6 s until the list is refreshed again.
  refreshLobbyListTimer_ = kRefreshPeriod;
  if (!IsAcceptedLobby() && !refreshLobbyListWIP_) RefreshLobbyListNearWorld(false);
}

void CustomLobbyManager::HandleLobbyHeartbeat(float dt) {
  // Only the host sends heartbeats. This check also guarantees that joinedLobby_ is set for the
  // call below.
  if (!IsLobbyHost() || Releasing()) return;
  heartbeatTimer_ -= dt;
  if (heartbeatTimer_ >= 0) return;
  heartbeatTimer_ = kHeartbeatPeriod;
  Client().SendHeartbeatPingAsync(joinedLobby_->id).BoundTo(Alive()).Then(
      [] {}, [this](const net::LobbyServiceError& e) { LogLobbyError("HandleLobbyHeartbeat", e); });
}

void CustomLobbyManager::HandleLobbyPolling(float dt) {
  if (!joinedLobby_ || Releasing()) return;
  lobbyPollTimer_ -= dt;
  if (lobbyPollTimer_ >= 0) return;
  lobbyPollTimer_ = kPollGuard;
  // The id is copied into both callbacks, because by the time of the answer joinedLobby_ may be
  // empty or hold another lobby.
  const std::string id = joinedLobby_->id;
  Client().GetLobbyAsync(id).BoundTo(Alive()).Then(
      [this, id](const net::Lobby& lobby) { HandlePollResult(id, lobby); },
      [this, id](const net::LobbyServiceError& e) { HandlePollFailure(id, e); });
}

void CustomLobbyManager::HandlePollResult(const std::string& lobbyId, const net::Lobby& lobby) {
  // Set before the staleness check, so that an answer for an old lobby still lets the poll of the
  // current one go on instead of waiting out the 10 s guard.
  lobbyPollTimer_ = kPollPeriod;
  if (!IsJoined(lobbyId)) return;  // left or joined elsewhere meanwhile
  // A MissingKeyError raised by a listener or by ManageStates is handled as a failed poll, which
  // leaves the lobby.
  try {
    joinedLobby_ = lobby;
    // While disconnected the snapshot is stored, but no event is raised and no decision is taken.
    if (!connected_) return;
    OnJoinedLobbyUpdate.Invoke(LobbyEventArgs{lobby});
    if (!IsPlayerInLobby()) {
      // The host rejected or removed this player.
      if (screens.checkClientRequestPending) screens.checkClientRequestPending();
      // This empties joinedLobby_, and ManageStates does nothing without a joined lobby.
      RaiseLeft();
    }
    ManageStates();
  } catch (const net::MissingKeyError& e) {
    HandlePollFailure(lobbyId, e);
  }
}

void CustomLobbyManager::HandlePollFailure(const std::string& lobbyId, const std::exception& e) {
  lobbyPollTimer_ = kPollPeriod;
  // The answer of a poll sent before this player left or joined elsewhere
  // (over a network, a poll may still be on its way when its lobby is
  // deleted): it says nothing of the lobby now joined.
  if (!IsJoined(lobbyId)) return;
  LogLobbyError("HandleLobbyPolling", e);
  if (IsKeyNotFoundException(&e) || IsNotFoundException(&e)) {
    // A record without the game's keys, or a lobby that is gone: like a
    // left lobby, the screen makes a new own one.
    RaiseLeft();
    return;
  }
  // Being told to slow down is no lost connection: the lobby is kept and the next poll follows
  // after 1.1 s. Other errors that reach this point take the session offline.
  if (IsRateLimitedException(&e)) return;
  ManagePlayerDisconnected(LobbyErrorType::PLAYER_LOSES_CONNECTION);
}

void CustomLobbyManager::HandlePlayerPingSend(float dt) {
  // A bot lobby has a single member record, so no pings are sent there.
  if (!joinedLobby_ || Releasing() || joinedLobby_->players.size() < 2) return;
  playerPingSendTimer_ -= dt;
  if (playerPingSendTimer_ >= 0) return;
  playerPingSendTimer_ = kPingSendPeriod;
  net::UpdatePlayerOptions options;
  // A fresh GUID each time makes every ping differ from the last; the other side only tests
  // whether the code has changed, not what it says.
  SetPlayerValue(options.data, KEY_PLAYER_PING_CODE, NewGuidText());
  Client().UpdatePlayerAsync(joinedLobby_->id, playerId_, std::move(options)).BoundTo(Alive()).Then(
      [](const net::Lobby&) {}, [this](const net::LobbyServiceError& e) { LogLobbyError("HandlePlayerPingSend", e); });
}

// Compares the opponent's ping code with the one seen 10 s before; the same code twice means no
// update came in between, and the opponent counts as gone. It reads the last polled snapshot and
// sends nothing itself.
void CustomLobbyManager::HandlePlayerPingReceive(float dt) {
  if (!joinedLobby_ || joinedLobby_->players.size() <= 1) return;
  const auto& watching = battleLink.isCheckingDisconnectInGame;
  // During a battle that runs its own disconnect watch, this check stands back, so the two do not
  // both decide about the same opponent.
  if (watching && watching()) return;
  playerPingReceiveTimer_ -= dt;
  if (playerPingReceiveTimer_ >= 0) return;
  playerPingReceiveTimer_ = kPingCheckPeriod;
  const net::PlayerRecord* remote = GetRemotePlayerInLobby();
  if (!remote) return;
  const std::string* ping = FindText(remote->data, KEY_PLAYER_PING_CODE);
  // A missing code is logged but does not count as a disconnect, and the previously stored code
  // stays as it was.
  if (!ping) {
    LogLobbyError("HandlePlayerPingReceive", net::MissingKeyError(std::string(KEY_PLAYER_PING_CODE)));
    return;
  }
  // Copied because ManageRemotePlayerDisconnected can end with joinedLobby_ cleared, and `ping`
  // points into it; the value is still needed on the line after that call.
  const std::string current = *ping;
  if (current == prevRemotePlayerPing_) ManageRemotePlayerDisconnected();
  prevRemotePlayerPing_ = current;
}

// ---- the lobby list ----

void CustomLobbyManager::RefreshLobbyListNearWorld(bool fromButton) { StartCoroutine(RefreshRoutine(fromButton)); }

// Queries in two halves: worlds up to the player's own in descending order, then higher worlds in
// ascending order. For world 5 that is 5, 4, 3 and so on, then 6, 7 and so on, so the limit of 8
// cuts off the most distant lobbies on either side. A failure in either half drops the whole
// refresh.
eng::Routine CustomLobbyManager::RefreshRoutine(bool fromButton) {
  using F = net::QueryField;
  using O = net::QueryOp;
  refreshLobbyListWIP_ = true;
  refreshLobbyListTimer_ = kRefreshGuard;
  const int myWorld = Levels::GetProgressWorld(true);
  const std::string world = std::to_string(myWorld);
  auto query = [&](O worldOp, bool asc) {
    net::QueryLobbiesOptions q;
    q.count = kQueryCount;
    // More than 0 and fewer than 2 free slots means exactly one; full lobbies and those with more
    // free slots are left out.
    q.filters = {Filter(F::AvailableSlots, O::GT, "0"), Filter(F::AvailableSlots, O::LT, "2"),
                 Filter(F::N1, O::EQ, std::string(VALUE_LOBBY_VERSION)), Filter(F::N2, worldOp, world),
                 Filter(F::S1, O::EQ, std::string(StateText(LobbyStateType::IN_REQUEST)))};
    q.order = {net::QueryOrder{F::N2, asc}};
    return Client().QueryLobbiesAsync(std::move(q));
  };
  std::optional<net::LobbyServiceError> failure;
  std::vector<net::Lobby> found;
  Awaited<net::QueryResponse> lowerWorlds(query(O::LE, false));
  co_await lowerWorlds.ended;
  if (lowerWorlds.ok()) {
    found = lowerWorlds.value().results;
    const eng::WaitForSecondsRealtime pause{kBetweenQueries};
    co_await pause;
    Awaited<net::QueryResponse> higherWorlds(query(O::GT, true));
    co_await higherWorlds.ended;
    if (higherWorlds.ok()) {
      const auto& more = higherWorlds.value().results;
      found.insert(found.end(), more.begin(), more.end());
    } else {
      failure = higherWorlds.error();
    }
  } else {
    failure = lowerWorlds.error();
  }
  // On failure OnLobbyListChanged is not raised and allLobies_ keeps its last contents. A periodic
  // refresh only logs the error, while one asked for by button also takes the session offline,
  // unless the service merely limited the rate.
  if (failure) {
    if (fromButton && !IsRateLimitedException(&*failure))
      ManagePlayerDisconnected(LobbyErrorType::AUTHENTICATION_ERROR);
    LogLobbyError("RefreshLobbyListNearWorld", *failure);
  } else {
    try {
      allLobies_ = ListOrder(std::move(found), playerId_, myWorld);
      OnLobbyListChangedEventArgs args;
      for (const net::Lobby& l : allLobies_) args.lobbyList.emplace_back(l);
      // Bot lobbies go after the real ones and skip ListOrder, so they are neither sorted by world
      // nor merged by name.
      if (const CustomFakeLobbyManager* fake = CustomFakeLobbyManager::Instance.get())
        for (FakeLobby& f : fake->InjectBotLobbies()) args.lobbyList.emplace_back(std::move(f));
      OnLobbyListChanged.Invoke(args);
    } catch (const std::exception& e) {
      LogLobbyError("RefreshLobbyListNearWorld", e);
    }
  }
  // Success and failure both arrive here, and the catch above keeps it so when a listener throws a
  // std::exception. If refreshLobbyListWIP_ stayed true, no periodic refresh would start again.
  refreshLobbyListTimer_ = kRefreshPeriod;
  refreshLobbyListWIP_ = false;
}

// ---- joining ----

net::Task<void> CustomLobbyManager::ReleaseJoinedLobby() {
  // The own lobby is deleted; someone else's (a request still waiting) is only left.
  releasingLobbyId_ = joinedLobby_->id;
  // Needs a joined lobby. The caller clears releasingLobbyId_ once this task has ended, whether it
  // worked or not; otherwise the lobby would stay "releasing" and its polls would stay paused.
  if (IsLobbyHost()) return Client().DeleteLobbyAsync(joinedLobby_->id);
  return Client().RemovePlayerAsync(joinedLobby_->id, playerId_);
}

void CustomLobbyManager::QuickJoinLobby() { StartCoroutine(QuickJoinRoutine()); }

eng::Routine CustomLobbyManager::QuickJoinRoutine() {
  std::optional<net::LobbyServiceError> failure;
  if (joinedLobby_) {
    Awaited<void> deleted(ReleaseJoinedLobby());
    co_await deleted.ended;
    releasingLobbyId_.clear();
    // If the release fails, the join is not attempted and the error goes down the common failure
    // path below.
    if (!deleted.ok()) failure = deleted.error();
    else joinedLobby_.reset();  // it is gone: no poll, no heartbeat for it
  }
  if (!failure) {
    net::QuickJoinLobbyOptions options;
    // Unlike the list, quick join ignores world and lobby state: a free slot and the same lobby
    // version are enough.
    options.filters = {Filter(net::QueryField::AvailableSlots, net::QueryOp::GT, "0"),
                       Filter(net::QueryField::N1, net::QueryOp::EQ, std::string(VALUE_LOBBY_VERSION))};
    options.player = GetPlayer();
    Awaited<net::Lobby> joined(Client().QuickJoinLobbyAsync(std::move(options)));
    co_await joined.ended;
    if (joined.ok()) {
      EnterLobby(joined.value());
      if (screens.showRequest) screens.showRequest(false, std::nullopt);
      OnJoinedLobby.Invoke(LobbyEventArgs{*joinedLobby_});
      co_return;
    }
    failure = joined.error();
  }
  // `failure` is set on every way to this point, from the release or from the join. Finding no
  // open lobby is the expected case and leads to a bot; since the old lobby is already gone, the
  // fallback creates a new one first.
  if (failure->reason == net::Reason::kNoOpenLobby) {
    if (screens.closeRequest) screens.closeRequest();
    QuickJoinFakeLobby();
    co_return;
  }
  RaiseLeft();
  if (screens.closeRequest) screens.closeRequest();
  if (screens.showError) screens.showError(LobbyErrorType::QUICKJOIN_LOBBY_ERROR);
  LogLobbyError("QuickJoinLobby", *failure);
}

void CustomLobbyManager::QuickJoinFakeLobby() { StartCoroutine(QuickJoinFakeRoutine()); }

// Creates a new own lobby and lets a bot "join" it. A real lobby is needed because the simulated
// join later marks that lobby as fake instead of entering another one.
eng::Routine CustomLobbyManager::QuickJoinFakeRoutine() {
  Awaited<net::Lobby> created(Client().CreateLobbyAsync(playerId_, LOBBY_MAX_PLAYERS, CreationOptions()));
  co_await created.ended;
  if (!created.ok()) {
    eng::Debug::Log(std::string("Error al crear/actualizar el lobby: ") + created.error().what());
    if (screens.closeRequest) screens.closeRequest();
    ManagePlayerDisconnected(LobbyErrorType::AUTHENTICATION_ERROR);
    co_return;
  }
  EnterLobby(created.value());
  OnJoinedLobby.Invoke(LobbyEventArgs{*joinedLobby_});
  if (screens.closeRequest) screens.closeRequest();
  CustomFakeLobbyManager* fake = CustomFakeLobbyManager::Instance.get();
  // Null both without a bot manager and with an empty pool, so past the check below `fake` is
  // known to be set.
  const std::shared_ptr<BotPlayer> bot = fake ? CustomFakeLobbyManager::PickBotForQuickJoin() : nullptr;
  if (!bot) {
    // No bot to fall back on: the player stays in the new own lobby, told so.
    if (screens.showError) screens.showError(LobbyErrorType::QUICKJOIN_LOBBY_ERROR);
    co_return;
  }
  if (screens.showRequest) screens.showRequest(false, bot->playerName);
  // The join code ties the simulated join to this lobby: if the player has moved on when the wait
  // ends, the bot does not join.
  StartCoroutine(fake->SimulateJoinFakeLobbyBehavior(bot->id, joinedLobby_->lobbyCode));
}

void CustomLobbyManager::JoinLobbyByCode(const std::string& lobbyCode) { StartCoroutine(JoinByCodeRoutine(lobbyCode)); }

// Not a coroutine itself: it returns the routine of ReleaseAndJoin. The lambdas copy lobbyCode
// because they can run after this function has returned and its parameter is gone.
eng::Routine CustomLobbyManager::JoinByCodeRoutine(std::string lobbyCode) {
  return ReleaseAndJoin(
      [this, lobbyCode] { return Client().JoinLobbyByCodeAsync(lobbyCode, net::JoinLobbyOptions{GetPlayer()}); },
      [this, lobbyCode] {
        if (screens.showRequest) screens.showRequest(false, std::nullopt);
        OnJoinedLobby.Invoke(LobbyEventArgs{*joinedLobby_});
        Analytics::LogEvent("join_lobby_by_code", {{"code", lobbyCode}});
      },
      LobbyErrorType::JOIN_LOBBY_BY_CODE_ERROR, "JoinLobbyByCode");
}

void CustomLobbyManager::DestroyAndJoinLobby(const net::Lobby& newLobby) {
  StartCoroutine(DestroyAndJoinRoutine(newLobby.id));
}

eng::Routine CustomLobbyManager::DestroyAndJoinRoutine(std::string lobbyId) {
  // A failure is told like a failed join by code: the screen makes a new own
  // lobby at once (the own lobby may be deleted already).
  return ReleaseAndJoin(
      [this, lobbyId] { return Client().JoinLobbyByIdAsync(lobbyId, net::JoinLobbyOptions{GetPlayer()}); },
      [this] {
        if (joinedLobby_->players.empty()) return;  // the next poll raises the update
        // Stores the first member's current chat text as its last message; a missing key is stored
        // as empty text. OnJoinedLobby is not raised on this path.
        const net::PlayerRecord& first = joinedLobby_->players.front();
        const std::string* message = FindText(first.data, KEY_PLAYER_MESSAGE);
        SetLastPlayerMessage(first.id, message ? *message : "");
      },
      LobbyErrorType::JOIN_LOBBY_ERROR, "DestroyAndJoinLobby");
}

// Shared by joining by code and from the list: release the current lobby, then join, then call
// `joined` with joinedLobby_ already set. `join` is called only after a successful release.
// `method` is kept as a bare pointer across the waits, so it has to be a string literal or live as
// long.
eng::Routine CustomLobbyManager::ReleaseAndJoin(std::function<net::Task<net::Lobby>()> join,
                                                std::function<void()> joined, LobbyErrorType error,
                                                const char* method) {
  std::optional<net::LobbyServiceError> failure;
  if (joinedLobby_) {
    Awaited<void> released(ReleaseJoinedLobby());
    co_await released.ended;
    releasingLobbyId_.clear();
    if (!released.ok()) failure = released.error();
    else joinedLobby_.reset();
  }
  if (!failure) {
    Awaited<net::Lobby> joining(join());
    co_await joining.ended;
    if (joining.ok()) {
      EnterLobby(joining.value());
      joined();
      co_return;
    }
    failure = joining.error();
  }
  RaiseLeft();
  if (screens.closeRequest) screens.closeRequest();
  if (screens.showError) screens.showError(error);
  LogLobbyError(method, *failure);
}

void CustomLobbyManager::JoinFakeLobby(const std::string& botPlayerId) {
  if (!joinedLobby_) return;
  CustomFakeLobbyManager* fake = CustomFakeLobbyManager::Instance.get();
  // The bot is set before the lobby is marked as fake, because from that mark on
  // GetRemotePlayerInLobby and AllPlayersReady read the current bot's record.
  if (!fake || !fake->SetCurrentBot(botPlayerId)) {
    // No bot to stand in for the other member: the lobby stays as it is.
    if (screens.closeRequest) screens.closeRequest();
    return;
  }
  net::UpdateLobbyOptions update;
  // Private, fake and accepted go out in one update, so no snapshot shows a bot lobby that is
  // still open for requests.
  update.isPrivate = true;
  net::DataMap data;
  SetLobbyValue(data, KEY_LOBBY_FAKE, std::string(BoolText(true)), net::Visibility::Public);
  SetLobbyValue(data, KEY_LOBBY_STATE, std::string(StateText(LobbyStateType::ACCEPTED)), net::Visibility::Public);
  update.data = std::move(data);
  Client().UpdateLobbyAsync(joinedLobby_->id, std::move(update)).BoundTo(Alive()).Then(
      [this](const net::Lobby& lobby) {
        if (StoreJoined(lobby)) OnJoinedLobbyUpdate.Invoke(LobbyEventArgs{lobby});
      },
      [](const net::LobbyServiceError& e) { eng::Debug::Log(std::string("Error al actualizar el lobby: ") + e.what()); });
}

void CustomLobbyManager::ChangeLobbyState(LobbyStateType lobbyState) {
  if (!joinedLobby_) return;
  net::UpdateLobbyOptions update;
  net::DataMap data;
  SetLobbyValue(data, KEY_LOBBY_STATE, std::string(StateText(lobbyState)), net::Visibility::Public);
  update.data = std::move(data);
  // The answer is stored without raising an event; listeners hear of the new state with the next
  // poll.
  Client().UpdateLobbyAsync(joinedLobby_->id, std::move(update)).BoundTo(Alive()).Then(
      [this](const net::Lobby& lobby) { StoreJoined(lobby); },
      [this](const net::LobbyServiceError& e) { LogLobbyError("ChangeLobbyState", e); });
}

void CustomLobbyManager::KickPlayer(const std::string& playerId) {
  // The member list is not changed here; the removal shows up with a later poll.
  if (!IsLobbyHost()) return;
  Client().RemovePlayerAsync(joinedLobby_->id, playerId).BoundTo(Alive()).Then(
      [] {}, [this](const net::LobbyServiceError& e) { LogLobbyError("KickPlayer", e); });
}

void CustomLobbyManager::LeaveLobby(bool onAppQuit) { StartCoroutine(LeaveRoutine(onAppQuit)); }

// Waits for the service before forgetting the lobby. A failed removal is logged and the lobby is
// dropped on this side all the same, so the player is not held in it.
eng::Routine CustomLobbyManager::LeaveRoutine(bool onAppQuit) {
  if (!joinedLobby_) co_return;
  // Copied because joinedLobby_ can be cleared or replaced during the wait.
  const std::string id = joinedLobby_->id;
  if (releasingLobbyId_ == id) co_return;  // one leave per lobby
  releasingLobbyId_ = id;
  Awaited<void> removed(Client().RemovePlayerAsync(id, playerId_));
  co_await removed.ended;
  if (!removed.ok()) LogLobbyError("LeaveLobby", removed.error());
  // Has to come before the check below: IsJoined refuses a lobby that is being released, so with
  // the id still set the routine would stop here and never drop the lobby.
  releasingLobbyId_.clear();
  if (joinedLobby_ && !IsJoined(id)) co_return;  // joined another lobby meanwhile
  joinedLobby_.reset();
  inGame_ = false;
  // On quitting or going back to the main scene the event is held back, so no listener reacts by
  // making a new lobby.
  if (!onAppQuit) OnLeftLobby.Invoke();
}

// ---- ready, chat ----

void CustomLobbyManager::UpdateLocalPlayer(net::DataMap data, std::string_view method, std::function<void()> onOk,
                                           std::function<void()> onError) {
  // Without a joined lobby neither onOk nor onError is called.
  if (!joinedLobby_) return;
  // The update carries a new ping code of its own, so the separate ping is put off by a full 3 s.
  playerPingSendTimer_ = kPingSendPeriod;
  SetPlayerValue(data, KEY_PLAYER_PING_CODE, NewGuidText());
  Client().UpdatePlayerAsync(joinedLobby_->id, playerId_, net::UpdatePlayerOptions{std::move(data)})
      .BoundTo(Alive())
      .Then(
          [this, onOk](const net::Lobby& lobby) {
            // A late answer is not stored, but onOk still runs, because the service did accept the
            // change.
            if (StoreJoined(lobby)) OnJoinedLobbyUpdate.Invoke(LobbyEventArgs{lobby});
            if (onOk) onOk();
          },
          [this, method = std::string(method), onError](const net::LobbyServiceError& e) {
            if (onError) onError();
            LogLobbyError(method, e);
          });
}

void CustomLobbyManager::UpdatePlayerState(PlayerStateType state, bool success, bool resetWins) {
  net::DataMap data;
  SetPlayerValue(data, KEY_PLAYER_STATE, std::string(StateText(state)));
  // The new count is built on the last snapshot: "2" becomes "3", and a missing or unreadable
  // count becomes "1".
  if (success) SetPlayerValue(data, KEY_PLAYER_NUM_WINS, std::to_string(GetLocalPlayerNumWins() + 1));
  if (resetWins) SetPlayerValue(data, KEY_PLAYER_NUM_WINS, "0");
  UpdateLocalPlayer(std::move(data), "UpdatePlayerState", {}, {});
}

void CustomLobbyManager::UpdatePlayerMessage(const std::string& message) {
  net::DataMap data;
  SetPlayerValue(data, KEY_PLAYER_MESSAGE, CreateMessage(message));
  UpdateLocalPlayer(
      std::move(data), "UpdatePlayerMessage",
      [message] { Analytics::LogEvent("lobby_send_message", {{"index", message}}); },
      [this] {
        if (screens.showError) screens.showError(LobbyErrorType::PLAYER_LOBBY_MESSAGE_ERROR);
      });
}

void CustomLobbyManager::UpdatePlayerWarriorsSpells() {
  const PlayerRecordValues values = LocalPlayerValues();
  net::DataMap data;
  SetPlayerValue(data, KEY_PLAYER_WARRIORS, IdListText(values.warriors));
  SetPlayerValue(data, KEY_PLAYER_SPELLS, IdListText(values.spells));
  UpdateLocalPlayer(std::move(data), "UpdatePlayerWarriorsSpells", {}, {});
}

void CustomLobbyManager::SetLastPlayerMessage(const std::string& playerId, const std::string& message) {
  playersMessages_[playerId] = message;
}

// A player without an entry gives the same empty text as one whose stored message is empty.
std::string CustomLobbyManager::GetLastPlayerMessage(const std::string& playerId) const {
  const auto it = playersMessages_.find(playerId);
  return it == playersMessages_.end() ? std::string() : it->second;
}

void CustomLobbyManager::ClearPlayersMessages() {
  playersMessages_.clear();
  // The first member's present text is recorded again right after the clearing, so it is not left
  // without an entry.
  if (joinedLobby_ && !joinedLobby_->players.empty()) {
    const net::PlayerRecord& first = joinedLobby_->players.front();
    const std::string* message = FindText(first.data, KEY_PLAYER_MESSAGE);
    SetLastPlayerMessage(first.id, message ? *message : "");
  }
}

// ---- the decision after a poll, the battle ----

bool CustomLobbyManager::OpponentMissedTheStart() const {
  // Asked by the host only, after the relay code has been written and against a real opponent.
  // Before that write the other side has nothing to join, so its state says nothing about a missed
  // start.
  if (!inGame_ || !startWritten_ || !IsLobbyHost() || IsInFakeLobby()) return false;
  const auto& watching = battleLink.isCheckingDisconnectInGame;
  if (watching && watching()) return false;  // the battle runs: its own watch decides
  const net::PlayerRecord* remote = GetRemotePlayerInLobby();
  if (!remote) return true;
  const std::string* state = FindText(remote->data, KEY_PLAYER_STATE);
  // IN_LOBBY is what AbandonBattleStart writes when a guest fails to join. READY means that it has
  // not reacted yet and IN_GAME that it has joined, so neither ends the start.
  return state && *state == StateText(PlayerStateType::IN_LOBBY);
}

void CustomLobbyManager::ManageStates() {
  if (!joinedLobby_) return;
  // Has to come before the inGame_ return below, because inGame_ is already true while the host
  // waits for the opponent.
  if (OpponentMissedTheStart()) {
    AbandonBattleStart("StartGame", "the other player did not join the battle");
    return;
  }
  if (inGame_) return;
  // A bot lobby holds one real member record, so its size alone would read as "no opponent".
  const bool withOpponent = joinedLobby_->players.size() > 1 || IsInFakeLobby();
  const std::string& relayCode = net::Lookup(joinedLobby_->data, KEY_LOBBY_RELAY_CODE).value;
  if (withOpponent) {
    if (IsLobbyHost()) {
      // An old relay code that could not be withdrawn goes first. Starting is held back until
      // then, since a ready guest joins whatever code it finds in the lobby.
      if (relayCodeResetPending_ && relayCode != VALUE_NO_RELAY_CODE) {
        ResetRelayCode([](bool) {});
      } else if (AllPlayersReady()) {
        StartGame();
      }
    } else if (IsReadyLocalPlayer() && relayCode != VALUE_NO_RELAY_CODE) {
      JoinGame();
    }
    return;
  }
  // Alone again: readiness and the win count belong to the pairing that ended. The condition keeps
  // this from being sent at every poll, as it is false once the reset values are in the snapshot.
  if (IsReadyLocalPlayer() || GetLocalPlayerNumWins() > 0) UpdatePlayerState(PlayerStateType::IN_LOBBY, false, true);
  if (screens.checkHostRequestPending) screens.checkHostRequestPending();
  const std::string& lobbyState = net::Lookup(joinedLobby_->data, KEY_LOBBY_STATE).value;
  // A host without an opponent whose lobby still carries a relay code or is still accepted had a
  // pairing that has ended, so the lobby is given up.
  if (IsLobbyHost() && (relayCode != VALUE_NO_RELAY_CODE || lobbyState == StateText(LobbyStateType::ACCEPTED)))
    ResetLobby();
}

// Undoes a start at whatever step it failed, for host and guest alike. The flags go first, so that
// later polls can act again; the host also withdraws the relay code. Each step tolerates the lobby
// being gone already.
void CustomLobbyManager::AbandonBattleStart(std::string_view method, const std::string& why) {
  inGame_ = false;
  startWritten_ = false;
  Analytics::LogEvent("lobby_error", {{"method", std::string(method)}, {"error_message", why}});
  ExitGame();
  if (IsLobbyHost()) ResetRelayCode([](bool) {});
  UpdatePlayerState(PlayerStateType::IN_LOBBY, false, false);
  if (screens.endLoadingOnlineGame) screens.endLoadingOnlineGame();
}

void CustomLobbyManager::StartGame() { StartCoroutine(StartGameRoutine()); }

eng::Routine CustomLobbyManager::StartGameRoutine() {
  // Set before the first wait: polls go on while the relay is being set up, and without it each
  // one would start another battle, as all players are still ready.
  inGame_ = true;
  startWritten_ = false;
  relayCodeResetPending_ = false;
  if (!battleLink.createRelay) {
    AbandonBattleStart("StartGame", "no relay connection");
    co_return;
  }
  // The outer optional says whether an answer has come, the inner one whether it holds a code:
  // **code is the inner optional and ***code the text. It is shared so that an answer after this
  // routine has ended still writes into live memory.
  auto code = std::make_shared<std::optional<std::optional<std::string>>>();
  battleLink.createRelay([code](std::optional<std::string> joinCode) { code->emplace(std::move(joinCode)); });
  const eng::WaitUntil relayReady{[code] { return code->has_value(); }};
  co_await relayReady;
  // The lobby is checked again because the player can leave it while the relay is being set up.
  if (!**code || !joinedLobby_) {
    AbandonBattleStart("StartGame", !**code ? "the relay could not be set up" : "the lobby was left");
    co_return;
  }
  UpdatePlayerState(PlayerStateType::IN_GAME, false, false);
  net::DataMap data;
  SetLobbyValue(data, KEY_LOBBY_RELAY_CODE, ***code, net::Visibility::Member);
  // The host draws background and distance and sends them in the same update as the relay code, so
  // a guest that sees the code finds both values as well.
  SetLobbyValue(data, KEY_LOBBY_GAME_BACKGROUND, std::to_string(eng::Random::Range(0, LobbyValues::kNumBackgrounds)),
                net::Visibility::Member);
  SetLobbyValue(data, KEY_LOBBY_GAME_DISTANCE,
                std::to_string(eng::Random::Range(LobbyValues::kMinGameDistance, LobbyValues::kMaxGameDistance + 1)),
                net::Visibility::Member);
  net::UpdateLobbyOptions update;
  update.data = std::move(data);
  Awaited<net::Lobby> written(Client().UpdateLobbyAsync(joinedLobby_->id, std::move(update)));
  co_await written.ended;
  if (!written.ok()) {
    AbandonBattleStart("StartGame", written.error().what());
    co_return;
  }
  StoreJoined(written.value());
  // From here on OpponentMissedTheStart may judge the other player; setting it earlier would blame
  // them for a code that was not yet there.
  startWritten_ = true;
  if (battleLink.loadNetworkScene)
    battleLink.loadNetworkScene(kBattleScene);
  else
    eng::SceneManager::LoadScene(kBattleScene, eng::LoadSceneMode::Additive);
}

void CustomLobbyManager::JoinGame() {
  if (!joinedLobby_) return;
  // The code is passed by value, because the routine outlives this snapshot of the lobby.
  StartCoroutine(JoinGameRoutine(net::Lookup(joinedLobby_->data, KEY_LOBBY_RELAY_CODE).value));
}

eng::Routine CustomLobbyManager::JoinGameRoutine(std::string relayCode) {
  // As for the host, this keeps later polls from joining the same relay again while the attempt is
  // under way.
  inGame_ = true;
  if (!battleLink.joinRelay) {
    AbandonBattleStart("JoinGame", "no relay connection");
    co_return;
  }
  auto joined = std::make_shared<std::optional<bool>>();
  battleLink.joinRelay(relayCode, [joined](bool ok) { *joined = ok; });
  const eng::WaitUntil relayJoined{[joined] { return joined->has_value(); }};
  co_await relayJoined;
  if (!**joined) {
    AbandonBattleStart("JoinGame", "the battle's relay could not be joined");
    co_return;
  }
  // Written only after the relay has been joined. On failure AbandonBattleStart writes IN_LOBBY
  // instead, which is how the host learns of it.
  UpdatePlayerState(PlayerStateType::IN_GAME, false, false);
}

// Reports once through `done` when the service answers, or at once with false when no lobby is
// joined. FinishGameRoutine waits for that call, so a new early return must report too.
void CustomLobbyManager::ResetRelayCode(std::function<void(bool ok)> done) {
  if (!joinedLobby_) {
    done(false);
    return;
  }
  net::UpdateLobbyOptions update;
  net::DataMap data;
  SetLobbyValue(data, KEY_LOBBY_RELAY_CODE, std::string(VALUE_NO_RELAY_CODE), net::Visibility::Member);
  update.data = std::move(data);
  Client().UpdateLobbyAsync(joinedLobby_->id, std::move(update)).BoundTo(Alive()).Then(
      [this, done](const net::Lobby&) {
        relayCodeResetPending_ = false;
        done(true);
      },
      [this, done](const net::LobbyServiceError& e) {
        relayCodeResetPending_ = true;  // sent again after a later poll
        LogLobbyError("FinishGame", e);
        done(false);
      });
}

void CustomLobbyManager::FinishGame(bool success) { StartCoroutine(FinishGameRoutine(success)); }

eng::Routine CustomLobbyManager::FinishGameRoutine(bool success) {
  // Cleared first: after a battle the opponent goes back to IN_LOBBY, and with the flag still set
  // the host would take that for a missed start.
  startWritten_ = false;
  if (IsLobbyHost()) {
    auto reset = std::make_shared<std::optional<bool>>();
    ResetRelayCode([reset](bool ok) { *reset = ok; });
    const eng::WaitUntil resetEnded{[reset] { return reset->has_value(); }};
    co_await resetEnded;
    // A failed reset is logged and sent again; the player goes back to planning all the same.
    if (**reset) Analytics::LogEvent("finish_online_game");
  }
  UpdatePlayerState(PlayerStateType::IN_LOBBY, success, false);
  // The bot's result is the opposite of the player's: a lost battle is a win for the bot.
  if (IsInFakeLobby())
    if (CustomFakeLobbyManager* fake = CustomFakeLobbyManager::Instance.get()) fake->FinishGame(!success);
  // Comes last, so for a host ManageStates takes no decision until the relay reset has been
  // answered. Cleared earlier, a poll could act on the finished battle's code.
  inGame_ = false;
}

// Shuts the network down, then clears the scene's objects and the loaded assets, and unloads the
// battle scene last. Hooks that are not set are skipped, so it can also be called when no battle
// is running.
void CustomLobbyManager::ExitGame() {
  const OnlineBattleLink& link = battleLink;
  if (link.shutdownNetwork) link.shutdownNetwork();
  if (link.clearObjectsOnScene) link.clearObjectsOnScene();
  if (ManageAddressablesOnline* assets = ManageAddressablesOnline::Instance.get()) assets->Clear();
  if (CustomLobbyManager* manager = Instance.get()) manager->StartCoroutine(manager->UnloadBattleScene());
}

eng::Routine CustomLobbyManager::UnloadBattleScene() {
  // ExitGame also runs after a start that failed before the scene was loaded; then there is
  // nothing to unload.
  if (!eng::SceneManager::IsSceneLoaded(kBattleScene)) co_return;
  if (auto unloading = eng::SceneManager::UnloadSceneAsync(kBattleScene)) co_await unloading;
}

// ---- lost players, lost services ----

void CustomLobbyManager::ManageRemotePlayerDisconnected() {
  if (!connected_) return;
  try {
    // The host keeps its lobby and removes the silent member; a guest cannot remove anyone, so it
    // leaves and is shown why.
    if (IsLobbyHost()) {
      if (const net::PlayerRecord* remote = GetRemotePlayerInLobby()) KickPlayer(remote->id);
    } else {
      if (screens.showError) screens.showError(LobbyErrorType::PLAYER_LEFT_GAME);
      LeaveLobby(false);
    }
    const auto& watching = battleLink.isCheckingDisconnectInGame;
    if (watching && watching()) {
      // A battle under way is told through the notification that the player has won. Otherwise the
      // pairing is closed here without counting a win.
      NotificationCenter::DefaultCenter(true)->PostNotification(this, Msg::GameSuccess);
    } else {
      FinishGame(false);
      ExitGame();
    }
    if (screens.endLoadingOnlineGame) screens.endLoadingOnlineGame();
  } catch (const std::exception& e) {
    LogLobbyError("ManageRemotePlayerDisconnected", e);
  }
}

void CustomLobbyManager::ManagePlayerDisconnected(LobbyErrorType message) {
  // Stops the periodic tasks in Update. The lobby is dropped without raising OnLeftLobby, so
  // listeners do not answer a lost connection by creating a new lobby.
  connected_ = false;
  joinedLobby_.reset();
  ExitGame();
  if (screens.showExitOnline) screens.showExitOnline(message);
}

void CustomLobbyManager::ResetLobby() {
  if (screens.closeRequest) screens.closeRequest();
  if (screens.showInfo) screens.showInfo(LobbyInfoType::OPPONENT_HAS_LEFT);
  // With false, OnLeftLobby is raised once the leave has ended.
  LeaveLobby(false);
}

void CustomLobbyManager::ExitOnline() {
  // The leave is started before the scene change and its answer is not waited for.
  LeaveLobby(true);
  if (battleLink.destroyNetworkManager) battleLink.destroyNetworkManager();
  eng::SceneManager::LoadScene(kMainScene);
}

// ---- the joined lobby, read only ----

bool CustomLobbyManager::IsLobbyHost() const {
  // Before sign-in playerId_ is empty; the check keeps an empty hostId from matching it.
  return joinedLobby_ && !playerId_.empty() && joinedLobby_->hostId == playerId_;
}

bool CustomLobbyManager::IsPlayerInLobby() const { return GetLocalPlayerInLobby() != nullptr; }

// The pointer leads into joinedLobby_ and is valid only until that is replaced or cleared; do not
// keep it across a wait or an event.
const net::PlayerRecord* CustomLobbyManager::GetLocalPlayerInLobby() const {
  if (!joinedLobby_ || playerId_.empty()) return nullptr;
  for (const net::PlayerRecord& p : joinedLobby_->players)
    if (p.id == playerId_) return &p;
  return nullptr;
}

const net::PlayerRecord* CustomLobbyManager::GetRemotePlayerInLobby() const {
  if (!joinedLobby_) return nullptr;
  // A bot is not in the member list, so its record comes from the bot manager. It can be null even
  // in a bot lobby when no current bot is set.
  if (IsInFakeLobby()) return CurrentBotRecord();
  for (const net::PlayerRecord& p : joinedLobby_->players)
    if (p.id != playerId_) return &p;
  return nullptr;
}

bool CustomLobbyManager::IsInFakeLobby() const {
  return joinedLobby_ && HasText(joinedLobby_->data, KEY_LOBBY_FAKE, BoolText(true));
}

bool CustomLobbyManager::IsAcceptedLobby() const {
  if (!joinedLobby_) return false;
  const bool paired = joinedLobby_->players.size() >= 2 || IsInFakeLobby();
  return paired && HasText(joinedLobby_->data, KEY_LOBBY_STATE, StateText(LobbyStateType::ACCEPTED));
}

bool CustomLobbyManager::IsInRequestLobby() const {
  // Needs two real members, so a bot lobby with the player alone never counts as a request.
  return joinedLobby_ && joinedLobby_->players.size() >= 2 &&
         HasText(joinedLobby_->data, KEY_LOBBY_STATE, StateText(LobbyStateType::IN_REQUEST));
}

bool CustomLobbyManager::IsReadyLocalPlayer() const {
  const net::PlayerRecord* me = GetLocalPlayerInLobby();
  return me && IsReady(*me);
}

// An empty member list would pass the loop as "ready"; ManageStates asks only when there is an
// opponent. In a bot lobby a missing bot counts as not ready.
bool CustomLobbyManager::AllPlayersReady() const {
  if (!joinedLobby_) return false;
  for (const net::PlayerRecord& p : joinedLobby_->players)
    if (!IsReady(p)) return false;
  if (IsInFakeLobby()) {
    const net::PlayerRecord* bot = CurrentBotRecord();
    return bot && IsReady(*bot);
  }
  return true;
}

int CustomLobbyManager::GetLocalPlayerNumWins() const {
  const net::PlayerRecord* me = GetLocalPlayerInLobby();
  if (!me) return 0;
  const std::string* wins = FindText(me->data, KEY_PLAYER_NUM_WINS);
  return wins ? ParseIntegerText(*wins).value_or(0) : 0;
}

PlayerRecordValues CustomLobbyManager::LocalPlayerValues() {
  PlayerRecordValues values;
  if (const EstadoJuego* state = EstadoJuego::estadoJuego.get()) {
    const Equipment& e = state->equipment;
    // Filled by position, so the order here has to follow the fields of PlayerRecordValues.
    // Without a game state the default values are returned.
    values = {e.playerName, e.currentPlayerSubname, e.currentPlayerAvatar, e.army, e.cards};
  }
  return values;
}

net::PlayerRecord CustomLobbyManager::GetPlayer() const {
  // Uses the id as it stands, so it must be called after sign-in for the record to carry a real
  // one.
  return net::PlayerRecord{playerId_, BuildPlayerData(LocalPlayerValues())};
}

const net::PlayerRecord* CustomLobbyManager::CurrentBotRecord() const {
  const CustomFakeLobbyManager* fake = CustomFakeLobbyManager::Instance.get();
  // Points into the current bot itself, not a copy; its changes show at once, and the pointer is
  // good only while that bot is kept alive.
  return fake && fake->CurrentBotPlayer ? &fake->CurrentBotPlayer->lobbyPlayer : nullptr;
}
