// Sealed relay datagrams: the bytes on the wire, what refuses to open, and the
// replay window.
#include "net/seal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using net::DatagramKind;
using net::Direction;

net::SealKey TestKey() {
  net::SealKey k;
  for (int i = 0; i < 32; ++i) k[i] = static_cast<std::uint8_t>(i);
  return k;
}
net::AllocationId TestAllocation() {
  net::AllocationId a;
  for (int i = 0; i < 16; ++i) a[i] = static_cast<std::uint8_t>(0xa0 + i);
  return a;
}
std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }
std::string Hex(std::span<const std::uint8_t> b) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string s;
  for (auto c : b) (s += kHex[c >> 4]) += kHex[c & 15];
  return s;
}

// Key 00..1f, allocation a0..af: the body (ciphertext and tag) of each case, as
// an independent ChaCha20-Poly1305 (RFC 8439) gives it for the header as
// additional data and the nonce direction || counter.
TEST(SealTest, KnownKeyCounterAndPayloadGiveFixedBytes) {
  struct Case {
    Direction direction;
    DatagramKind kind;
    std::uint64_t counter;
    std::string payload;
    std::string body;
  };
  const Case cases[] = {
      {Direction::kPeerToRelay, DatagramKind::kData, 1, "hello", "f7329f33da42edf740b4c1431f57f5fdbcf1bb63b2"},
      {Direction::kRelayToPeer, DatagramKind::kData, 1, "hello", "d1426fda22ee981694a85a3f57afb7c1c9d961ebd1"},
      {Direction::kPeerToRelay, DatagramKind::kBind, 7, "", "17f1183bde659bf457b98a21b4327f1c"},
      {Direction::kPeerToRelay, DatagramKind::kData, 0x0102030405060708, "hello",
       "982cc188c4aebf165bcdc1bde8b6bc9ee6e7fa6b59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const auto sealed = net::Seal(TestKey(), c.direction, {c.kind, TestAllocation(), c.counter}, Bytes(c.payload));
    ASSERT_EQ(sealed.size(), net::kSealOverhead + c.payload.size());
    // Header: "VR", version 1, kind, allocation id, counter little-endian.
    EXPECT_EQ(Hex(std::span(sealed).first(4)), "5652010" + std::to_string(static_cast<int>(c.kind)));
    EXPECT_EQ(Hex(std::span(sealed).subspan(4, 16)), "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");
    EXPECT_EQ(sealed[20], static_cast<std::uint8_t>(c.counter));
    EXPECT_EQ(sealed[27], static_cast<std::uint8_t>(c.counter >> 56));
    EXPECT_EQ(Hex(std::span(sealed).subspan(28)), c.body);

    auto opened = net::Open(TestKey(), c.direction, sealed);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->payload, Bytes(c.payload));
    EXPECT_EQ(opened->header.counter, c.counter);
    EXPECT_EQ(opened->header.kind, c.kind);
  }
}

TEST(SealTest, AnyFlippedBitOrWrongKeyDirectionOrLengthRefusesToOpen) {
  const auto sealed = net::Seal(TestKey(), Direction::kPeerToRelay, {DatagramKind::kData, TestAllocation(), 5},
                                Bytes("a datagram of ENet"));
  ASSERT_TRUE(net::Open(TestKey(), Direction::kPeerToRelay, sealed));
  // One bit in every byte in turn: magic, version, kind, id, counter, ciphertext, tag.
  for (std::size_t i = 0; i < sealed.size(); ++i) {
    auto bad = sealed;
    bad[i] ^= 0x10;
    EXPECT_FALSE(net::Open(TestKey(), Direction::kPeerToRelay, bad)) << "byte " << i;
  }
  net::SealKey otherKey = TestKey();
  otherKey[31] ^= 1;
  EXPECT_FALSE(net::Open(otherKey, Direction::kPeerToRelay, sealed));
  EXPECT_FALSE(net::Open(TestKey(), Direction::kRelayToPeer, sealed));  // reflected back at its sender
  for (std::size_t n : {std::size_t{0}, std::size_t{27}, net::kSealOverhead - 1, sealed.size() - 1}) {
    EXPECT_FALSE(net::Open(TestKey(), Direction::kPeerToRelay, std::span(sealed).first(n))) << n << " bytes";
    // Shorter than header and tag is not even a header; one byte short looks like a shorter datagram.
    EXPECT_EQ(net::PeekHeader(std::span(sealed).first(n)).has_value(), n >= net::kSealOverhead) << n << " bytes";
  }
  auto longer = sealed;
  longer.push_back(0);
  EXPECT_FALSE(net::Open(TestKey(), Direction::kPeerToRelay, longer));
  // An unknown kind is not even a header.
  auto kind9 = sealed;
  kind9[3] = 9;
  EXPECT_FALSE(net::PeekHeader(kind9));
  // Too large to seal at all.
  EXPECT_TRUE(net::Seal(TestKey(), Direction::kPeerToRelay, {DatagramKind::kData, TestAllocation(), 6},
                        std::vector<std::uint8_t>(net::kMaxSealedPayload + 1))
                  .empty());
}

TEST(SealTest, ReplayWindowTakesEachCounterOnceInsideTheWindow) {
  struct Step {
    std::uint64_t counter;
    bool taken;
  };
  const Step steps[] = {
      {0, false},     // counters start at 1
      {1, true},   {1, false},     // a repeat
      {3, true},   {2, true},      // late but new, inside the window
      {2, false},  {3, false},
      {2000, true},                // jumps ahead: the window is now 977..2000
      {976, false},                // fell behind the window
      {977, true},  {977, false},  // the oldest inside, once
      {1999, true}, {2000, false},
      {5000, true}, {3977, true}, {3976, false},
  };
  net::ReplayWindow w;
  for (const Step& s : steps) EXPECT_EQ(w.Take(s.counter), s.taken) << "counter " << s.counter;
  EXPECT_EQ(w.highest(), 5000u);
}

TEST(SealTest, ChannelsOfBothSidesTalkAndRefuseRepeatsAndForeignAllocations) {
  net::SealedChannel peer(TestKey(), TestAllocation(), Direction::kPeerToRelay, Direction::kRelayToPeer);
  net::SealedChannel relay(TestKey(), TestAllocation(), Direction::kRelayToPeer, Direction::kPeerToRelay);
  const auto first = peer.Seal(DatagramKind::kData, Bytes("one"));
  const auto second = peer.Seal(DatagramKind::kData, Bytes("two"));
  EXPECT_EQ(peer.sent(), 2u);
  // Out of order is fine; each once.
  auto two = relay.Open(second);
  ASSERT_TRUE(two);
  EXPECT_EQ(two->payload, Bytes("two"));
  auto one = relay.Open(first);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->header.counter, 1u);
  EXPECT_FALSE(relay.Open(first));
  EXPECT_FALSE(relay.Open(second));
  // The answer back opens on the peer's side only.
  const auto back = relay.Seal(DatagramKind::kBind, {});
  EXPECT_FALSE(relay.Open(back));
  EXPECT_TRUE(peer.Open(back));

  // Same key, another allocation id: refused before it is even opened.
  net::AllocationId other = TestAllocation();
  other[0] ^= 1;
  net::SealedChannel stranger(TestKey(), other, Direction::kPeerToRelay, Direction::kRelayToPeer);
  EXPECT_FALSE(relay.Open(stranger.Seal(DatagramKind::kData, Bytes("x"))));
  // A forgery does not use up its counter: the real datagram still opens.
  auto third = peer.Seal(DatagramKind::kData, Bytes("three"));
  auto forged = third;
  forged.back() ^= 1;
  EXPECT_FALSE(relay.Open(forged));
  EXPECT_TRUE(relay.Open(third));
}

}  // namespace
