/*
 * Forwards sealed UDP datagrams between paired peers, each known by an allocation record in the
 * store. Pump hands datagrams to Handle, which finds the sender's leg, opens the datagram with its
 * key and seals data again for the partner. Legs are loaded from the store on first use and then
 * kept in memory. Pump also runs Sweep about once a second to expire allocations and renew the
 * relay's registration. Start has to bind the socket before RunInThread, which otherwise does
 * nothing, and Stop ends the thread.
 */
#include "online/relay.h"

#include <openssl/rand.h>

#include "net/relay_allocation.h"

namespace online {

using Json = nlohmann::json;

namespace relay_keys {
std::string Registration(std::string_view relayId) { return "relay:reg:" + std::string(relayId); }
std::string Allocation(std::string_view id) { return "relay:alloc:" + std::string(id); }
std::string Code(std::string_view code) { return "relay:code:" + std::string(code); }
std::string Owned(std::string_view relayId) { return "relay:owned:" + std::string(relayId); }
}  // namespace relay_keys

Json AllocationRecord::ToJson() const {
  return {{"id", id},        {"relay", relayId},         {"owner", owner},          {"key", key},
          {"host", isHost},  {"partner", partner},       {"joinCode", joinCode},    {"created", createdMs},
          {"bound", bound}};
}

// Gives nullopt unless each field is present with the right type, so callers never see a
// half-filled record.
std::optional<AllocationRecord> AllocationRecord::FromJson(const std::string& text) {
  const Json j = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!j.is_object()) return std::nullopt;
  auto str = [&](const char* k) -> const std::string* {
    auto it = j.find(k);
    // Points into j, so the strings are copied into the record before j goes out of scope.
    return it != j.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
  };
  auto flag = [&](const char* k) -> std::optional<bool> {
    auto it = j.find(k);
    if (it == j.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
  };
  auto created = j.find("created");
  const auto host = flag("host");
  const auto bound = flag("bound");
  if (!str("id") || !str("relay") || !str("owner") || !str("key") || !str("partner") || !str("joinCode") || !host ||
      !bound || created == j.end() || !created->is_number_integer())
    return std::nullopt;
  return AllocationRecord{*str("id"),      *str("relay"),  *str("owner"), *str("key"), *host,
                          *str("partner"), *str("joinCode"), created->get<std::int64_t>(), *bound};
}

void DeleteAllocation(Store& store, const AllocationRecord& record) {
  store.Delete(relay_keys::Allocation(record.id));
  if (!record.joinCode.empty()) store.Delete(relay_keys::Code(record.joinCode));
  store.SetRemove(relay_keys::Owned(record.relayId), record.id);
}

// What the relay keeps in memory for one allocation. The address stays empty until a datagram from
// the peer has been opened with the key, and nothing can be sent to the leg before that.
struct RelayServer::Leg {
  AllocationRecord record;
  net::AllocationId id{};
  net::SealKey key{};
  net::ReplayWindow window;
  std::uint64_t sent = 0;  // relay-to-peer counter
  std::optional<net::UdpAddress> address;
  std::int64_t lastSeenMs = 0;
};

RelayServer::RelayServer(Store& store, const Clock& clock, RelayOptions options)
    : store_(store), clock_(clock), options_(std::move(options)) {
  // Without a configured id the relay names itself with 16 hex digits made from 8 bytes. FindLeg
  // accepts only records carrying the current id, so allocations made under another name are not
  // taken up.
  if (options_.relayId.empty()) {
    std::uint8_t raw[8];
    RAND_bytes(raw, sizeof raw);
    static constexpr char kHex[] = "0123456789abcdef";
    for (auto b : raw) {
      options_.relayId += kHex[b >> 4];
      options_.relayId += kHex[b & 15];
    }
  }
}

RelayServer::~RelayServer() { Stop(); }

bool RelayServer::Start(std::string* error) {
  auto at = net::ResolveUdp(options_.host, static_cast<std::uint16_t>(options_.port));
  if (!at) {
    if (error) *error = "relay address does not resolve: " + options_.host;
    return false;
  }
  if (!socket_.Bind(*at, error)) return false;
  // Read back after the bind, since Register publishes this port and the system picks it when the
  // configured one is 0.
  address_ = socket_.LocalAddress();
  Register();
  lastSweepMs_ = clock_.NowMs();
  return true;
}

void RelayServer::Register() {
  const std::string key = relay_keys::Registration(options_.relayId);
  const std::string value =
      Json{{"host", options_.host}, {"port", address_.port}, {"seenMs", clock_.NowMs()}}.dump();
  // This relay is the only writer of its registration: a conflict means a stale version, read it again.
  for (int tries = 0; tries < 3; ++tries) {
    if (auto v = store_.CompareAndSet(key, value, registrationVersion_)) {
      registrationVersion_ = *v;
      break;
    }
    auto current = store_.Get(key);
    // If the registration is gone, version 0 lets the next try create it.
    registrationVersion_ = current ? current->version : 0;
  }
  store_.SetAdd(relay_keys::kRelays, options_.relayId);
}

// Looks in memory, then among the ids lately refused, then in the store. The leg is owned by legs_
// through a unique_ptr, so the pointer survives further insertions but not Expire for that id.
RelayServer::Leg* RelayServer::FindLeg(const net::AllocationId& id) {
  if (auto it = legs_.find(id); it != legs_.end()) return it->second.get();
  const std::int64_t now = clock_.NowMs();
  if (auto it = unknownUntil_.find(id); it != unknownUntil_.end()) {
    if (now < it->second) return nullptr;
    unknownUntil_.erase(it);
  }
  const std::string hex = net::EncodeAllocationId(id);
  auto stored = store_.Get(relay_keys::Allocation(hex));
  auto record = stored ? AllocationRecord::FromJson(stored->value) : std::nullopt;
  auto key = record ? net::DecodeSealKey(record->key) : std::nullopt;
  if (!record || !key || record->relayId != options_.relayId || record->ExpiredAt(now)) {
    // Foreign ids are not looked up again for a second: a flood costs the store little.
    if (unknownUntil_.size() > 4096) unknownUntil_.clear();
    // An id refused at 20000 is refused until 21000, even if its allocation is created in between.
    unknownUntil_[id] = now + 1000;
    return nullptr;
  }
  auto leg = std::make_unique<Leg>();
  leg->record = *record;
  leg->id = id;
  leg->key = *key;
  leg->lastSeenMs = now;
  Leg* raw = leg.get();
  legs_[id] = std::move(leg);
  return raw;
}

void RelayServer::Handle(const net::UdpDatagram& d) {
  auto header = net::PeekHeader(d.bytes);
  Leg* leg = header ? FindLeg(header->allocationId) : nullptr;
  // Check comes before the costlier Open, but the header is still unproven here, so the window is
  // not changed yet.
  if (!leg || !leg->window.Check(header->counter)) {
    ++dropped_;
    return;
  }
  auto opened = net::Open(leg->key, net::Direction::kPeerToRelay, d.bytes);
  if (!opened) {
    ++dropped_;
    return;
  }
  // Only a datagram that opened may use up its counter; otherwise a forged one could make the
  // window reject genuine traffic.
  leg->window.Take(header->counter);
  // Replies follow the latest genuine datagram, so a peer whose address changes keeps its leg.
  leg->address = d.from;
  leg->lastSeenMs = clock_.NowMs();
  if (!leg->record.bound) {
    // Once, so that the control plane knows the leg is in use (it no longer expires unbound).
    auto stored = store_.Get(relay_keys::Allocation(leg->record.id));
    if (auto r = stored ? AllocationRecord::FromJson(stored->value) : std::nullopt) {
      r->bound = true;
      // Writes the record as just read, not the leg's older copy, and only at that version, so a
      // partner or join code stored meanwhile is not overwritten.
      store_.CompareAndSet(relay_keys::Allocation(r->id), r->ToJson().dump(), stored->version);
      leg->record.partner = r->partner;
      leg->record.joinCode = r->joinCode;
    }
    leg->record.bound = true;
  }
  auto sendTo = [&](Leg& to, net::DatagramKind kind, std::span<const std::uint8_t> payload) {
    // The counter rises before each seal: the first datagram carries 1, and no number repeats
    // during the life of this Leg.
    auto sealed = net::Seal(to.key, net::Direction::kRelayToPeer, {kind, to.id, ++to.sent}, payload);
    if (!sealed.empty() && to.address) socket_.SendTo(sealed, *to.address);
  };
  switch (opened->header.kind) {
    case net::DatagramKind::kBind: sendTo(*leg, net::DatagramKind::kBind, {}); break;
    case net::DatagramKind::kKeepAlive: break;
    // This destroys the leg, so nothing after it may use the pointer.
    case net::DatagramKind::kClose: Expire(leg->record.id); break;
    case net::DatagramKind::kData: {
      if (leg->record.partner.empty()) {
        // A host leg learns its partner when someone joins: read it again.
        auto stored = store_.Get(relay_keys::Allocation(leg->record.id));
        if (auto r = stored ? AllocationRecord::FromJson(stored->value) : std::nullopt) leg->record.partner = r->partner;
      }
      auto partnerId = net::DecodeAllocationId(leg->record.partner);
      Leg* other = partnerId ? FindLeg(*partnerId) : nullptr;
      // A partner that has not yet been heard from has no address; the data is dropped, not
      // queued.
      if (!other || !other->address) {
        ++dropped_;
        break;
      }
      sendTo(*other, net::DatagramKind::kData, opened->payload);
      ++forwarded_;
      break;
    }
  }
}

void RelayServer::Expire(const std::string& idHex) {
  auto id = net::DecodeAllocationId(idHex);
  if (!id) return;
  auto stored = store_.Get(relay_keys::Allocation(idHex));
  if (auto r = stored ? AllocationRecord::FromJson(stored->value) : std::nullopt) DeleteAllocation(store_, *r);
  // Done even when the record is missing or unreadable, so that Sweep does not meet the id again.
  store_.SetRemove(relay_keys::Owned(options_.relayId), idHex);
  // Comes last because idHex may refer to the string inside this very leg, as it does when Handle
  // closes one.
  legs_.erase(*id);
}

void RelayServer::Sweep() {
  const std::int64_t now = clock_.NowMs();
  lastSweepMs_ = now;
  // Ids are collected first, because Expire erases from legs_ and would upset the loop over it.
  std::vector<std::string> due;
  for (auto& [id, leg] : legs_) {
    // A bound leg is judged by its silence, an unbound one by its age since creation.
    const bool expired = leg->record.bound ? now - leg->lastSeenMs >= kIdleLifeMs
                                           : now - leg->record.createdMs >= kUnboundLifeMs;
    if (expired) due.push_back(leg->record.id);
  }
  // Legs made for this relay that never sent anything are only in the store.
  for (const std::string& hex : store_.SetMembers(relay_keys::Owned(options_.relayId))) {
    auto id = net::DecodeAllocationId(hex);
    // Already judged above by lastSeenMs, which the stored record does not have.
    if (id && legs_.contains(*id)) continue;
    auto stored = store_.Get(relay_keys::Allocation(hex));
    auto r = stored ? AllocationRecord::FromJson(stored->value) : std::nullopt;
    if (!id || !r) {
      if (r) DeleteAllocation(store_, *r);
      store_.SetRemove(relay_keys::Owned(options_.relayId), hex);
    } else if (r->ExpiredAt(now)) {
      due.push_back(hex);
    } else if (r->bound) {
      // Bound before this relay (of the same id) started again: its idle time counts from now.
      if (Leg* leg = FindLeg(*id)) leg->lastSeenMs = now;
    }
  }
  for (auto& hex : due) Expire(hex);
  // Renews seenMs with each sweep, and puts the registration back if the store lost it.
  Register();
}

void RelayServer::Pump() {
  // A bounded batch, so that a flood does not starve the sweep.
  for (int i = 0; i < 4096; ++i) {
    auto d = socket_.Receive();
    if (!d) break;
    Handle(*d);
  }
  // Outside the loop, so the sweep also runs when no datagrams arrive.
  if (clock_.NowMs() - lastSweepMs_ >= 1000) Sweep();
}

void RelayServer::RunInThread() {
  if (thread_.joinable() || !socket_.IsOpen()) return;
  // Reset before the thread starts, or a relay stopped earlier would leave its loop at once.
  stop_ = false;
  thread_ = std::thread([this] {
    while (!stop_) {
      socket_.Wait(50);
      Pump();
    }
  });
}

void RelayServer::Stop() {
  stop_ = true;
  // The thread uses this object, so it must have ended before the destructor, which calls Stop,
  // lets the members go.
  if (thread_.joinable()) thread_.join();
}

}  // namespace online
