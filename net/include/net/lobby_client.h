#pragma once
// The game's client of the online service: sign-in and the eleven lobby
// operations of net/PROTOCOL.md, plus a generic call the relay control is
// built on.
//
//   net::LobbyClient client(net::MakeHttpBackend(address), {.installSecretFile = dir / "online_install"});
//   client.Initialize(playerName).Then([&] { client.SignInAnonymouslyAsync(); }, onError);
//   client.GetLobbyAsync(id).BoundTo(alive).Then([](const net::Lobby& l) { ... },
//                                                [](const net::LobbyServiceError& e) { ... });
//   // once per frame, on the main thread:
//   client.Pump();
//
// Guarantees:
//  - Nothing blocks the caller: a call hands its request to the back end and
//    returns a Task at once.
//  - Completions run only inside Pump(), on the thread that pumps, never inside
//    the call that made them (not even when the back end answers at once, nor
//    when the call is refused before anything is sent). Each task ends exactly
//    once: its onOk or its onError.
//  - Every failure is one type, LobbyServiceError{reason, message}: the
//    service's own reasons (net/reasons.h), and 17001 (no connection), 17002
//    (no answer within the request timeout, 8 s: below the game's 10 s guard),
//    17003 (a reply that is not the protocol's envelope, or a record in it with
//    wrong types, missing fields or counts over the caps).
//  - A continuation bound to a lifetime (BoundTo) is dropped, unrun, when its
//    owner is gone by the time it would run; so is every continuation when the
//    client itself is destroyed.
//  - Results are snapshots (plain values); the caller keeps its copy.
//  - The session token lives in memory only and is never logged. When the
//    service answers "not signed in" (16010) to a call, the client signs in
//    again once, with the same install secret and profile name, and repeats the
//    call; the caller sees only the second answer.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "net/reasons.h"

namespace net {

// The port vellmora-online listens on when started without --listen.
inline constexpr int kDefaultServicePort = 47810;
// Longest a call waits for its answer before it fails with 17002.
inline constexpr double kRequestTimeoutSeconds = 8;

// ---- errors ---------------------------------------------------------------

// The one error of the lobby service and its transport.
class LobbyServiceError : public std::exception {
 public:
  LobbyServiceError(Reason reason, std::string message) : reason(reason), message(std::move(message)) {}
  const char* what() const noexcept override { return message.c_str(); }

  Reason reason;
  std::string message;
};

// A data key that a lobby or player record does not hold (Lookup below). Not a
// LobbyServiceError: the game tells the two apart.
class MissingKeyError : public std::out_of_range {
 public:
  explicit MissingKeyError(std::string key);
  const std::string& key() const { return key_; }

 private:
  std::string key_;
};

// ---- records (net/PROTOCOL.md "Records") ----------------------------------

enum class Visibility { Public, Member };

// The service's index slots that queries filter and order on: S1..S5 compare
// as text, N1..N5 as numbers. Player data has none.
enum class IndexSlot { None, S1, S2, S3, S4, S5, N1, N2, N3, N4, N5 };

struct DataObject {
  std::string value;  // text; empty is a value
  Visibility visibility = Visibility::Public;
  IndexSlot index = IndexSlot::None;  // lobby data only; None on an update keeps the key's slot

  bool operator==(const DataObject&) const = default;
};

using DataMap = std::map<std::string, DataObject, std::less<>>;

// The value of `key`, or MissingKeyError.
const DataObject& Lookup(const DataMap& data, std::string_view key);

struct PlayerRecord {
  std::string id;  // empty in what the game sends for itself: the service takes it from the token
  DataMap data;

  bool operator==(const PlayerRecord&) const = default;
};

struct Lobby {
  std::string id;
  std::string name;
  std::string lobbyCode;  // "" when the caller is not a member
  std::string hostId;
  std::vector<PlayerRecord> players;  // join order, the creator first
  DataMap data;
  std::int64_t created = 0;  // unix milliseconds
  int maxPlayers = 2;
  int availableSlots = 0;
  bool isPrivate = false;

  bool operator==(const Lobby&) const = default;
};

// Caps the service holds every request to (net/PROTOCOL.md "Caps").
struct Caps {
  static constexpr int kMaxDataKeys = 20;
  static constexpr int kMaxKeyChars = 64;
  static constexpr int kMaxValueBytes = 1024;
  static constexpr int kMaxNameChars = 64;
  static constexpr int kMinPlayers = 2;
  static constexpr int kMaxPlayers = 4;
  static constexpr int kMaxCount = 100;
  static constexpr int kMaxFilters = 10;
  static constexpr int kMaxOrders = 3;
  static constexpr int kMaxProfileNameChars = 32;
};

// ---- queries and options --------------------------------------------------

enum class QueryField {
  AvailableSlots, MaxPlayers, Name, Created,
  S1, S2, S3, S4, S5, N1, N2, N3, N4, N5,
};
enum class QueryOp { EQ, NE, LT, LE, GT, GE };

struct QueryFilter {
  QueryField field = QueryField::AvailableSlots;
  QueryOp op = QueryOp::EQ;
  std::string value;  // text; compared as a number for the numeric fields and N slots
  bool operator==(const QueryFilter&) const = default;
};

struct QueryOrder {
  QueryField field = QueryField::Created;
  bool asc = true;
  bool operator==(const QueryOrder&) const = default;
};

struct QueryLobbiesOptions {
  int count = 10;
  std::vector<QueryFilter> filters;  // all must hold
  std::vector<QueryOrder> order;     // then Created ascending, then id
};

struct QueryResponse {
  std::vector<Lobby> results;  // as a non-member sees them: no codes, public values only
};

struct CreateLobbyOptions {
  bool isPrivate = false;
  PlayerRecord player;  // the creator's data
  DataMap data;
};

struct QuickJoinLobbyOptions {
  std::vector<QueryFilter> filters;
  PlayerRecord player;
};

struct JoinLobbyOptions {
  PlayerRecord player;
};

struct UpdateLobbyOptions {
  std::optional<bool> isPrivate;
  std::optional<DataMap> data;  // merged: given keys upserted, the others kept
};

struct UpdatePlayerOptions {
  DataMap data;  // merged like lobby data
};

// ---- the wire form of the records (one description, read and written) -----

// Writing never fails. Reading checks every type, field and count against the
// protocol and its caps, and throws LobbyServiceError 17003 on anything else.
nlohmann::json ToJson(const DataObject& v, bool lobbyData);
nlohmann::json ToJson(const DataMap& data, bool lobbyData);
nlohmann::json ToJson(const PlayerRecord& p);
nlohmann::json ToJson(const Lobby& l);
nlohmann::json ToJson(const QueryFilter& f);
nlohmann::json ToJson(const QueryOrder& o);
DataObject DataObjectFromJson(const nlohmann::json& j, bool lobbyData);
DataMap DataMapFromJson(const nlohmann::json& j, bool lobbyData);
PlayerRecord PlayerFromJson(const nlohmann::json& j);
Lobby LobbyFromJson(const nlohmann::json& j);
QueryResponse QueryResponseFromJson(const nlohmann::json& j);

std::string_view FieldName(QueryField field);  // "AvailableSlots", "S1", "N2", ...
std::string_view OpName(QueryOp op);           // "EQ", "LT", ...
std::string_view SlotName(IndexSlot slot);     // "S1".."N5"; "" for None

// The result of an envelope {"ok":true,"result":...}; the error of
// {"ok":false,"error":{"reason","message"}} thrown as LobbyServiceError; 17003
// for anything that is neither.
nlohmann::json OpenEnvelope(const nlohmann::json& envelope);

// ---- lifetimes and tasks --------------------------------------------------

// Answers whether the owner of a continuation still lives. The game binds its
// components by checked handle: `[ref = eng::Ref<Foo>(this)] { return bool(ref); }`.
using Alive = std::function<bool()>;

// A lifetime for owners that are not engine objects: Alive answers true until
// the Lifetime is destroyed.
class Lifetime {
 public:
  Lifetime() : token_(std::make_shared<char>(0)) {}
  Alive Watch() const {
    return [weak = std::weak_ptr<char>(token_)] { return !weak.expired(); };
  }

 private:
  std::shared_ptr<char> token_;
};

namespace detail {
template <class T>
struct OkOf {
  using type = std::function<void(const T&)>;
};
template <>
struct OkOf<void> {
  using type = std::function<void()>;
};
template <class T>
struct TaskState {
  using OkFn = typename OkOf<T>::type;
  OkFn onOk;
  std::function<void(const LobbyServiceError&)> onError;
  Alive alive;
};
}  // namespace detail

// The pending end of one call. Then and BoundTo may be called any time before
// the Pump() that ends the task; the callbacks then run in that Pump().
template <class T>
class Task {
 public:
  using OkFn = typename detail::TaskState<T>::OkFn;
  using ErrorFn = std::function<void(const LobbyServiceError&)>;

  explicit Task(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}

  // What runs when the call ends: onOk with the result, or onError. A missing
  // onError drops the error. Calling Then again replaces both.
  Task& Then(OkFn onOk, ErrorFn onError = {}) {
    state_->onOk = std::move(onOk);
    state_->onError = std::move(onError);
    return *this;
  }
  // Drops both callbacks, unrun, when `alive()` answers false as the task ends.
  Task& BoundTo(Alive alive) {
    state_->alive = std::move(alive);
    return *this;
  }

 private:
  std::shared_ptr<detail::TaskState<T>> state_;
};

// A handler registration; the handler is removed when this is destroyed or reset.
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  Subscription(Subscription&& o) noexcept : cancel_(std::exchange(o.cancel_, {})) {}
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) {
      reset();
      cancel_ = std::exchange(o.cancel_, {});
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { reset(); }
  void reset() {
    if (cancel_) std::exchange(cancel_, {})();
  }
  explicit operator bool() const { return bool(cancel_); }

 private:
  std::function<void()> cancel_;
};

// ---- back ends ------------------------------------------------------------

// What a back end hands back for one request: the reply envelope as parsed
// JSON, or a failure of the transport (17001, 17002, 17003).
using BackendReply = std::variant<nlohmann::json, LobbyServiceError>;

// Carries one operation to the service. The client is the only caller, from
// the thread that pumps it.
class LobbyBackend {
 public:
  using Done = std::function<void(BackendReply)>;
  virtual ~LobbyBackend() = default;
  // Sends `op` ("lobby.get") with its arguments and the session token ("" for
  // auth.signIn). `done` is called exactly once, from any thread, at any time:
  // even before Send returns. A back end destroyed with requests in flight
  // calls none of their `done`.
  virtual void Send(std::string op, std::string token, nlohmann::json args, Done done) = 0;
};

// The address of the service: http to a loopback host, or https anywhere.
struct ServiceAddress {
  std::string scheme;  // "http" or "https"
  std::string host;    // "127.0.0.1", "localhost", "[::1]", "lobby.example.org"
  int port = kDefaultServicePort;

  // "http://127.0.0.1:7777", "https://lobby.example.org" (port 443). Refuses
  // (nullopt, with the reason in `why`) any other scheme, plain http beyond
  // loopback, paths, user info and bad ports.
  static std::optional<ServiceAddress> Parse(std::string_view text, std::string* why = nullptr);
  std::string ToString() const;
  bool operator==(const ServiceAddress&) const = default;
};

struct HttpBackendOptions {
  double timeoutSeconds = kRequestTimeoutSeconds;  // connect, read and write, each
  int workers = 4;                                 // threads that carry requests
  std::string caCertFile;                          // extra trusted certificate (tests); "" = the system's
};

// Requests over HTTP/1.1 (cpp-httplib; certificates verified for https) on
// worker threads; the pumping thread never waits on a socket.
std::unique_ptr<LobbyBackend> MakeHttpBackend(const ServiceAddress& address, HttpBackendOptions options = {});

// A back end that refuses every request with 17001 and `message` (an address
// the settings refused).
std::unique_ptr<LobbyBackend> MakeRefusingBackend(std::string message);

// The service in the same process, given as a function from (op, token, args)
// to the reply envelope: tests plug the server's core in here. It runs inside
// Send; its answer still reaches the caller only at the next Pump().
using InProcessService =
    std::function<nlohmann::json(const std::string& op, const std::string& token, const nlohmann::json& args)>;
std::unique_ptr<LobbyBackend> MakeInProcessBackend(InProcessService service);

// ---- the install secret ---------------------------------------------------

// The 32 random bytes that make this install's player id, as 43 base64url
// characters, kept in `file`: read when it holds one, else made once
// (RAND_bytes) and written atomically with permissions 0600. nullopt (with the
// reason in `why`) when it can be neither read nor written.
std::optional<std::string> LoadOrCreateInstallSecret(const std::filesystem::path& file, std::string* why = nullptr);

// ---- the client -----------------------------------------------------------

struct LobbyClientOptions {
  // Where the install secret lives (LoadOrCreateInstallSecret).
  std::filesystem::path installSecretFile;
  // Longest a call waits for its answer, measured by `now` at each Pump().
  double requestTimeoutSeconds = kRequestTimeoutSeconds;
  // Seconds on a steady clock; tests drive their own.
  std::function<double()> now;
};

class LobbyClient {
 public:
  LobbyClient(std::unique_ptr<LobbyBackend> backend, LobbyClientOptions options);
  ~LobbyClient();
  LobbyClient(const LobbyClient&) = delete;
  LobbyClient& operator=(const LobbyClient&) = delete;

  // Delivers the answers that arrived since the last Pump (and the timeouts
  // that fell due), in the order they arrived. Call once per frame on the
  // main thread.
  void Pump();
  // Calls sent and not yet ended.
  std::size_t InFlight() const;

  // ---- sign-in
  // Readies the client under `profileName` (1..32 characters, no control
  // characters): reads or makes the install secret. Again within a run it
  // takes the new name (used by the next sign-in) and keeps the session.
  Task<void> Initialize(std::string profileName);
  bool IsInitialized() const;
  bool IsSignedIn() const;
  const std::string& PlayerId() const;  // "" until signed in; never changes afterwards
  // Runs `handler` in the Pump() where a sign-in succeeds, before that
  // sign-in's own continuation; as long as the subscription is held, or once.
  Subscription OnSignedIn(std::function<void()> handler, bool once = false);
  Task<void> SignInAnonymouslyAsync();

  // ---- the lobby operations (net/PROTOCOL.md "Lobby operations")
  Task<Lobby> CreateLobbyAsync(std::string name, int maxPlayers, CreateLobbyOptions options);
  Task<QueryResponse> QueryLobbiesAsync(QueryLobbiesOptions options);
  Task<Lobby> QuickJoinLobbyAsync(QuickJoinLobbyOptions options);
  Task<Lobby> JoinLobbyByCodeAsync(std::string code, JoinLobbyOptions options);
  Task<Lobby> JoinLobbyByIdAsync(std::string lobbyId, JoinLobbyOptions options);
  Task<Lobby> GetLobbyAsync(std::string lobbyId);
  Task<Lobby> UpdateLobbyAsync(std::string lobbyId, UpdateLobbyOptions options);
  Task<Lobby> UpdatePlayerAsync(std::string lobbyId, std::string playerId, UpdatePlayerOptions options);
  Task<void> RemovePlayerAsync(std::string lobbyId, std::string playerId);
  Task<void> DeleteLobbyAsync(std::string lobbyId);
  Task<void> SendHeartbeatPingAsync(std::string lobbyId);

  // Any signed-in operation: its "result" value as the service sent it. The
  // typed calls above and the relay control are built on it.
  Task<nlohmann::json> Call(std::string op, nlohmann::json args);

  struct Impl;  // defined with the client's code

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace net
