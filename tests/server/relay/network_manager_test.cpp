// Two networking layers, host and client, connected through a real relay on
// loopback: the connected-client count, messages both ways, the same-templates
// check, and each side seeing the other go. Waits are bounded poll loops.
#include "net/network_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "online/memory_store.h"
#include "online/relay.h"
#include "online/service.h"

namespace {

using online::Json;

// One test thread drives both managers through PumpUntil while the relay runs on a thread of its
// own. The callbacks fill the four vectors without a lock, so they must run on the test's thread.
// Declaration order matters: store takes the clock, and service and relay take both, so each has
// to be constructed before whatever refers to it. Sharing one store is what lets the relay know
// the allocations that the service hands out.
struct NetworkFixture : ::testing::Test {
  online::RealClock clock;
  online::MemoryStore store{clock};
  online::Service service{store, clock, [] {
                            online::ServiceConfig c;
                            c.key = "the network test key, sixteen bytes";
                            return c;
                          }()};
  // Port 0 lets the system pick a free port, so runs side by side do not collide; the managers
  // learn the real one from the allocation.
  online::RelayServer relay{store, clock, {.host = "127.0.0.1", .port = 0, .relayId = ""}};
  net::NetworkManager host, client;
  std::vector<net::ClientId> hostConnected, hostDisconnected, clientConnected, clientDisconnected;

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(relay.Start(&error)) << error;
    relay.RunInThread();
    // Registered once per test, so these handlers stay in place when a test starts the managers
    // several times, and the vectors keep growing until they are cleared.
    host.OnClientConnected.push_back([this](net::ClientId id) { hostConnected.push_back(id); });
    host.OnClientDisconnected.push_back([this](net::ClientId id) { hostDisconnected.push_back(id); });
    client.OnClientConnected.push_back([this](net::ClientId id) { clientConnected.push_back(id); });
    client.OnClientDisconnected.push_back([this](net::ClientId id) { clientDisconnected.push_back(id); });
  }
  // The managers close while the relay is still running. Some tests have already shut one down by
  // now, so a second Shutdown must be harmless.
  void TearDown() override {
    host.Shutdown();
    client.Shutdown();
    relay.Stop();
  }

  // The secret is the letter repeated 43 times, so a different letter signs in as a different
  // player, and the same letter presents the same secret again.
  std::string SignIn(char letter) {
    const Json r = service.Call("auth.signIn", "", {{"installSecret", std::string(43, letter)}, {"profileName", "P"}});
    return r["result"]["token"];
  }
  // The failed checks here are not fatal, because a function that returns a value cannot use
  // ASSERT. The empty fallbacks let it run on to the end without reading an empty optional.
  net::RelayServerData Data(const Json& envelope) {
    EXPECT_TRUE(envelope["ok"].get<bool>()) << envelope.dump();
    auto a = net::RelayAllocation::FromJson(envelope["result"]);
    EXPECT_TRUE(a);
    std::string error;
    auto d = net::MakeRelayServerData(a.value_or(net::RelayAllocation{}), "dtls", &error);
    EXPECT_TRUE(d) << error;
    return d.value_or(net::RelayServerData{});
  }
  // Gives both managers their legs of one fresh allocation.
  void Allocate() {
    // The order is fixed: the join code needs the id of ann's allocation, and bob's join needs
    // that code. Call this before StartHost and StartClient, which use the data set here.
    const std::string ann = SignIn('A'), bob = SignIn('B');
    const Json a = service.Call("relay.allocate", ann, {{"maxConnections", 1}});
    const Json code = service.Call("relay.joinCode", ann, {{"allocationId", a["result"]["allocationId"]}});
    const Json joined = service.Call("relay.join", bob, {{"joinCode", code["result"]["joinCode"]}});
    host.SetRelayServerData(Data(a));
    client.SetRelayServerData(Data(joined));
  }
  // Pumps both until `done` holds; false after `seconds` of real time.
  bool PumpUntil(const std::function<bool()>& done, double seconds = 10) {
    // The condition is tested only after both sides have been pumped, so even one that already
    // holds costs one round. Steady time keeps the limit clear of changes to the system clock.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      host.Pump();
      client.Pump();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
};

TEST_F(NetworkFixture, HostAndClientConnectThroughTheRelayAndTalkBothWays) {
  Allocate();
  ASSERT_TRUE(host.StartHost());
  EXPECT_TRUE(host.IsHost() && host.IsServer() && host.IsClient() && host.IsListening());
  // The host's own client counts at once: a host alone is a whole session.
  EXPECT_EQ(host.ConnectedClientsCount(), 1u);
  EXPECT_EQ(hostConnected, std::vector<net::ClientId>{net::kServerClientId});
  EXPECT_FALSE(host.StartHost()) << "already running";

  ASSERT_TRUE(client.StartClient());
  EXPECT_TRUE(client.IsClient() && !client.IsHost() && !client.IsServer());
  // The two sides learn of the connection at different moments, so the wait covers both before any
  // id is compared.
  ASSERT_TRUE(PumpUntil([&] { return host.ConnectedClientsCount() == 2 && client.IsConnectedClient(); }));
  ASSERT_EQ(hostConnected.size(), 2u);
  const net::ClientId joined = hostConnected[1];
  EXPECT_NE(joined, net::kServerClientId);
  EXPECT_EQ(client.LocalClientId(), joined);
  EXPECT_EQ(clientConnected, std::vector<net::ClientId>{joined});
  EXPECT_EQ(host.ConnectedClientsIds(), (std::vector<net::ClientId>{net::kServerClientId, joined}));

  std::vector<std::pair<net::ClientId, std::string>> atHost, atClient;
  // The span is only a view of the bytes, so they are copied into a string that can be checked
  // after the call.
  host.OnMessage.push_back([&](net::ClientId from, std::span<const std::uint8_t> b) {
    atHost.emplace_back(from, std::string(b.begin(), b.end()));
  });
  client.OnMessage.push_back([&](net::ClientId from, std::span<const std::uint8_t> b) {
    atClient.emplace_back(from, std::string(b.begin(), b.end()));
  });
  const std::string one = "first", two = "second";
  ASSERT_TRUE(host.SendMessage(joined, std::vector<std::uint8_t>(one.begin(), one.end())));
  ASSERT_TRUE(host.SendMessage(joined, std::vector<std::uint8_t>(two.begin(), two.end())));
  ASSERT_TRUE(client.SendMessage(net::kServerClientId, std::vector<std::uint8_t>(one.begin(), one.end())));
  EXPECT_FALSE(client.SendMessage(99, std::vector<std::uint8_t>{1})) << "a client talks to the host only";
  ASSERT_TRUE(PumpUntil([&] { return atClient.size() == 2 && atHost.size() == 1; }));
  // Comparing whole vectors checks the order as well as the content. The sender 0 is the host's
  // own id.
  EXPECT_EQ(atClient, (std::vector<std::pair<net::ClientId, std::string>>{{0, "first"}, {0, "second"}}));
  EXPECT_EQ(atHost, (std::vector<std::pair<net::ClientId, std::string>>{{joined, "first"}}));
  // The host's message to itself is delivered inside the call.
  ASSERT_TRUE(host.SendMessage(net::kServerClientId, std::vector<std::uint8_t>{'!'}));
  // No pump comes between the send and this check, so a delivery left for the next pump would fail
  // here.
  EXPECT_EQ(atHost.back(), (std::pair<net::ClientId, std::string>{0, "!"}));

  // The client leaves: the host sees it go, promptly and once.
  client.Shutdown();
  EXPECT_FALSE(client.IsListening());
  ASSERT_TRUE(PumpUntil([&] { return !hostDisconnected.empty(); }, net::kDisconnectTimeoutSeconds));
  EXPECT_EQ(hostDisconnected, std::vector<net::ClientId>{joined});
  EXPECT_EQ(host.ConnectedClientsCount(), 1u);
  EXPECT_TRUE(clientDisconnected.empty()) << "its own shutdown raises nothing on the client";
}

TEST_F(NetworkFixture, TheHostRefusesAClientWhoseTemplatesDiffer) {
  struct Case {
    const char* label;
    std::vector<std::uint32_t> hostIds, clientIds;
    bool check;
    bool admitted;
  };
  // The first case lists the same two ids in opposite order and is admitted, so order does not
  // count. In the second the client has all of the host's ids plus one more and is still refused:
  // the sets must be equal, not merely overlap.
  const Case cases[] = {
      {"same set, check on", {2216742351u, 2228793498u}, {2228793498u, 2216742351u}, true, true},
      {"one more on the client", {2216742351u}, {2216742351u, 1568868023u}, true, false},
      {"one other id", {2216742351u, 2228793498u}, {2216742351u, 1568868023u}, true, false},
      {"sets differ, check off", {2216742351u}, {1568868023u}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Both vectors are checked per case below, so entries from the case before would spoil the
    // counts.
    hostConnected.clear();
    clientDisconnected.clear();
    // The managers outlive each case, so the templates of the last one have to go before the new
    // ones are added.
    for (auto& p : host.NetworkPrefabs()) host.RemoveNetworkPrefab(p.globalId);
    for (auto& p : client.NetworkPrefabs()) client.RemoveNetworkPrefab(p.globalId);
    for (auto id : c.hostIds) host.AddNetworkPrefab(id, "Unit_" + std::to_string(id));
    for (auto id : c.clientIds) client.AddNetworkPrefab(id, "Unit_" + std::to_string(id));
    // Set on the host alone, since it is the host that decides whether to admit.
    host.forceSamePrefabs = c.check;
    Allocate();
    ASSERT_TRUE(host.StartHost());
    ASSERT_TRUE(client.StartClient());
    if (c.admitted) {
      ASSERT_TRUE(PumpUntil([&] { return client.IsConnectedClient() && host.ConnectedClientsCount() == 2; }));
    } else {
      ASSERT_TRUE(PumpUntil([&] { return !client.IsListening(); }));
      EXPECT_EQ(client.refusalReason(), net::NetworkManager::Refusal::kTemplatesDiffer);
      // The disconnect callback fires once even though this client was never admitted.
      EXPECT_EQ(clientDisconnected.size(), 1u);
      EXPECT_EQ(host.ConnectedClientsCount(), 1u);
      EXPECT_EQ(hostConnected, std::vector<net::ClientId>{net::kServerClientId}) << "never counted as connected";
    }
    // StartHost refuses while the host is already running, so both must stop before the next case.
    host.Shutdown();
    client.Shutdown();
  }
}

TEST_F(NetworkFixture, AClientThatLosesItsHostShutsDownAndSaysSo) {
  Allocate();
  ASSERT_TRUE(host.StartHost());
  ASSERT_TRUE(client.StartClient());
  ASSERT_TRUE(PumpUntil([&] { return client.IsConnectedClient(); }));
  // Taken while still connected, to compare with the id that the disconnect callback reports
  // later.
  const net::ClientId self = client.LocalClientId();
  host.Shutdown();
  // The extra second leaves room for a client that notices the loss only when the full timeout has
  // run out.
  ASSERT_TRUE(PumpUntil([&] { return !client.IsListening(); }, net::kDisconnectTimeoutSeconds + 1));
  EXPECT_EQ(client.refusalReason(), net::NetworkManager::Refusal::kHostLost);
  EXPECT_EQ(clientDisconnected, std::vector<net::ClientId>{self});
  EXPECT_FALSE(client.IsConnectedClient());
  EXPECT_EQ(client.ConnectedClientsCount(), 0u);
}

TEST_F(NetworkFixture, AClientWithoutARelayGivesUpInBoundedTime) {
  // A relay address nobody serves: no bind answer ever comes.
  net::RelayServerData nowhere;
  nowhere.allocationId.fill(1);
  nowhere.key.fill(2);
  nowhere.host = "127.0.0.1";
  nowhere.port = 9;  // discard: nothing answers
  nowhere.connectionType = "dtls";
  client.SetRelayServerData(nowhere);
  ASSERT_TRUE(client.StartClient());
  // PumpUntil also pumps the host, which was never started here, so pumping an idle manager must
  // do nothing.
  ASSERT_TRUE(PumpUntil([&] { return !client.IsListening(); }, net::kDisconnectTimeoutSeconds + 2));
  EXPECT_EQ(client.refusalReason(), net::NetworkManager::Refusal::kRelayUnreachable);
  EXPECT_EQ(clientDisconnected.size(), 1u);
}

TEST(RelayServerDataTest, IsBuiltOnlyForDtlsFromAnAllocationThatDecodes) {
  // The id is 32 hex digits, two to a byte, and the key is 43 characters. The cases below break
  // one of these properties at a time.
  const net::RelayAllocation good{std::string(32, 'a'), "127.0.0.1", 47811, std::string(42, 'A') + "A"};
  struct Case {
    const char* label;
    net::RelayAllocation allocation;
    const char* type;
    bool built;
  };
  // Changes a copy of the good allocation, so each refused case differs from it in one field and
  // the refusal can have no other cause.
  auto with = [&](auto change) {
    net::RelayAllocation a = good;
    change(a);
    return a;
  };
  const Case cases[] = {
      {"dtls", good, "dtls", true},
      {"udp is not offered", good, "udp", false},
      {"no type", good, "", false},
      {"id too short", with([](auto& a) { a.allocationId.pop_back(); }), "dtls", false},
      {"id not hex", with([](auto& a) { a.allocationId[0] = 'g'; }), "dtls", false},
      {"key too short", with([](auto& a) { a.key.pop_back(); }), "dtls", false},
      {"key with padding", with([](auto& a) { a.key.back() = '='; }), "dtls", false},
      {"no port", with([](auto& a) { a.port = 0; }), "dtls", false},
  };
  for (const Case& c : cases) {
    std::string error;
    auto d = net::MakeRelayServerData(c.allocation, c.type, &error);
    EXPECT_EQ(d.has_value(), c.built) << c.label;
    // The error text must be empty exactly when data was built, so a refusal without a reason
    // fails too. The string is new in each round, so no old message carries over.
    EXPECT_EQ(error.empty(), c.built) << c.label;
  }
  auto d = net::MakeRelayServerData(good, "dtls");
  ASSERT_TRUE(d);
  // The first two digits, "aa", make the byte 0xaa. Encoding the id and key again must give back
  // the very strings they were decoded from.
  EXPECT_EQ(d->allocationId[0], 0xaa);
  EXPECT_EQ(d->port, 47811);
  EXPECT_EQ(net::EncodeSealKey(d->key), good.key);
  EXPECT_EQ(net::EncodeAllocationId(d->allocationId), good.allocationId);
}

}  // namespace
