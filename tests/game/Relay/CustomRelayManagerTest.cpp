// The relay manager of the lobby scene against the service's core in process:
// the host's and the client's steps in their order, and every failure path
// logging "lobby_error", raising the failure event and ending the attempt as
// failed, with the networking layer left off.
#include "Online/CustomLobby/CustomRelayManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>

#include "Online/OnlineNetwork.h"
#include "Services/Analytics.h"
#include "online/memory_store.h"
#include "online/relay.h"
#include "online/service.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

online::ServiceConfig Config() {
  online::ServiceConfig c;
  // Only the key is set here; the other fields keep the defaults the struct gives them.
  c.key = "the relay manager test key, 16+ bytes";
  return c;
}

// Runs two devices in one process. Both sides' backends call the same `service`, which shares
// `store` and `clock` with `relay`, so a join code made for the host can be found when the client
// joins. Service calls and preloads are appended to one `log`, which lets a test compare their
// order across both kinds of step.
class CustomRelayManagerTest : public ::testing::Test {
 public:
  void SetUp() override {
    eng::Engine::Reset();
    Analytics::Clear();
    dir = testsupport::OwnTempDir("vellmora-relay-manager");
    // The folder has to be there before MakeSide, because each service client is given a
    // secret-file path inside it.
    std::filesystem::create_directories(dir);
    std::string error;
    ASSERT_TRUE(relay.Start(&error)) << error;
    host = MakeSide("Host");
    client = MakeSide("Client");
  }
  void TearDown() override {
    // The engine is reset before the sides are emptied: the hooks set by Wire hold references to
    // `host` and `client` and hand out raw pointers to their service clients. The folder goes
    // last, once the clients that name files in it are gone.
    eng::Engine::Reset();
    host = {};
    client = {};
    std::filesystem::remove_all(dir);
  }

  // One device: its service client (signed in), its relay manager and networking object.
  struct Side {
    // Owned here; the relay manager sees only the raw pointer its hook returns.
    std::unique_ptr<net::LobbyClient> lobbyClient;
    eng::Ref<CustomRelayManager> relayManager;
    eng::Ref<OnlineNetwork> network;
    int started = 0, ended = 0;
    std::string preloadError;  // what the preload ends with
  };
  // The backend lambda captures only the fixture, not the Side, so the finished Side can be
  // returned by value and stored in its member.
  Side MakeSide(const std::string& name) {
    Side s;
    // The client's `now` stays at 0 for the whole test, so no time passes on it toward the
    // 8-second request timeout.
    s.lobbyClient = std::make_unique<net::LobbyClient>(
        net::MakeInProcessBackend([this](const std::string& op, const std::string& token, const json& args) {
          // Logged before the failure check, so a refused call still shows up. That is why the
          // "join code refused" case expects "relay.joinCode" in its list.
          log.push_back(op);
          return failNext.contains(op) ? json{{"ok", false}, {"error", {{"reason", 16500}, {"message", "down"}}}}
                                       : service.Call(op, token, args);
        }),
        net::LobbyClientOptions{.installSecretFile = dir / (name + ".secret"), .requestTimeoutSeconds = 8,
                                .now = [] { return 0.0; }});
    bool signedIn = false;
    // Signing in is chained onto Initialize, so both answers have to arrive before the flag is
    // set. The pump loop is bounded, which makes a broken chain fail the expectation instead of
    // hanging the run.
    s.lobbyClient->Initialize(name).Then([&] { s.lobbyClient->SignInAnonymouslyAsync().Then([&] { signedIn = true; }); });
    for (int i = 0; i < 5 && !signedIn; ++i) s.lobbyClient->Pump();
    EXPECT_TRUE(signedIn);
    auto* go = eng::GameObject::Create(name);
    s.network = go->AddComponent<OnlineNetwork>();
    s.relayManager = go->AddComponent<CustomRelayManager>();
    s.relayManager->network = s.network;  // two devices in one process: each its own
    return s;
  }
  // Wires a side's hooks; done after MakeSide so the lambdas see the side where it lives.
  void Wire(Side& s, const std::string& label) {
    // The pointer is fetched at call time, so resetting the side's client after wiring makes the
    // hook return null.
    s.relayManager->lobbyClient = [&s] { return s.lobbyClient.get(); };
    // The stub waits one frame and only then copies `preloadError`, so an error set after wiring
    // still counts; an empty string means success. The captures live in the closure stored in the
    // hook, not in the coroutine frame, so the hook must stay in place while a preload is
    // suspended.
    s.relayManager->preloadTemplates = [this, &s, label](std::string* error) -> eng::Routine {
      log.push_back("preload " + label);
      co_await eng::NextFrame{};
      *error = s.preloadError;
    };
    s.relayManager->OnStartLoadingOnlineGame.Add([&s](eng::Object*) { ++s.started; });
    s.relayManager->OnEndLoadingOnlineGame.Add([&s](eng::Object*) { ++s.ended; });
  }
  // Frames until `op` is done (bounded); each frame pumps both service clients.
  bool RunUntilDone(const std::shared_ptr<RelayOperation>& op) {
    // At most 120 frames of 1/60 s, which is two seconds of engine time.
    for (int i = 0; i < 120 && !op->isDone(); ++i) {
      // Pumping comes before the engine step, so an answer delivered here can be picked up by a
      // waiting coroutine in the same frame. A side whose client was reset is skipped.
      for (Side* s : {&host, &client})
        if (s->lobbyClient) s->lobbyClient->Pump();
      eng::Engine::Step(1.0 / 60);
    }
    return op->isDone();
  }
  // The breakages the failure cases arrange.
  void Break(const std::string& op) { failNext.insert(op); }
  void PreloadFails(bool onHost) { (onHost ? host : client).preloadError = "template UnitOnline_7 did not load"; }
  // Neither device's: the relay manager then finds none in the scene either.
  void NoNetworkObject() {
    for (Side* s : {&host, &client}) eng::DestroyImmediate(s->network.get());
  }
  void NoServiceClient(bool onHost) { (onHost ? host : client).lobbyClient.reset(); }
  void StartHandlerThrows(bool onHost) {
    (onHost ? host : client).relayManager->OnStartLoadingOnlineGame.Add(
        [](eng::Object*) { throw std::runtime_error("the screen broke"); });
  }
  // Removes only the store entry; the relay object itself keeps running. The service then has no
  // relay to allocate on.
  void StopRelayRegistration() { store.Delete(online::relay_keys::Registration("relay-1")); }

  std::vector<AnalyticsEvent> LobbyErrors() const {
    std::vector<AnalyticsEvent> out;
    for (auto& e : Analytics::events())
      if (e.name == "lobby_error") out.push_back(e);
    return out;
  }

  std::filesystem::path dir;
  // The declaration order matters: `store` is built from `clock`, and `service` and `relay` from
  // both. Members are destroyed in reverse, so the sides, whose backends call `service`, go first.
  online::FakeClock clock;
  online::MemoryStore store{clock};
  online::Service service{store, clock, Config()};
  online::RelayServer relay{store, clock, {.host = "127.0.0.1", .port = 0, .relayId = "relay-1"}};
  // Entries are not removed when they hit, so a broken operation keeps failing, for both sides,
  // until the test ends.
  std::set<std::string> failNext;
  std::string codeOverride;  // the code the client joins with, instead of the host's
  std::vector<std::string> log;
  Side host, client;
};

TEST_F(CustomRelayManagerTest, HostAndClientTakeTheirStepsInOrderAndEndRunningAsHostAndClient) {
  Wire(host, "host");
  Wire(client, "client");
  // Signing in during MakeSide also went through the logging backend, so those entries are dropped
  // first.
  log.clear();
  auto created = host.relayManager->CreateRelay();
  EXPECT_FALSE(created->isDone()) << "never inside the call";
  ASSERT_TRUE(RunUntilDone(created));
  ASSERT_TRUE(created->Succeeded()) << created->error();
  EXPECT_EQ(created->joinCode().size(), 8u);
  // The host gets its code before it preloads, the reverse of the client's order below. A failing
  // host preload therefore still leaves both relay calls in the log.
  EXPECT_EQ(log, (std::vector<std::string>{"relay.allocate", "relay.joinCode", "preload host"}));
  EXPECT_TRUE(host.network->manager().IsHost());
  EXPECT_EQ(host.network->manager().relayServerData()->connectionType, "dtls");
  EXPECT_EQ(host.started, 1);
  // In these tests the end event stands for failure, so a successful attempt leaves this count at
  // 0.
  EXPECT_EQ(host.ended, 0);

  log.clear();
  auto joined = client.relayManager->JoinRelay(created->joinCode());
  ASSERT_TRUE(RunUntilDone(joined));
  EXPECT_TRUE(joined->Succeeded()) << joined->error();
  EXPECT_EQ(log, (std::vector<std::string>{"preload client", "relay.join"})) << "preload before the relay";
  EXPECT_TRUE(client.network->manager().IsClient());
  EXPECT_FALSE(client.network->manager().IsHost());
  EXPECT_EQ(client.started, 1);
  EXPECT_TRUE(LobbyErrors().empty());
}

TEST_F(CustomRelayManagerTest, TheStartEventComesOnlyOnceTheLayerRuns) {
  Wire(host, "host");
  // Sampled inside the handler, since a check after the attempt could not tell which came first.
  // It starts false, so an event that is not raised fails the test too.
  bool runningAtStart = false;
  host.relayManager->OnStartLoadingOnlineGame.Add(
      [this, &runningAtStart](eng::Object* sender) {
        runningAtStart = host.network->manager().IsListening();
        EXPECT_EQ(sender, host.relayManager.get());
      });
  auto op = host.relayManager->CreateRelay();
  ASSERT_TRUE(RunUntilDone(op));
  EXPECT_TRUE(runningAtStart);
}

// Each failure: "lobby_error" with the method and a message, the failure event
// once, no start event, the attempt failed without a code.
struct FailureCase {
  const char* label;
  bool host;  // CreateRelay, else JoinRelay
  // Runs after the host's preparatory relay in the client cases, so a breakage hits only the
  // attempt under test.
  std::function<void(CustomRelayManagerTest&)> arrange;
  // Preload entries are left out of this list.
  std::vector<std::string> ops;  // the service calls made
  bool networkRuns = false;      // the layer runs all the same (a failing start handler)
};

class RelayFailureTest : public CustomRelayManagerTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(RelayFailureTest, LogsRaisesTheFailureEventAndEndsFailed) {
  const FailureCase& c = GetParam();
  Wire(host, "host");
  Wire(client, "client");
  // The client needs a live code unless its case says otherwise.
  std::string code = "ZZZZZZZZ";
  // Client cases need a working host first, so this attempt must succeed before anything is
  // broken.
  if (!c.host) {
    auto created = host.relayManager->CreateRelay();
    ASSERT_TRUE(RunUntilDone(created) && created->Succeeded());
    code = created->joinCode();
  }
  c.arrange(*this);
  // Cleared after the arrangement, leaving only what the tested attempt logs.
  log.clear();
  Analytics::Clear();
  Side& side = c.host ? host : client;
  // The start events are compared as a difference, so earlier ones on this side would not count.
  const int startedBefore = side.started;
  if (!codeOverride.empty()) code = codeOverride;
  auto op = c.host ? side.relayManager->CreateRelay() : side.relayManager->JoinRelay(code);
  ASSERT_TRUE(RunUntilDone(op));
  EXPECT_FALSE(op->Succeeded());
  EXPECT_FALSE(op->error().empty());
  EXPECT_TRUE(op->joinCode().empty());
  EXPECT_EQ(side.ended, 1);
  const auto errors = LobbyErrors();
  // Exactly one entry: a failure reported at two levels would show up here.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].Parameter("method"), c.host ? "CreateRelay" : "JoinRelay");
  EXPECT_EQ(errors[0].Parameter("error_message"), op->error());
  std::vector<std::string> ops;
  for (auto& entry : log)
    if (!entry.starts_with("preload")) ops.push_back(entry);
  EXPECT_EQ(ops, c.ops);
  // The cases without a networking object destroyed it on both sides, so there is no manager left
  // to ask.
  if (side.network) {
    EXPECT_EQ(side.network->manager().IsListening(), c.networkRuns);
    EXPECT_EQ(side.started - startedBefore, c.networkRuns ? 1 : 0);
  }
}

// The lists show how far each attempt gets. Without a service client nothing is called; without a
// networking object the host still allocates and gets a code, so that object is needed only
// afterwards. A failing client preload gives an empty list because it comes before "relay.join".
INSTANTIATE_TEST_SUITE_P(
    Cases, RelayFailureTest,
    ::testing::Values(
        FailureCase{"allocation refused", true, [](auto& t) { t.Break("relay.allocate"); }, {"relay.allocate"}},
        FailureCase{"no relay registered", true, [](auto& t) { t.StopRelayRegistration(); }, {"relay.allocate"}},
        FailureCase{"join code refused", true, [](auto& t) { t.Break("relay.joinCode"); },
                    {"relay.allocate", "relay.joinCode"}},
        FailureCase{"host preload fails", true, [](auto& t) { t.PreloadFails(true); },
                    {"relay.allocate", "relay.joinCode"}},
        FailureCase{"no networking object", true, [](auto& t) { t.NoNetworkObject(); },
                    {"relay.allocate", "relay.joinCode"}},
        FailureCase{"no service client", true, [](auto& t) { t.NoServiceClient(true); }, {}},
        FailureCase{"host start handler throws", true, [](auto& t) { t.StartHandlerThrows(true); },
                    {"relay.allocate", "relay.joinCode"}, true},
        FailureCase{"unknown join code", false, [](auto& t) { t.codeOverride = "ZZZZZZZZ"; }, {"relay.join"}},
        FailureCase{"client preload fails", false, [](auto& t) { t.PreloadFails(false); }, {}},
        FailureCase{"join refused", false, [](auto& t) { t.Break("relay.join"); }, {"relay.join"}},
        FailureCase{"no client networking object", false, [](auto& t) { t.NoNetworkObject(); }, {"relay.join"}},
        FailureCase{"client start handler throws", false, [](auto& t) { t.StartHandlerThrows(false); },
                    {"relay.join"}, true}),
    [](const auto& info) {
      std::string n;
      // Test names may hold only letters, digits and underscores, so "host preload fails" becomes
      // "host_preload_fails". The cast keeps a negative char out of isalnum, where it would be
      // undefined behaviour.
      for (const char* p = info.param.label; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return n;
    });

TEST_F(CustomRelayManagerTest, ASecondJoinOfOneCodeFails) {
  Wire(host, "host");
  Wire(client, "client");
  auto created = host.relayManager->CreateRelay();
  ASSERT_TRUE(RunUntilDone(created) && created->Succeeded());
  auto first = client.relayManager->JoinRelay(created->joinCode());
  ASSERT_TRUE(RunUntilDone(first) && first->Succeeded());
  // The layer is stopped first, so the final IsListening check can only be about the second join.
  client.network->manager().Shutdown();
  auto second = client.relayManager->JoinRelay(created->joinCode());
  ASSERT_TRUE(RunUntilDone(second));
  EXPECT_FALSE(second->Succeeded());
  EXPECT_EQ(client.ended, 1);
  EXPECT_FALSE(client.network->manager().IsListening());
}

TEST_F(CustomRelayManagerTest, AnAttemptAlwaysEndsEvenWhenItsManagerIsDestroyed) {
  Wire(host, "host");
  auto op = host.relayManager->CreateRelay();
  // Destroyed before a single frame has run, and the operation must be finished by the time this
  // call returns.
  eng::DestroyImmediate(host.relayManager.get());
  EXPECT_TRUE(op->isDone());
  EXPECT_FALSE(op->Succeeded());
  // Gives late service answers ten frames to arrive; none of them may start the networking layer.
  for (int i = 0; i < 10; ++i) {
    host.lobbyClient->Pump();
    eng::Engine::Step(1.0 / 60);
  }
  EXPECT_FALSE(host.network->manager().IsListening());
  EXPECT_EQ(host.ended, 0) << "nobody is left to raise it";
  // The client's manager was created second and holds `Instance`; destroying the host's must not
  // clear it.
  EXPECT_EQ(CustomRelayManager::Instance.get(), client.relayManager.get()) << "another device's stays";
}

}  // namespace
