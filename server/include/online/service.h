#pragma once
// The service's core: one request in, one reply out, no sockets. The HTTP
// front (http_front.h) calls Handle for every POST /v1/<op>; tests and the
// client's in-process back end call it directly.
//
//   online::FakeClock clock;
//   online::MemoryStore store(clock);
//   online::Service service(store, clock, {.key = "a test key of 16+ bytes"});
//   online::Reply r = service.Handle("auth.signIn", "", R"({"installSecret":"...","profileName":"Ann"})");
//   // r.status == 200, r.body == {"ok":true,"result":{"playerId":...,"token":...,"expiresIn":3600}}
//
// Guarantees:
//  - Handle never throws. Its body is always the envelope of net/PROTOCOL.md:
//    {"ok":true,"result":...} with 200, or {"ok":false,"error":{"reason","message"}}
//    with the status of the reason (HttpStatus).
//  - The caller's player id comes from the token only; every op but the ones
//    registered with signedIn = false refuses a missing, forged or expired
//    token with 16010 before its handler runs.
//  - A refused request changes nothing: handlers validate everything before
//    their first write, and lobby writes are one compare-and-set each.
//  - Ops are one table (OpTable): adding an operation is one Add.
//  - A handler answers a JSON value or text already written (OpResult):
//    lobby views are written once per version of a record and sent as they
//    stand; Handle writes the envelope around them without building a tree.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "net/reasons.h"
#include "online/clock.h"
#include "online/store.h"
#include "online/tokens.h"

namespace online {

using Json = nlohmann::json;

// A refused request: thrown by a handler (or the checks before it), turned
// into the error envelope by Handle.
struct OpError {
  net::Reason reason;
  std::string message;
};

// The HTTP status of a reason: 400, 401, 403, 404, 409, 429 or 500.
int HttpStatus(net::Reason reason);

struct Reply {
  int status = 200;
  std::string body;  // the JSON envelope
};

// Requests per player, per op, per 10-second window, when limits are on.
// Each is far above the game's own rate (a poll about every second, a player
// update every 3 s, a heartbeat every 15 s, two queries every 7 s).
struct RateLimits {
  bool enabled = false;
  std::int64_t windowMs = 10'000;
};

struct ServiceConfig {
  std::string key;                   // token key; at least 16 bytes; never logged
  std::string instanceId = "local";  // answered by GET /v1/health
  std::int64_t tokenLifetimeS = 3600;
  RateLimits rateLimits;
  // Candidate join codes, tried in turn until one is free (tests give a fixed
  // sequence); empty: random ones.
  std::function<std::string()> joinCodes;
  // How stale a query's answer may be: the list of live lobbies that queries
  // and quick joins scan is read again from the store when older than this,
  // and a query asked again within this time gets the same answer. Quick
  // joins see this instance's own writes at once, and every join checks the
  // record itself. 0: every query reads the store.
  std::int64_t listingRefreshMs = 0;
};

class Service;
class LobbyListing;

// What a handler works with: the caller (empty for ops that need no token),
// the service's store and clock.
struct Context {
  Service& service;
  Store& store;
  const Clock& clock;
  std::string playerId;
  std::string_view op;
};

// What a handler answers: a JSON value, or the text of one already written
// (a lobby's view, an answer kept from a moment ago), which goes out as it
// stands instead of being built into a tree and written again.
class OpResult {
 public:
  OpResult(Json value) : value_(std::move(value)) {}  // NOLINT: a handler returns its Json
  // `text` must be one JSON value as nlohmann::json writes it.
  static OpResult Text(std::shared_ptr<const std::string> text) {
    OpResult r(Json{});
    r.text_ = std::move(text);
    return r;
  }
  static OpResult Text(std::string text) { return Text(std::make_shared<const std::string>(std::move(text))); }

  // The value's JSON text, and the value itself (parsed when given as text).
  void AppendTo(std::string& out) const;
  Json ToJson() const;

 private:
  Json value_;
  std::shared_ptr<const std::string> text_;
};

using OpHandler = std::function<OpResult(Context& ctx, const Json& args)>;

struct OpSpec {
  OpHandler handler;
  bool signedIn = true;        // needs a valid token
  std::int64_t ratePerWindow = 20;  // when rate limits are on: per player per window
};

class OpTable {
 public:
  // Registers `name`; a second Add of the same name replaces the first.
  void Add(std::string name, OpSpec spec) { ops_[std::move(name)] = std::move(spec); }
  const OpSpec* Find(std::string_view name) const {
    auto it = ops_.find(name);
    return it == ops_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, OpSpec, std::less<>> ops_;
};

class Service {
 public:
  // Registers sign-in and the lobby operations (and the relay's, once built).
  Service(Store& store, const Clock& clock, ServiceConfig config);

  // One request: the op name (the path after /v1/), the bearer token ("" when
  // none) and the body text. See the guarantees above.
  Reply Handle(std::string_view op, std::string_view token, std::string_view body);
  // The same with arguments already parsed; returns the envelope.
  Json Call(std::string_view op, std::string_view token, const Json& args, int* status = nullptr);

  // Deletes lobbies whose heartbeat is over (also done on the way by queries
  // and fetches); vellmora-online calls it every few seconds.
  void Sweep();

  // Counts one request of `who` for `op`; throws 16429 when over `limit` in
  // the current window (only while rate limits are on).
  void CountRequest(std::string_view op, std::string_view who, std::int64_t limit);

  OpTable& ops() { return ops_; }
  Store& store() { return store_; }
  const Clock& clock() const { return clock_; }
  const TokenSigner& tokens() const { return tokens_; }
  const ServiceConfig& config() const { return config_; }
  LobbyListing& listing() { return *listing_; }

 private:
  Store& store_;
  const Clock& clock_;
  ServiceConfig config_;
  TokenSigner tokens_;
  OpTable ops_;
  std::shared_ptr<LobbyListing> listing_;

  // One request past parsing: the result, or the refusal's reason and message.
  struct Outcome {
    std::optional<OpResult> result;
    net::Reason reason = net::Reason::kInternal;
    std::string message;
  };
  Outcome Run(std::string_view op, std::string_view token, const Json& args);
};

// Registration of each area's ops (one function per area, called by Service).
void AddAuthOps(OpTable& ops);
void AddLobbyOps(OpTable& ops);
void AddRelayOps(OpTable& ops);  // online/relay.h
// Deletes every lobby past its heartbeat expiry (Service::Sweep).
void SweepLobbies(Service& service);
std::shared_ptr<LobbyListing> MakeLobbyListing();

}  // namespace online
