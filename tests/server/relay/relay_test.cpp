// The relay: sealed datagrams carried between the two legs of an allocation,
// what it drops, the control ops' rules, and expiry on the fake clock.
#include <gtest/gtest.h>

#include "relay_fixture.h"

namespace {

using net::DatagramKind;
using relay_test::Json;
using relay_test::Peer;
using relay_test::RelayFixture;
using relay_test::Text;

TEST_F(RelayFixture, CarriesSealedDataBothWaysAndDropsForgedReplayedAndForeignDatagrams) {
  const std::string ann = SignIn('A'), bob = SignIn('B');
  auto [host, client] = BoundPair(ann, bob);

  // Each leg's datagram reaches the other opened under the other's key, with its id.
  host.Send(DatagramKind::kData, "from the host");
  auto atClient = Receive(client);
  ASSERT_TRUE(atClient);
  EXPECT_EQ(atClient->header.kind, DatagramKind::kData);
  EXPECT_EQ(atClient->header.allocationId, *net::DecodeAllocationId(client.allocation.allocationId));
  EXPECT_EQ(Text(atClient->payload), "from the host");
  const auto sentByClient = client.Send(DatagramKind::kData, "from the client");
  auto atHost = Receive(host);
  ASSERT_TRUE(atHost);
  EXPECT_EQ(Text(atHost->payload), "from the client");
  EXPECT_EQ(relay.forwarded(), 2u);

  // Forged (a flipped tag bit), replayed, and sealed for an allocation nobody made:
  // each is dropped, and nothing reaches the other leg.
  const std::uint64_t droppedBefore = relay.dropped();
  auto forged = host.channel.Seal(DatagramKind::kData, std::vector<std::uint8_t>{'x'});
  forged.back() ^= 1;
  host.SendRaw(forged);
  client.SendRaw(sentByClient);  // the very datagram again
  net::RelayAllocation stranger = client.allocation;
  stranger.allocationId = std::string(32, 'f');
  Peer foreign(stranger, RelayAddress());
  foreign.Send(DatagramKind::kData, "let me in");
  foreign.Send(DatagramKind::kBind);
  ExpectNothing(client);
  ExpectNothing(host);
  ExpectNothing(foreign);  // not even a bind answer
  EXPECT_EQ(relay.dropped(), droppedBefore + 4);
  EXPECT_EQ(relay.forwarded(), 2u);

  // The legs still talk afterwards: the drops cost them nothing.
  host.Send(DatagramKind::kData, "still here");
  auto again = Receive(client);
  ASSERT_TRUE(again);
  EXPECT_EQ(Text(again->payload), "still here");
  EXPECT_EQ(relay.forwarded(), 3u);
}

TEST_F(RelayFixture, DataWaitsForTheOtherLegToBindAndALegMayRebindFromANewAddress) {
  const std::string ann = SignIn('A'), bob = SignIn('B');
  const auto hostAllocation = Allocate(ann);
  const auto clientAllocation = Join(bob, JoinCode(ann, hostAllocation));
  Peer host(hostAllocation, RelayAddress());
  Peer client(clientAllocation, RelayAddress());
  host.Send(DatagramKind::kBind);
  ASSERT_TRUE(Receive(host));
  host.Send(DatagramKind::kData, "too early");
  ExpectNothing(client);
  EXPECT_EQ(relay.forwarded(), 0u);

  client.Send(DatagramKind::kBind);
  ASSERT_TRUE(Receive(client));
  // The client moves to another socket: its next authentic datagram re-binds it.
  Peer moved(clientAllocation, RelayAddress());
  moved.channel = client.channel;  // same counters: the relay has seen 1 already
  moved.Send(DatagramKind::kBind);
  ASSERT_TRUE(Receive(moved));
  host.Send(DatagramKind::kData, "to the new address");
  auto d = Receive(moved);
  ASSERT_TRUE(d);
  EXPECT_EQ(Text(d->payload), "to the new address");
  ExpectNothing(client);
}

TEST_F(RelayFixture, AllocationRules) {
  const std::string ann = SignIn('A'), bob = SignIn('B'), cyd = SignIn('C');
  const auto a = Allocate(ann);
  EXPECT_EQ(a.host, "127.0.0.1");
  EXPECT_EQ(a.port, relay.port());
  const std::string code = JoinCode(ann, a);
  ASSERT_EQ(code.size(), 8u);
  EXPECT_EQ(JoinCode(ann, a), code) << "one code per allocation";

  struct Case {
    const char* label;
    std::string token;
    std::string op;
    Json args;
    int reason;
  };
  const Case refused[] = {
      {"join code of another's allocation", bob, "relay.joinCode", {{"allocationId", a.allocationId}}, 16002},
      {"join code of an unknown allocation", ann, "relay.joinCode", {{"allocationId", std::string(32, '0')}}, 16101},
      {"allocation id not hex", ann, "relay.joinCode", {{"allocationId", std::string(32, 'z')}}, 16000},
      {"unknown code", bob, "relay.join", {{"joinCode", "ZZZZZZZZ"}}, 16101},
      {"code of the wrong length", bob, "relay.join", {{"joinCode", "ABC"}}, 16101},
      {"code not text", bob, "relay.join", {{"joinCode", 12345678}}, 16000},
      {"more than one peer", ann, "relay.allocate", {{"maxConnections", 2}}, 16000},
      {"unknown argument", ann, "relay.allocate", {{"region", "eu"}}, 16000},
      {"no token", "", "relay.allocate", {{"maxConnections", 1}}, 16010},
  };
  const std::size_t keys = store.KeyCount();
  for (const Case& c : refused) {
    const Json r = Call(c.token, c.op, c.args);
    EXPECT_FALSE(r["ok"].get<bool>()) << c.label;
    EXPECT_EQ(r["error"]["reason"], c.reason) << c.label << ": " << r.dump();
    EXPECT_EQ(store.KeyCount(), keys) << c.label << " changed the store";
  }

  // The code is matched trimmed and in any case; the first join takes the one place.
  std::string typed = "  " + code + "\n";
  for (char& ch : typed) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  const auto joined = Join(bob, typed);
  EXPECT_NE(joined.allocationId, a.allocationId);
  EXPECT_NE(joined.key, a.key) << "each leg has its own key";
  EXPECT_EQ(joined.port, a.port);
  const Json second = Call(cyd, "relay.join", {{"joinCode", code}});
  EXPECT_EQ(second["error"]["reason"], 16102) << second.dump();
  const Json joinedCode = Call(bob, "relay.joinCode", {{"allocationId", joined.allocationId}});
  EXPECT_EQ(joinedCode["error"]["reason"], 16002) << "a joined leg has no code of its own";
}

TEST_F(RelayFixture, NoRelayRegisteredMeansNoAllocation) {
  online::FakeClock otherClock;
  online::MemoryStore empty{otherClock};
  online::Service alone{empty, otherClock, relay_test::Config()};
  const Json in = alone.Call("auth.signIn", "", {{"installSecret", std::string(43, 'A')}, {"profileName", "A"}});
  const Json r = alone.Call("relay.allocate", in["result"]["token"].get<std::string>(), {{"maxConnections", 1}});
  EXPECT_EQ(r["error"]["reason"], 16103) << r.dump();
  // A relay that stopped refreshing its registration is not handed out either.
  clock.Advance(online::kRelayRegistrationLifeMs + 1);
  const Json stale = Call(SignIn('B'), "relay.allocate", {{"maxConnections", 1}});
  EXPECT_EQ(stale["error"]["reason"], 16103) << stale.dump();
  relay.Sweep();  // the relay is alive after all: it registers again
  EXPECT_TRUE(Call(SignIn('B'), "relay.allocate", {{"maxConnections", 1}})["ok"].get<bool>());
}

TEST_F(RelayFixture, AnUnboundAllocationExpiresAfterAMinuteAndItsCodeWithIt) {
  const std::string ann = SignIn('A'), bob = SignIn('B');
  const auto a = Allocate(ann);
  const std::string code = JoinCode(ann, a);
  clock.Advance(online::kUnboundLifeMs - 1000);
  relay.Sweep();
  const auto late = Allocate(ann);  // made later: lives longer
  const std::string lateCode = JoinCode(ann, late);
  const auto joined = Join(bob, code);  // 59 s: still there
  EXPECT_FALSE(joined.allocationId.empty());
  clock.Advance(1000);
  relay.Sweep();
  // The host's leg, never bound, expires 60 s after it was made; the one joined a second ago lives on.
  EXPECT_EQ(Call(bob, "relay.joinCode", {{"allocationId", a.allocationId}})["error"]["reason"], 16101);
  EXPECT_EQ(store.Get(online::relay_keys::Code(code)), std::nullopt);
  EXPECT_EQ(store.Get(online::relay_keys::Allocation(a.allocationId)), std::nullopt);
  EXPECT_TRUE(store.Get(online::relay_keys::Allocation(late.allocationId)));
  EXPECT_EQ(JoinCode(ann, late), lateCode);
  clock.Advance(online::kUnboundLifeMs);
  // Even a join that comes before the relay's sweep finds it expired.
  EXPECT_EQ(Call(bob, "relay.join", {{"joinCode", lateCode}})["error"]["reason"], 16101);
}

TEST_F(RelayFixture, ABoundLegLivesOnItsDatagramsAndExpiresTenSecondsAfterTheLast) {
  const std::string ann = SignIn('A'), bob = SignIn('B');
  auto [host, client] = BoundPair(ann, bob);
  ASSERT_EQ(relay.LiveLegs(), 2u);
  // Two minutes of keep-alives every 9 s on the host; the client falls silent.
  for (int i = 0; i < 14; ++i) {
    clock.Advance(9'000);
    host.Send(DatagramKind::kKeepAlive);
    for (int k = 0; k < 20 && relay.LiveLegs() > 0; ++k) {
      relay.Pump();
      host.socket.Wait(1);
    }
    relay.Sweep();
    if (i == 0) {
      EXPECT_EQ(relay.LiveLegs(), 2u) << "9 s of silence is not yet 10";
    }
  }
  EXPECT_EQ(relay.LiveLegs(), 1u) << "the silent client's leg is gone, the host's lives";
  EXPECT_EQ(store.Get(online::relay_keys::Allocation(client.allocation.allocationId)), std::nullopt);
  client.Send(DatagramKind::kBind);
  ExpectNothing(client);
  // The host stops too: 10 s later its leg is gone.
  clock.Advance(online::kIdleLifeMs);
  relay.Sweep();
  EXPECT_EQ(relay.LiveLegs(), 0u);
  host.Send(DatagramKind::kBind);
  ExpectNothing(host);
}

TEST_F(RelayFixture, ACloseEndsTheLegAtOnce) {
  const std::string ann = SignIn('A'), bob = SignIn('B');
  auto [host, client] = BoundPair(ann, bob);
  client.Send(DatagramKind::kClose);
  for (int i = 0; i < 200 && relay.LiveLegs() != 1; ++i) {
    relay.Pump();
    client.socket.Wait(1);
  }
  EXPECT_EQ(relay.LiveLegs(), 1u);
  EXPECT_EQ(store.Get(online::relay_keys::Allocation(client.allocation.allocationId)), std::nullopt);
  host.Send(DatagramKind::kData, "anyone?");
  ExpectNothing(client);
}

}  // namespace
