// The lobby client: requests go out through the back end at once; answers,
// whatever thread they come from, wait in the inbox until the next Pump(),
// which decodes them and runs the continuations on the pumping thread.
#include <algorithm>
#include <deque>
#include <limits>
#include <mutex>

#include "net/lobby_client.h"

namespace net {

using nlohmann::json;

namespace {

constexpr std::string_view kSignInOp = "auth.signIn";

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Why a profile name is refused, or "" when it is taken: 1..32 characters of
// UTF-8 text without control characters.
std::string ProfileNameProblem(std::string_view name) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < name.size();) {
    unsigned char c = static_cast<unsigned char>(name[i]);
    // The lead byte gives the sequence length. 0 marks a stray continuation byte (0x80 to 0xBF) or
    // a lead of 0xF8 and above.
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > name.size()) return "the profile name is not UTF-8 text";
    // Keeps the payload bits of the lead byte. For C3 A9 the length is 2 and the mask 0x1F,
    // leaving 3; the loop then gives 3 << 6 | 0x29 = 0xE9.
    std::uint32_t cp = len == 1 ? c : c & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
      unsigned char cc = static_cast<unsigned char>(name[i + k]);
      if ((cc & 0xC0) != 0x80) return "the profile name is not UTF-8 text";
      cp = (cp << 6) | (cc & 0x3F);
    }
    // The least code point each length may carry, indexed by length. C0 AF decodes to 0x2F, below
    // 0x80, so this overlong form is refused, as are surrogates and values past 0x10FFFF.
    static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return "the profile name is not UTF-8 text";
    // Covers DEL and the range 0x80 to 0x9F as well as the ASCII controls.
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) return "the profile name holds a control character";
    i += len;
    ++chars;
  }
  // Counts characters, not bytes: ten 3-byte characters take 30 bytes but count as 10.
  if (chars == 0 || chars > std::size_t(Caps::kMaxProfileNameChars))
    return "the profile name must have 1 to 32 characters";
  return "";
}

}  // namespace

// What one call waits for, kept on the pumping thread.
struct Pending {
  std::string op;
  // Kept after sending, so that the call can go out a second time.
  json args;
  // On the clock of Impl::Now(). Infinity means that Pump never times the call out.
  double deadline = 0;
  bool resent = false;    // sent again once after a 16010 already
  std::string sentToken;  // the session it went out with
  // One of the two pointers is set and the other null. Both are good only during the call, since
  // they point at the caller's locals.
  std::function<void(const json* result, const LobbyServiceError* error)> finish;
};

// Must be owned by a shared_ptr, because Transmit hands out weak_from_this(). Apart from the inbox
// and its mutex, everything here belongs to the pumping thread and has no lock.
struct LobbyClient::Impl : std::enable_shared_from_this<LobbyClient::Impl> {
  std::unique_ptr<LobbyBackend> backend;
  LobbyClientOptions options;

  // Written by any thread (the back end's), read by Pump.
  std::mutex inboxMutex;
  std::deque<std::pair<std::uint64_t, BackendReply>> inbox;

  // The pumping thread's own.
  std::map<std::uint64_t, Pending> pending;
  // Ids are not reused, so an answer that comes after its call has timed out finds nothing in
  // pending and is dropped.
  std::uint64_t nextId = 1;
  std::string profileName;
  // Empty until an Initialize succeeds; while it is empty, no sign-in is sent.
  std::string installSecret;
  bool initialized = false;
  std::string token;
  // Set by the first sign-in; a later one that names another player is refused.
  std::string playerId;
  struct Handler {
    std::uint64_t id;
    std::function<void()> fn;
    bool once;
  };
  std::vector<Handler> signedInHandlers;
  std::uint64_t nextHandler = 1;

  double Now() const { return options.now ? options.now() : SteadySeconds(); }

  // Only stores the answer. The in-process back end calls this from inside Transmit, so Transmit
  // must not run with inboxMutex held.
  void Post(std::uint64_t id, BackendReply reply) {
    std::lock_guard lock(inboxMutex);
    inbox.emplace_back(id, std::move(reply));
  }

  // Sends a pending call, for the first time or again. The deadline starts afresh, so a resent
  // call gets the full timeout, and the session is noted so Deliver can tell whether a refusal
  // concerns an older one.
  void Transmit(std::uint64_t id) {
    Pending& p = pending.at(id);
    p.deadline = Now() + options.requestTimeoutSeconds;
    p.sentToken = p.op == kSignInOp ? std::string() : token;
    // The weak pointer lets an answer that outlives the client fall away instead of keeping Impl
    // alive.
    backend->Send(p.op, p.sentToken, p.args, [weak = weak_from_this(), id](BackendReply reply) {
      if (auto self = weak.lock()) self->Post(id, std::move(reply));
    });
  }

  // Starts a call; `finish` runs in a later Pump.
  void Start(std::string op, json args, decltype(Pending::finish) finish) {
    std::uint64_t id = nextId++;
    bool needsSession = op != kSignInOp;
    Pending p;
    p.op = std::move(op);
    p.args = std::move(args);
    p.finish = std::move(finish);
    // Stored before anything is sent or posted, since Transmit looks the call up by its id.
    pending.emplace(id, std::move(p));
    if (needsSession && token.empty()) {
      // A call started by a continuation inside Pump posts after the inbox was swapped out. With
      // the default deadline of 0, that same Pump would end it as timed out before its real error
      // is delivered.
      pending.at(id).deadline = std::numeric_limits<double>::infinity();
      // Not always final: if a sign-in's answer is delivered ahead of this error, the empty
      // sentToken differs from the new token and Deliver sends the call after all.
      Post(id, LobbyServiceError(Reason::kUnauthenticated, "not signed in"));
      return;
    }
    Transmit(id);
  }

  // A call that ends without reaching the service (a refused argument, a
  // local step): still ended in the next Pump.
  void StartLocal(std::function<BackendReply()> outcome, decltype(Pending::finish) finish) {
    std::uint64_t id = nextId++;
    Pending p;
    p.op = "local";
    p.deadline = std::numeric_limits<double>::infinity();
    // Keeps Deliver from sending "local" to the service when the outcome is a "not signed in"
    // error.
    p.resent = true;
    p.finish = std::move(finish);
    pending.emplace(id, std::move(p));
    // The outcome is worked out here, before returning; only its delivery waits. Initialize relies
    // on this, as its outcome captures locals by reference.
    Post(id, outcome());
  }

  // One sign-in again for every call the service refused as "not signed in":
  // they go out again with the new session, or end with the sign-in's error.
  std::vector<std::uint64_t> awaitingSession;
  bool renewing = false;

  // Starts the one sign-in that all refused calls share. It has its own deadline, so a timeout
  // also reaches the waiting calls through its continuation. The signed-in handlers do not run for
  // a renewal.
  void Renew() {
    renewing = true;
    Start(std::string(kSignInOp), SignInArgs(), [this](const json* r, const LobbyServiceError* e) {
      renewing = false;
      LobbyServiceError failure(Reason::kBadReply, "");
      // A reply that is not a usable session counts as a failed sign-in.
      if (!e && !TakeSession(*r, &failure)) e = &failure;
      // The list is emptied before continuations run, so ids added later belong to the next
      // renewal.
      std::vector<std::uint64_t> waiting = std::exchange(awaitingSession, {});
      for (auto id : waiting) {
        // Transmit uses pending.at(), which throws for a call that has ended.
        if (!pending.count(id)) continue;
        if (e) {
          Finish(id, nullptr, e);
        } else {
          Transmit(id);
        }
      }
    });
  }

  json SignInArgs() const { return {{"installSecret", installSecret}, {"profileName", profileName}}; }

  // Takes a sign-in result; false when it is not one.
  bool TakeSession(const json& result, LobbyServiceError* error) {
    try {
      if (!result.is_object()) throw LobbyServiceError(Reason::kBadReply, "bad reply: sign-in result");
      auto id = result.find("playerId");
      auto tok = result.find("token");
      if (id == result.end() || !id->is_string() || id->get_ref<const std::string&>().empty() ||
          id->get_ref<const std::string&>().size() > 64 || tok == result.end() || !tok->is_string() ||
          tok->get_ref<const std::string&>().empty() || tok->get_ref<const std::string&>().size() > 1024)
        throw LobbyServiceError(Reason::kBadReply, "bad reply: sign-in result");
      // The stored id and token change only after every check has passed, so a refused result
      // leaves the old session in place.
      if (!playerId.empty() && playerId != id->get_ref<const std::string&>())
        throw LobbyServiceError(Reason::kBadReply, "bad reply: the service changed the player id");
      playerId = id->get<std::string>();
      token = tok->get<std::string>();
      return true;
    } catch (const LobbyServiceError& e) {
      *error = e;
      return false;
    }
  }

  // Runs the handlers held as the event is raised: one removed meanwhile does
  // not run, one added meanwhile waits for the next sign-in.
  void RaiseSignedIn() {
    // Holds ids rather than iterators, because a handler may subscribe or unsubscribe and so move
    // the vector's elements.
    std::vector<std::uint64_t> ids;
    for (const auto& h : signedInHandlers) ids.push_back(h.id);
    for (auto id : ids) {
      auto it = std::find_if(signedInHandlers.begin(), signedInHandlers.end(), [id](const Handler& h) { return h.id == id; });
      if (it == signedInHandlers.end()) continue;
      // Runs a copy, since the handler may remove its own entry while running. A one-time handler
      // is erased first, so it is gone even if it throws.
      auto fn = it->fn;
      if (it->once) signedInHandlers.erase(it);
      if (fn) fn();
    }
  }

  // One answer: signs in again after a 16010 when the call may, else ends it.
  void Deliver(std::uint64_t id, BackendReply reply) {
    auto it = pending.find(id);
    if (it == pending.end()) return;  // ended already (timed out)
    json result;
    std::optional<LobbyServiceError> error;
    // A failure comes either from the back end itself or from an envelope whose "ok" is false,
    // which OpenEnvelope throws; both end up in error.
    if (auto* failure = std::get_if<LobbyServiceError>(&reply)) {
      error = *failure;
    } else {
      try {
        result = OpenEnvelope(std::get<json>(reply));
      } catch (const LobbyServiceError& e) {
        error = e;
      }
    }
    Pending& p = it->second;
    // Calls A and B go out with token T1 and both are refused: A starts the renewal and B joins
    // the list. Once T2 is there, both are sent again. If C, also sent with T1, is refused after
    // that, it goes straight out with T2.
    if (error && error->reason == Reason::kUnauthenticated && !p.resent && p.op != kSignInOp && !token.empty() &&
        !installSecret.empty()) {
      // Set before sending again, so a second refusal ends the call instead of looping.
      p.resent = true;
      if (p.sentToken != token) {
        Transmit(id);  // sent before the session was renewed: the new one may do
        return;
      }
      p.deadline = std::numeric_limits<double>::infinity();  // the sign-in keeps its own time
      awaitingSession.push_back(id);
      if (!renewing) Renew();
      return;
    }
    Finish(id, error ? nullptr : &result, error ? &*error : nullptr);
  }

  void Finish(std::uint64_t id, const json* result, const LobbyServiceError* error) {
    auto it = pending.find(id);
    if (it == pending.end()) return;
    // The call leaves pending before its continuation runs. The continuation may then start other
    // calls, InFlight() no longer counts this one, and a throw cannot make it finish twice.
    auto finish = std::move(it->second.finish);
    pending.erase(it);
    if (finish) finish(result, error);
  }

  // Takes all waiting answers in one swap, so continuations run without the lock. Answers posted
  // meanwhile wait for the next Pump, even those the in-process back end gives at once. Timeouts
  // come last, so an answer already in the inbox wins over a deadline that has passed.
  void Pump() {
    std::deque<std::pair<std::uint64_t, BackendReply>> arrived;
    {
      std::lock_guard lock(inboxMutex);
      arrived.swap(inbox);
    }
    // Put back what a throwing continuation left undelivered, for the next Pump.
    struct Requeue {
      Impl* self;
      std::deque<std::pair<std::uint64_t, BackendReply>>* rest;
      ~Requeue() {
        if (rest->empty()) return;
        std::lock_guard lock(self->inboxMutex);
        // Going backwards keeps the order: with B, C left over and D newly arrived, C and then B
        // go to the front, giving B, C, D. The answer whose continuation threw was popped already
        // and is not delivered again.
        for (auto it = rest->rbegin(); it != rest->rend(); ++it) self->inbox.push_front(std::move(*it));
      }
    } requeue{this, &arrived};
    while (!arrived.empty()) {
      auto [id, reply] = std::move(arrived.front());
      arrived.pop_front();
      Deliver(id, std::move(reply));
    }
    double now = Now();
    // Collected first, because Finish erases from pending and continuations may add to it.
    std::vector<std::uint64_t> late;
    for (const auto& [id, p] : pending)
      if (now >= p.deadline) late.push_back(id);
    for (auto id : late) {
      LobbyServiceError timeout(Reason::kTimeout, "no answer from the online service in time");
      Finish(id, nullptr, &timeout);
    }
  }
};

namespace {

// Decodes a result and runs the task's callbacks, unless its owner is gone.
template <class T, class Decode>
auto Finisher(std::shared_ptr<detail::TaskState<T>> state, Decode decode) {
  return [state = std::move(state), decode](const json* result, const LobbyServiceError* error) {
    // When the owner is gone, neither callback runs, not even for an error.
    if (state->alive && !state->alive()) return;
    if (error) {
      if (state->onError) state->onError(*error);
      return;
    }
    // A void task ignores the result's content and never calls decode.
    if constexpr (std::is_void_v<T>) {
      if (state->onOk) state->onOk();
    } else {
      std::optional<T> value;
      // Only the decoding is guarded. A LobbyServiceError thrown by onOk itself passes on to
      // Pump's caller and is not reported to onError as a bad reply.
      try {
        value.emplace(decode(*result));
      } catch (const LobbyServiceError& e) {
        if (state->onError) state->onError(e);
        return;
      }
      if (state->onOk) state->onOk(*value);
    }
  };
}

// Sends the data only, without the record's id; false leaves index slots out.
json PlayerArg(const PlayerRecord& p) { return {{"data", ToJson(p.data, false)}}; }

json FiltersArg(const std::vector<QueryFilter>& filters) {
  // Starts as an array, so no filters gives [] and not null.
  json j = json::array();
  for (const auto& f : filters) j.push_back(ToJson(f));
  return j;
}

}  // namespace

LobbyClient::LobbyClient(std::unique_ptr<LobbyBackend> backend, LobbyClientOptions options)
    : impl_(std::make_shared<Impl>()) {
  impl_->backend = std::move(backend);
  impl_->options = std::move(options);
}

// Calls still pending are dropped without running their continuations.
LobbyClient::~LobbyClient() {
  // The back end goes first: no answer can arrive for a client being torn down.
  impl_->backend.reset();
}

void LobbyClient::Pump() { impl_->Pump(); }
// Also counts local steps, calls waiting for a renewed session and the renewal itself.
std::size_t LobbyClient::InFlight() const { return impl_->pending.size(); }

// The checks and the loading of the secret happen at once, and only the outcome waits for Pump. A
// sign-in may therefore be started right after this call, before IsInitialized() turns true.
Task<void> LobbyClient::Initialize(std::string profileName) {
  auto state = std::make_shared<detail::TaskState<void>>();
  Impl& impl = *impl_;
  std::string problem = ProfileNameProblem(profileName);
  std::string why;
  std::optional<std::string> secret;
  // The secret is loaded once: a later Initialize changes only the profile name. A refused name
  // never gets as far as the secret file.
  if (problem.empty() && impl.installSecret.empty()) {
    secret = LoadOrCreateInstallSecret(impl.options.installSecretFile, &why);
    if (!secret) problem = "no install secret: " + why;
  }
  // The secret step runs only after the name has passed, so text in why means that the secret
  // failed, not the name.
  Reason reason = why.empty() ? Reason::kProfileNameRefused : Reason::kInternal;
  // After a refusal, the earlier name and secret stay as they were.
  if (problem.empty()) {
    impl.profileName = std::move(profileName);
    if (secret) impl.installSecret = std::move(*secret);
  }
  auto finish = Finisher<void>(state, [](const json&) {});
  impl.StartLocal(
      [&]() -> BackendReply {
        if (!problem.empty()) return LobbyServiceError(reason, problem);
        // Shaped like a service reply, because Deliver puts it through OpenEnvelope.
        return json{{"ok", true}, {"result", json::object()}};
      },
      [finish, &impl](const json* r, const LobbyServiceError* e) {
        // Set before the task's callbacks, so they already see IsInitialized() as true.
        if (!e) impl.initialized = true;
        finish(r, e);
      });
  return Task<void>(state);
}

bool LobbyClient::IsInitialized() const { return impl_->initialized; }
// Goes by the player id, which is never cleared: it stays true while an expired session is being
// renewed.
bool LobbyClient::IsSignedIn() const { return !impl_->playerId.empty(); }
const std::string& LobbyClient::PlayerId() const { return impl_->playerId; }

Subscription LobbyClient::OnSignedIn(std::function<void()> handler, bool once) {
  std::uint64_t id = impl_->nextHandler++;
  impl_->signedInHandlers.push_back({id, std::move(handler), once});
  // The weak pointer lets a subscription outlive the client, and the id finds the handler wherever
  // the vector has moved it.
  return Subscription([weak = std::weak_ptr<Impl>(impl_), id] {
    if (auto impl = weak.lock()) std::erase_if(impl->signedInHandlers, [id](const auto& h) { return h.id == id; });
  });
}

Task<void> LobbyClient::SignInAnonymouslyAsync() {
  auto state = std::make_shared<detail::TaskState<void>>();
  Impl& impl = *impl_;
  auto finish = Finisher<void>(state, [](const json&) {});
  if (impl.installSecret.empty()) {  // Initialize was not called, or refused
    impl.StartLocal([] { return BackendReply(LobbyServiceError(Reason::kUnauthenticated, "not initialised")); },
                    finish);
    return Task<void>(state);
  }
  // Sends a sign-in even when a session exists; its success replaces the token and runs the
  // handlers again.
  impl.Start(std::string(kSignInOp), impl.SignInArgs(),
             [finish, &impl](const json* r, const LobbyServiceError* e) {
               if (e) return finish(nullptr, e);
               LobbyServiceError failure(Reason::kBadReply, "");
               if (!impl.TakeSession(*r, &failure)) return finish(nullptr, &failure);
               // The handlers run before the task's own callbacks, and also when the task's owner
               // is gone, as only finish checks that.
               impl.RaiseSignedIn();
               finish(r, nullptr);
             });
  return Task<void>(state);
}

// Hands back the "result" value undecoded, under the same session and resend rules as the typed
// calls.
Task<json> LobbyClient::Call(std::string op, json args) {
  auto state = std::make_shared<detail::TaskState<json>>();
  impl_->Start(std::move(op), std::move(args), Finisher<json>(state, [](const json& r) { return r; }));
  return Task<json>(state);
}

namespace {
// Starts an operation whose result is decoded during Pump; a LobbyServiceError from decode reaches
// the task's onError.
template <class T, class Decode>
Task<T> Typed(LobbyClient::Impl& impl, std::string op, json args, Decode decode) {
  auto state = std::make_shared<detail::TaskState<T>>();
  impl.Start(std::move(op), std::move(args), Finisher<T>(state, decode));
  return Task<T>(state);
}
constexpr auto kLobby = [](const json& r) { return LobbyFromJson(r); };
// Only fills the parameter: Finisher<void> does not call it.
constexpr auto kNothing = [](const json&) {};
}  // namespace

Task<Lobby> LobbyClient::CreateLobbyAsync(std::string name, int maxPlayers, CreateLobbyOptions options) {
  json args = {{"name", std::move(name)},
               {"maxPlayers", maxPlayers},
               {"isPrivate", options.isPrivate},
               {"player", PlayerArg(options.player)},
               {"data", ToJson(options.data, true)}};
  return Typed<Lobby>(*impl_, "lobby.create", std::move(args), kLobby);
}

Task<QueryResponse> LobbyClient::QueryLobbiesAsync(QueryLobbiesOptions options) {
  // An empty order is sent as [], not as null.
  json order = json::array();
  for (const auto& o : options.order) order.push_back(ToJson(o));
  json args = {{"count", options.count}, {"filters", FiltersArg(options.filters)}, {"order", std::move(order)}};
  return Typed<QueryResponse>(*impl_, "lobby.query", std::move(args),
                              [](const json& r) { return QueryResponseFromJson(r); });
}

Task<Lobby> LobbyClient::QuickJoinLobbyAsync(QuickJoinLobbyOptions options) {
  json args = {{"filters", FiltersArg(options.filters)}, {"player", PlayerArg(options.player)}};
  return Typed<Lobby>(*impl_, "lobby.quickJoin", std::move(args), kLobby);
}

Task<Lobby> LobbyClient::JoinLobbyByCodeAsync(std::string code, JoinLobbyOptions options) {
  json args = {{"code", std::move(code)}, {"player", PlayerArg(options.player)}};
  return Typed<Lobby>(*impl_, "lobby.joinByCode", std::move(args), kLobby);
}

Task<Lobby> LobbyClient::JoinLobbyByIdAsync(std::string lobbyId, JoinLobbyOptions options) {
  json args = {{"lobbyId", std::move(lobbyId)}, {"player", PlayerArg(options.player)}};
  return Typed<Lobby>(*impl_, "lobby.joinById", std::move(args), kLobby);
}

Task<Lobby> LobbyClient::GetLobbyAsync(std::string lobbyId) {
  // The nested braces make an object with one key; a single pair would make an array of two
  // strings.
  return Typed<Lobby>(*impl_, "lobby.get", {{"lobbyId", std::move(lobbyId)}}, kLobby);
}

Task<Lobby> LobbyClient::UpdateLobbyAsync(std::string lobbyId, UpdateLobbyOptions options) {
  json args = {{"lobbyId", std::move(lobbyId)}};
  // Fields not set are left out. A data map that is set but empty is still sent, as {}.
  if (options.isPrivate) args["isPrivate"] = *options.isPrivate;
  if (options.data) args["data"] = ToJson(*options.data, true);
  return Typed<Lobby>(*impl_, "lobby.update", std::move(args), kLobby);
}

Task<Lobby> LobbyClient::UpdatePlayerAsync(std::string lobbyId, std::string playerId, UpdatePlayerOptions options) {
  json args = {{"lobbyId", std::move(lobbyId)}, {"playerId", std::move(playerId)}, {"data", ToJson(options.data, false)}};
  return Typed<Lobby>(*impl_, "lobby.updatePlayer", std::move(args), kLobby);
}

// The content of the result is ignored, but the reply must still hold a "result" field, or the
// task ends with an error.
Task<void> LobbyClient::RemovePlayerAsync(std::string lobbyId, std::string playerId) {
  return Typed<void>(*impl_, "lobby.removePlayer", {{"lobbyId", std::move(lobbyId)}, {"playerId", std::move(playerId)}},
                     kNothing);
}

Task<void> LobbyClient::DeleteLobbyAsync(std::string lobbyId) {
  return Typed<void>(*impl_, "lobby.delete", {{"lobbyId", std::move(lobbyId)}}, kNothing);
}

Task<void> LobbyClient::SendHeartbeatPingAsync(std::string lobbyId) {
  return Typed<void>(*impl_, "lobby.heartbeat", {{"lobbyId", std::move(lobbyId)}}, kNothing);
}

}  // namespace net
