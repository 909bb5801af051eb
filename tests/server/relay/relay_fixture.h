#pragma once
// A service with the relay's control ops and a relay on a loopback UDP port,
// both on one fake clock, and peers that speak sealed datagrams to it.
#include <gtest/gtest.h>

#include <string>

#include "net/relay_allocation.h"
#include "net/seal.h"
#include "net/udp_socket.h"
#include "online/memory_store.h"
#include "online/relay.h"
#include "online/service.h"

namespace relay_test {

using online::Json;

inline online::ServiceConfig Config() {
  online::ServiceConfig config;
  config.key = "the relay test key, sixteen bytes or more";
  return config;
}

// One leg as a peer holds it: its socket and its sealed channel.
struct Peer {
  net::UdpSocket socket;
  net::RelayAllocation allocation;
  net::SealedChannel channel;
  net::UdpAddress relay;

  Peer(const net::RelayAllocation& a, net::UdpAddress relayAt)
      : allocation(a),
        channel(*net::DecodeSealKey(a.key), *net::DecodeAllocationId(a.allocationId), net::Direction::kPeerToRelay,
                net::Direction::kRelayToPeer),
        relay(relayAt) {
    EXPECT_TRUE(socket.Bind({0x7f000001u, 0}));
  }
  std::vector<std::uint8_t> Send(net::DatagramKind kind, std::string_view payload = {}) {
    auto sealed = channel.Seal(kind, std::vector<std::uint8_t>(payload.begin(), payload.end()));
    socket.SendTo(sealed, relay);
    return sealed;
  }
  void SendRaw(std::span<const std::uint8_t> bytes) { socket.SendTo(bytes, relay); }
};

struct RelayFixture : ::testing::Test {
  online::FakeClock clock;
  online::MemoryStore store{clock};
  online::Service service{store, clock, Config()};
  online::RelayServer relay{store, clock, {.host = "127.0.0.1", .port = 0, .relayId = "relay-1"}};

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(relay.Start(&error)) << error;
  }

  net::UdpAddress RelayAddress() const { return {0x7f000001u, static_cast<std::uint16_t>(relay.port())}; }

  std::string SignIn(char letter) {
    const Json r = service.Call("auth.signIn", "",
                                {{"installSecret", std::string(43, letter)}, {"profileName", std::string(1, letter)}});
    EXPECT_TRUE(r["ok"].get<bool>()) << r.dump();
    return r["result"]["token"];
  }
  // The envelope of one op.
  Json Call(const std::string& token, const std::string& op, const Json& args) {
    return service.Call(op, token, args);
  }
  net::RelayAllocation Allocate(const std::string& token) {
    const Json r = Call(token, "relay.allocate", {{"maxConnections", 1}});
    EXPECT_TRUE(r["ok"].get<bool>()) << r.dump();
    return net::RelayAllocation::FromJson(r["result"]).value_or(net::RelayAllocation{});
  }
  std::string JoinCode(const std::string& token, const net::RelayAllocation& a) {
    const Json r = Call(token, "relay.joinCode", {{"allocationId", a.allocationId}});
    EXPECT_TRUE(r["ok"].get<bool>()) << r.dump();
    return r["result"].value("joinCode", "");
  }
  net::RelayAllocation Join(const std::string& token, const std::string& code) {
    const Json r = Call(token, "relay.join", {{"joinCode", code}});
    EXPECT_TRUE(r["ok"].get<bool>()) << r.dump();
    return net::RelayAllocation::FromJson(r["result"]).value_or(net::RelayAllocation{});
  }

  // Pumps the relay until `peer` has an opened datagram or a bounded number of
  // rounds passed (each waits briefly on the peer's socket, never a fixed sleep).
  std::optional<net::OpenedDatagram> Receive(Peer& peer, int rounds = 200) {
    for (int i = 0; i < rounds; ++i) {
      relay.Pump();
      while (auto d = peer.socket.Receive())
        if (auto opened = peer.channel.Open(d->bytes)) return opened;
      peer.socket.Wait(5);
    }
    return std::nullopt;
  }
  // Pumps the relay until it has taken what waits, and proves `peer` got nothing.
  void ExpectNothing(Peer& peer) {
    for (int i = 0; i < 20; ++i) {
      relay.Pump();
      peer.socket.Wait(2);
    }
    while (auto d = peer.socket.Receive()) ADD_FAILURE() << "got a datagram of " << d->bytes.size() << " bytes";
  }
  // Both legs bound: the host's allocation and the joined one.
  std::pair<Peer, Peer> BoundPair(const std::string& hostToken, const std::string& clientToken) {
    const auto hostAllocation = Allocate(hostToken);
    const auto clientAllocation = Join(clientToken, JoinCode(hostToken, hostAllocation));
    Peer host(hostAllocation, RelayAddress());
    Peer client(clientAllocation, RelayAddress());
    host.Send(net::DatagramKind::kBind);
    auto hostBound = Receive(host);
    EXPECT_TRUE(hostBound && hostBound->header.kind == net::DatagramKind::kBind);
    client.Send(net::DatagramKind::kBind);
    auto clientBound = Receive(client);
    EXPECT_TRUE(clientBound && clientBound->header.kind == net::DatagramKind::kBind);
    return {std::move(host), std::move(client)};
  }
};

inline std::string Text(const std::vector<std::uint8_t>& b) { return {b.begin(), b.end()}; }

}  // namespace relay_test
