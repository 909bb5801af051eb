// relay.allocate, relay.joinCode, relay.join: the control plane of the relay.
// Every check comes before the first write, so a refused request changes nothing.
#include <cctype>

#include "net/relay_allocation.h"
#include "online/args.h"
#include "online/crypto.h"
#include "online/relay.h"
#include "online/service.h"

namespace online {
namespace {

// Upper case only, without I, O, 0 and 1, which are easily misread. Join upper-cases what the
// player typed before matching it against this set, so a lower-case letter added here could never
// be matched.
constexpr std::string_view kCodeAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

// Fresh random bytes in the form the records keep them.
std::string NewAllocationId() { return Hex(RandomBytes(16)); }
std::string NewKey() { return Base64Url(RandomBytes(32)); }

// A relay and the address it serves on.
struct RelayAddress {
  std::string id;
  std::string host;
  int port = 0;
};

// Yields nothing when the record is absent, malformed or too old, so callers treat these cases
// alike. Parsing runs with exceptions off: broken text becomes a discarded value, which fails the
// is_object test.
std::optional<RelayAddress> RegisteredRelay(Store& store, std::string_view relayId, std::int64_t nowMs) {
  auto stored = store.Get(relay_keys::Registration(relayId));
  if (!stored) return std::nullopt;
  const Json j = Json::parse(stored->value, nullptr, false);
  if (!j.is_object() || !j.contains("host") || !j["host"].is_string() || !j.contains("port") ||
      !j["port"].is_number_integer() || !j.contains("seenMs") || !j["seenMs"].is_number_integer())
    return std::nullopt;
  // An age of exactly kRelayRegistrationLifeMs still counts as live.
  if (nowMs - j["seenMs"].get<std::int64_t>() > kRelayRegistrationLifeMs) return std::nullopt;
  return RelayAddress{std::string(relayId), j["host"].get<std::string>(), j["port"].get<int>()};
}

// One of the relays registered recently enough, at random; 16103 when none is.
RelayAddress PickRelay(Context& ctx) {
  std::vector<RelayAddress> live;
  // Being in the set does not prove a relay is up: each id is looked up again, and those without a
  // fresh registration are left out.
  for (const std::string& id : ctx.store.SetMembers(relay_keys::kRelays))
    if (auto r = RegisteredRelay(ctx.store, id, ctx.clock.NowMs())) live.push_back(*r);
  if (live.empty()) Refuse(net::Reason::kNoRelay, "no relay is available");
  // The cast keeps a byte above 127 from turning negative and then into a huge index. With 3 live
  // relays a byte of 200 picks 200 % 3 = 2. The refusal above rules out a modulo by zero.
  return live[static_cast<std::uint8_t>(RandomBytes(1)[0]) % live.size()];
}

Json AllocationReply(const AllocationRecord& r, const RelayAddress& relay) {
  return net::RelayAllocation{r.id, relay.host, static_cast<std::uint16_t>(relay.port), r.key}.ToJson();
}

// The live leg `id`, with its store version; 16101 when unknown or expired.
std::pair<AllocationRecord, std::uint64_t> LiveAllocation(Context& ctx, const std::string& id) {
  auto stored = ctx.store.Get(relay_keys::Allocation(id));
  auto r = stored ? AllocationRecord::FromJson(stored->value) : std::nullopt;
  if (!r || r->ExpiredAt(ctx.clock.NowMs())) Refuse(net::Reason::kAllocationNotFound, "allocation not found");
  return {*r, stored->version};
}

// Builds the record in memory only; the caller has to store it. Partner and join code are left for
// Join and JoinCode to fill in.
AllocationRecord NewLeg(Context& ctx, const RelayAddress& relay, bool isHost) {
  AllocationRecord r;
  r.id = NewAllocationId();
  r.relayId = relay.id;
  r.owner = ctx.playerId;
  r.key = NewKey();
  r.isHost = isHost;
  r.createdMs = ctx.clock.NowMs();
  return r;
}

Json Allocate(Context& ctx, const Json& args) {
  Args a(args, {"maxConnections"});
  // The argument may be left out, but when given it must be 1, since a host leg takes a single
  // partner.
  if (a.Optional("maxConnections")) a.Integer("maxConnections", 1, 1);
  const RelayAddress relay = PickRelay(ctx);
  AllocationRecord r = NewLeg(ctx, relay, /*isHost=*/true);
  // Expected version 0 means the key must not exist yet, so an id collision is refused instead of
  // overwriting another allocation.
  if (!ctx.store.CompareAndSet(relay_keys::Allocation(r.id), r.ToJson().dump(), 0))
    Refuse(net::Reason::kInternal, "allocation id taken");
  ctx.store.SetAdd(relay_keys::Owned(relay.id), r.id);
  return AllocationReply(r, relay);
}

Json JoinCode(Context& ctx, const Json& args) {
  Args a(args, {"allocationId"});
  const std::string id = a.Text("allocationId", 32, 32);
  if (!net::DecodeAllocationId(id)) BadRequest("allocationId must be 32 hex characters");
  for (int tries = 0; tries < 4; ++tries) {
    auto [r, version] = LiveAllocation(ctx, id);
    if (r.owner != ctx.playerId) Refuse(net::Reason::kForbidden, "only the allocation's owner gets its join code");
    if (!r.isHost) Refuse(net::Reason::kForbidden, "a joined allocation has no join code");
    // Asking again returns the code already assigned, so repeated calls do not use up codes.
    if (!r.joinCode.empty()) return {{"joinCode", r.joinCode}};
    const std::string code = RandomText(kCodeAlphabet, kJoinCodeLength);
    // The code is claimed before the record names it, so a code handed to the owner can already be
    // looked up by Join.
    if (!ctx.store.CompareAndSet(relay_keys::Code(code), r.id, 0)) continue;  // taken: another code
    r.joinCode = code;
    if (ctx.store.CompareAndSet(relay_keys::Allocation(r.id), r.ToJson().dump(), version))
      return {{"joinCode", code}};
    // Without this the unused code would still lead to the allocation. The next pass may find a
    // code stored by a concurrent call and return that one.
    ctx.store.Delete(relay_keys::Code(code));  // the record changed meanwhile: read it again
  }
  Refuse(net::Reason::kInternal, "join code not assigned, try again");
}

Json Join(Context& ctx, const Json& args) {
  Args a(args, {"joinCode"});
  std::string code = a.Text("joinCode", 0, 64);
  // Trimmed and matched without regard to case.
  const auto first = code.find_first_not_of(" \t\r\n");
  const auto last = code.find_last_not_of(" \t\r\n");
  // Blank input has no first character to keep and becomes empty. For "  ab" plus a tab, first is
  // 2 and last is 3, so two characters from index 2 remain: "ab".
  code = first == std::string::npos ? "" : code.substr(first, last - first + 1);
  // toupper is undefined for negative values, hence the cast through unsigned char.
  for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (code.size() != kJoinCodeLength || code.find_first_not_of(kCodeAlphabet) != std::string::npos)
    Refuse(net::Reason::kAllocationNotFound, "join code not found");
  auto hostId = ctx.store.Get(relay_keys::Code(code));
  if (!hostId) Refuse(net::Reason::kAllocationNotFound, "join code not found");
  for (int tries = 0; tries < 4; ++tries) {
    // Read afresh on each pass, so a join that won the race shows up as a partner and this one
    // ends with kAllocationFull.
    auto [host, version] = LiveAllocation(ctx, hostId->value);
    if (!host.partner.empty()) Refuse(net::Reason::kAllocationFull, "the allocation has its client already");
    auto relay = RegisteredRelay(ctx.store, host.relayId, ctx.clock.NowMs());
    if (!relay) Refuse(net::Reason::kNoRelay, "the allocation's relay is gone");
    AllocationRecord leg = NewLeg(ctx, *relay, /*isHost=*/false);
    leg.partner = host.id;
    host.partner = leg.id;
    // The client's leg first; the host's record then claims it, once.
    if (!ctx.store.CompareAndSet(relay_keys::Allocation(leg.id), leg.ToJson().dump(), 0)) continue;
    // When two joins race, both may have stored a leg, but only one write matches the version. The
    // loser removes its own leg before trying again.
    if (!ctx.store.CompareAndSet(relay_keys::Allocation(host.id), host.ToJson().dump(), version)) {
      ctx.store.Delete(relay_keys::Allocation(leg.id));
      continue;
    }
    // Indexed only after the host record names this leg, so a leg dropped in a failed pass never
    // enters the relay's set.
    ctx.store.SetAdd(relay_keys::Owned(relay->id), leg.id);
    return AllocationReply(leg, *relay);
  }
  Refuse(net::Reason::kInternal, "join not completed, try again");
}

}  // namespace

// A host calls relay.allocate, then relay.joinCode with the id it got; the other player passes
// that code to relay.join.
void AddRelayOps(OpTable& ops) {
  ops.Add("relay.allocate", {Allocate});
  ops.Add("relay.joinCode", {JoinCode});
  ops.Add("relay.join", {Join});
}

}  // namespace online
