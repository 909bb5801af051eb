#pragma once
// Sealed relay datagrams: the one format every datagram between a peer and the
// relay has (net/PROTOCOL.md, "Data plane").
//
//   off size field
//     0    2 magic "VR"
//     2    1 version 1
//     3    1 kind (DatagramKind)
//     4   16 allocation id of the sender's leg
//    20    8 counter, u64 little-endian, per direction
//    28    n ChaCha20-Poly1305 ciphertext of the payload
//  28+n   16 tag
//
// The nonce is the 4-byte direction (little-endian) and the 8-byte counter;
// the 28-byte header is the additional data, so a changed bit anywhere in
// header, ciphertext or tag makes the datagram refuse to open.
//
//   net::SealedChannel toRelay(key, id, net::Direction::kPeerToRelay, net::Direction::kRelayToPeer);
//   socket.send(toRelay.Seal(net::DatagramKind::kData, payload));
//   if (auto d = toRelay.Open(received)) use(d->payload);   // forged, replayed, foreign: nullopt
//
// Safe on untrusted input: lengths are checked before anything is read, and
// nothing throws.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "net/relay_allocation.h"

namespace net {

enum class DatagramKind : std::uint8_t { kBind = 1, kData = 2, kKeepAlive = 3, kClose = 4 };
enum class Direction : std::uint32_t { kPeerToRelay = 0, kRelayToPeer = 1 };

inline constexpr std::size_t kSealHeaderSize = 28;
inline constexpr std::size_t kSealTagSize = 16;
inline constexpr std::size_t kSealOverhead = kSealHeaderSize + kSealTagSize;
// Largest payload sealed or opened: ENet's datagrams stay well below it.
inline constexpr std::size_t kMaxSealedPayload = 4096;
inline constexpr std::uint64_t kReplayWindow = 1024;

struct SealedHeader {
  DatagramKind kind{};
  AllocationId allocationId{};
  std::uint64_t counter = 0;
};

struct OpenedDatagram {
  SealedHeader header;
  std::vector<std::uint8_t> payload;
};

// The header of a datagram that has the right size, magic, version and a known
// kind; nullopt otherwise. Says nothing of authenticity: the relay reads the
// allocation id here to find the key, then opens.
std::optional<SealedHeader> PeekHeader(std::span<const std::uint8_t> datagram);

// One sealed datagram. Empty when the payload is over kMaxSealedPayload.
std::vector<std::uint8_t> Seal(const SealKey& key, Direction direction, const SealedHeader& header,
                               std::span<const std::uint8_t> payload);
// The header and payload of a datagram that opens under `key` in `direction`;
// nullopt for anything else. No replay check (see ReplayWindow).
std::optional<OpenedDatagram> Open(const SealKey& key, Direction direction, std::span<const std::uint8_t> datagram);

// The counters seen in one direction: the highest, and which of the 1024 below
// it have come. A counter is taken once, and only if it is above the highest or
// inside the window and not yet seen.
class ReplayWindow {
 public:
  // Whether `counter` would be taken; changes nothing.
  bool Check(std::uint64_t counter) const;
  // Takes `counter` (call after the datagram opened): false when Check refuses it.
  bool Take(std::uint64_t counter);
  std::uint64_t highest() const { return highest_; }

 private:
  std::uint64_t highest_ = 0;  // 0: nothing seen (counters start at 1)
  std::uint64_t seen_[kReplayWindow / 64] = {};  // bit (c % 1024): counter c seen
};

// Both directions of one leg as one side sees them: seals what it sends with
// its own counter, opens what it receives and refuses repeats.
class SealedChannel {
 public:
  SealedChannel(const SealKey& key, const AllocationId& allocationId, Direction send, Direction receive);
  // Seals under the next counter (the first is 1).
  std::vector<std::uint8_t> Seal(DatagramKind kind, std::span<const std::uint8_t> payload);
  // Opens a datagram of this leg: nullopt when it does not open, names another
  // allocation, or repeats or falls behind the window.
  std::optional<OpenedDatagram> Open(std::span<const std::uint8_t> datagram);
  const AllocationId& allocationId() const { return allocationId_; }
  std::uint64_t sent() const { return counter_; }

 private:
  SealKey key_;
  AllocationId allocationId_;
  Direction send_;
  Direction receive_;
  std::uint64_t counter_ = 0;
  ReplayWindow window_;
};

}  // namespace net
