#pragma once
// The relay: allocations and their legs in the store (the control plane of
// relay.allocate / relay.joinCode / relay.join), and the UDP data plane that
// carries sealed datagrams between the two legs of an allocation.
//
//   online::RelayServer relay(store, clock, {.host = "127.0.0.1", .port = 0});
//   if (!relay.Start(&error)) fail(error);   // binds, registers in the store
//   relay.RunInThread();                      // or relay.Pump() from a test
//   AddRelayOps(service.ops());               // the three control ops
//
// What lives in the store (every instance and relay sharing it sees the same):
//   relay:reg:<relayId>     {"host","port","seenMs"}   a relay's address, refreshed every sweep
//   relay:relays            set of relay ids
//   relay:alloc:<id hex>    AllocationRecord (JSON)    one leg
//   relay:code:<CODE>       the host leg's id hex
//   relay:owned:<relayId>   set of the leg ids that relay serves
//
// Guarantees of the data plane:
//  - A datagram is handled only if it opens under its leg's key in the
//    peer-to-relay direction and is new to the leg's replay window; anything
//    else (forged, replayed, truncated, an unknown or another relay's
//    allocation) is dropped without an answer.
//  - An authentic datagram binds or re-binds its leg to its source address;
//    a bind is answered with a bind; data goes to the other leg, sealed again
//    under that leg's key, once that leg is bound; a close ends the leg.
//  - A leg nobody bound expires kUnboundLifeMs after it was made; a bound one
//    kIdleLifeMs after its last authentic datagram (on the injected clock).
//    An expired leg is gone from the store too: its join code with it.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "net/seal.h"
#include "net/udp_socket.h"
#include "online/clock.h"
#include "online/store.h"

namespace online {

class OpTable;

// The UDP port vellmora-online's relay uses when --relay-port names none.
inline constexpr int kDefaultRelayPort = 47811;
inline constexpr std::int64_t kUnboundLifeMs = 60'000;
inline constexpr std::int64_t kIdleLifeMs = 10'000;
// A relay whose registration is older than this is not handed out.
inline constexpr std::int64_t kRelayRegistrationLifeMs = 30'000;
inline constexpr int kJoinCodeLength = 8;

// One leg of an allocation, as the store keeps it.
struct AllocationRecord {
  std::string id;       // 32 hex characters
  std::string relayId;  // the relay that serves it
  std::string owner;    // the player who made it
  std::string key;      // base64url, 32 bytes
  bool isHost = true;   // made by relay.allocate (false: by relay.join)
  std::string partner;  // the other leg's id ("" until someone joined)
  std::string joinCode; // host legs, once asked for
  std::int64_t createdMs = 0;
  bool bound = false;   // the relay has seen an authentic datagram of it

  nlohmann::json ToJson() const;
  static std::optional<AllocationRecord> FromJson(const std::string& text);
  // Expired by the rules above as far as the store can tell (the relay knows
  // better for bound legs, and removes them).
  bool ExpiredAt(std::int64_t nowMs) const { return !bound && nowMs - createdMs >= kUnboundLifeMs; }
};

namespace relay_keys {
std::string Registration(std::string_view relayId);
inline constexpr std::string_view kRelays = "relay:relays";
std::string Allocation(std::string_view id);
std::string Code(std::string_view code);
std::string Owned(std::string_view relayId);
}  // namespace relay_keys

// Removes a leg from the store: its record, its code (a host leg), its place
// in the relay's set.
void DeleteAllocation(Store& store, const AllocationRecord& record);

struct RelayOptions {
  std::string host = "127.0.0.1";  // bound and handed out
  int port = 0;                    // 0: any free port
  std::string relayId;             // "" : a random one
};

class RelayServer {
 public:
  RelayServer(Store& store, const Clock& clock, RelayOptions options);
  ~RelayServer();  // stops
  RelayServer(const RelayServer&) = delete;
  RelayServer& operator=(const RelayServer&) = delete;

  // Binds the socket and registers in the store. False with the reason in `error`.
  bool Start(std::string* error);
  // Handles every datagram waiting, then sweeps when a second has passed on
  // the clock since the last sweep. For a test that drives the relay itself.
  void Pump();
  // Expires what is due and refreshes the registration, now.
  void Sweep();
  // Serves on a thread of its own until Stop; twice is once.
  void RunInThread();
  void Stop();

  int port() const { return static_cast<int>(address_.port); }
  const std::string& relayId() const { return options_.relayId; }
  // Legs the relay holds in memory (loaded, not yet expired).
  std::size_t LiveLegs() const { return legs_.size(); }
  std::uint64_t forwarded() const { return forwarded_.load(); }
  std::uint64_t dropped() const { return dropped_.load(); }

 private:
  struct Leg;
  void Handle(const net::UdpDatagram& d);
  Leg* FindLeg(const net::AllocationId& id);
  void Expire(const std::string& idHex);
  void Register();

  Store& store_;
  const Clock& clock_;
  RelayOptions options_;
  net::UdpSocket socket_;
  net::UdpAddress address_{};
  std::map<net::AllocationId, std::unique_ptr<Leg>> legs_;
  // Ids the store did not know, not asked again until the given time.
  std::map<net::AllocationId, std::int64_t> unknownUntil_;
  std::int64_t lastSweepMs_ = 0;
  std::uint64_t registrationVersion_ = 0;
  std::atomic<std::uint64_t> forwarded_{0};
  std::atomic<std::uint64_t> dropped_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// relay.allocate, relay.joinCode and relay.join (net/PROTOCOL.md).
void AddRelayOps(OpTable& ops);

}  // namespace online
