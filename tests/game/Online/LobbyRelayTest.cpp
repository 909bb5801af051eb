// The lobby manager's battle start wired to the relay manager and the template
// preload, end to end: two devices in one process, each with its lobby scene
// objects (lobby manager, relay manager, networking object, preloading), the
// service's core in process and its relay on a loopback port, driven frame by
// frame with the relay pumped in every frame.
//
// Both devices share the run's one battle link: the guest's device wires it
// first, then the host's fills in the create step (the only one it still
// finds empty after the test empties it). The guest's preload runs with its
// own networking object and preloading as the scene's (the run has one of
// each), so each device registers its templates with its own layer.
#include <array>
#include <set>
#include <string>
#include <vector>

#include <eng/render.h>

#include "LobbyFixture.h"
#include "Online/CustomLobby/CustomRelayManager.h"
#include "Online/CustomLobby/ManageAddressablesOnline.h"
#include "Online/OnlineNetwork.h"
#include "Scriptables/Units.h"
#include "online/memory_store.h"
#include "online/relay.h"
#include "online/service.h"
#include "support/content.h"

namespace {

using P = PlayerStateType;
using MAO = ManageAddressablesOnline;

online::ServiceConfig Config() {
  online::ServiceConfig config;
  config.key = "the lobby relay test's key, sixteen bytes or more";
  return config;
}

constexpr std::array<int, 4> kHostArmy{0, 12, -1, 3};
constexpr std::array<int, 4> kGuestArmy{5, 12, -1, -1};

// One device's lobby scene objects besides its lobby manager.
struct Device {
  eng::Ref<OnlineNetwork> network;
  eng::Ref<MAO> preloading;
  eng::Ref<CustomRelayManager> relay;
  LobbyPlayerSide* lobby = nullptr;
  net::NetworkManager& layer() { return network->manager(); }
};

class LobbyRelayTest : public LobbyFixture {
 protected:
  static void SetUpTestSuite() {
    testsupport::UseAuthoredContent();
    eng::ArtLibrary::Default().SetDataDirectory(VELLMORA_TEST_DATA_DIR);
  }
  void SetUp() override {
    LobbyFixture::SetUp();
    ASSERT_NE(state->units, nullptr);
    service.forward = [this](const std::string& op, const std::string& token, const nlohmann::json& args) {
      return core.Call(op, token, args);
    };
    std::string error;
    ASSERT_TRUE(relayServer.Start(&error)) << error;
    CustomLobbyManager::battleLink.loadNetworkScene = [this](const std::string& scene) { loaded.push_back(scene); };

    MakeDevice(guest, "Guest");
    guest.relay->preloadTemplates = [this](std::string* error) { return GuestPreload(error); };
    Step(kFrame);  // the guest's manager starts and wires the battle link
    CustomLobbyManager::battleLink.createRelay = nullptr;
    MakeDevice(host, "Host");
    Step(kFrame);  // the host's fills in the create step
    host.relay->OnStartLoadingOnlineGame.Add([this](eng::Object*) {
      registeredAtHostStart = host.layer().NetworkPrefabs().size();
      samePrefabsAtHostStart = host.layer().forceSamePrefabs;
    });
  }
  void TearDown() override {
    LobbyFixture::TearDown();
    relayServer.Stop();
  }

  void MakeDevice(Device& d, const std::string& name) {
    d.network = eng::GameObject::Create(name + "Network")->AddComponent<OnlineNetwork>();
    d.preloading = eng::GameObject::Create(name + "Preloading")->AddComponent<MAO>();
    d.relay = eng::GameObject::Create(name + "Relay")->AddComponent<CustomRelayManager>();
    d.relay->network = d.network;
    d.lobby = &AddPlayer();
  }
  // The guest's real preload, with its device's objects as the scene's meanwhile.
  eng::Routine GuestPreload(std::string* error) {
    OnlineNetwork::Instance = guest.network;
    MAO::Instance = guest.preloading;
    eng::Routine preload = MAO::PreloadTemplates(error);
    co_await std::move(preload);
    OnlineNetwork::Instance = host.network;
    MAO::Instance = host.preloading;
  }

  // Frames of engine time; the service's clock keeps pace and the relay, while
  // up, handles what arrived (and refreshes its registration).
  void Step(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += kFrame) {
      if (relayUp) relayServer.Pump();
      eng::Engine::Step(kFrame);
      clock.AdvanceSeconds(kFrame);
    }
  }
  template <class F>
  bool Until(F done, double seconds) {
    for (double t = 0; t < seconds; t += kFrame) {
      if (done()) return true;
      Step(kFrame);
    }
    return done();
  }

  // Each signs in with its own army; the guest joins the host's lobby by
  // code, the host accepts, and both press fight.
  void PairAndPressFight() {
    state->equipment.army = kHostArmy;
    SignIn(*host.lobby);
    state->equipment.army = kGuestArmy;
    SignIn(*guest.lobby);
    guest.lobby->manager->JoinLobbyByCode(host.lobby->manager->joinedLobby()->lobbyCode);
    ASSERT_TRUE(Until([&] { return host.lobby->manager->IsInRequestLobby(); }, 5));
    host.lobby->manager->ChangeLobbyState(LobbyStateType::ACCEPTED);
    ASSERT_TRUE(Until([&] { return guest.lobby->manager->IsAcceptedLobby(); }, 5));
    guest.lobby->manager->UpdatePlayerState(P::READY, false, false);
    host.lobby->manager->UpdatePlayerState(P::READY, false, false);
  }

  static std::string SeenState(const LobbyPlayerSide& by, const std::string& playerId) {
    const auto& lobby = by.manager->joinedLobby();
    if (!lobby) return "(no lobby)";
    for (const auto& m : lobby->players)
      if (m.id == playerId) return State(&m);
    return "(not a member)";
  }
  static std::string SeenRelayCode(const LobbyPlayerSide& by) {
    const auto& lobby = by.manager->joinedLobby();
    const std::string* v = lobby ? FindText(lobby->data, LobbyKeys::KEY_LOBBY_RELAY_CODE) : nullptr;
    return v ? *v : "(none)";
  }
  // The online templates both armies and the minions need, each once.
  std::set<std::string> BattleTemplates() const {
    std::set<std::string> out;
    for (const auto& army : {kHostArmy, kGuestArmy})
      for (int id : army)
        if (id >= 0) out.insert(state->units->GetUnitById(id)->unitPrefabOnlineRef);
    out.insert(state->units->unitMinionOne->unitPrefabOnlineRef);
    out.insert(state->units->unitMinionTwo->unitPrefabOnlineRef);
    return out;
  }
  static std::set<std::string> Registered(const net::NetworkManager& layer) {
    std::set<std::string> out;
    for (const net::NetworkPrefab& p : layer.NetworkPrefabs()) out.insert(p.name);
    return out;
  }

  online::FakeClock clock;
  online::MemoryStore store{clock};
  online::Service core{store, clock, Config()};
  online::RelayServer relayServer{store, clock, {.host = "127.0.0.1", .port = 0, .relayId = "relay-1"}};
  bool relayUp = true;
  Device host, guest;
  std::vector<std::string> loaded;
  std::size_t registeredAtHostStart = 0;
  bool samePrefabsAtHostStart = false;
};

TEST_F(LobbyRelayTest, TheHostsStartPublishesARealRelayCodeAndTheGuestConnectsOverIt) {
  PairAndPressFight();
  const std::string guestId = guest.lobby->manager->playerId();
  const std::string hostId = host.lobby->manager->playerId();

  // The host: allocation, templates, layer on as host, code published.
  ASSERT_TRUE(Until([&] { return SeenRelayCode(*host.lobby) != "0" && !loaded.empty(); }, 10));
  const std::string code = SeenRelayCode(*host.lobby);
  EXPECT_EQ(code.size(), 8u) << code;
  EXPECT_TRUE(host.layer().IsHost());
  EXPECT_EQ(loaded, std::vector<std::string>{"GameSceneOnline"});
  EXPECT_EQ(registeredAtHostStart, BattleTemplates().size()) << "both armies registered before the layer started";
  EXPECT_TRUE(samePrefabsAtHostStart);
  EXPECT_EQ(Registered(host.layer()), BattleTemplates());

  // The guest: joins that code, connects through the relay to the host.
  ASSERT_TRUE(Until([&] { return host.layer().ConnectedClientsCount() == 2 && guest.layer().IsConnectedClient(); },
                    10));
  EXPECT_EQ(SeenRelayCode(*guest.lobby), code);
  EXPECT_FALSE(guest.layer().IsHost());
  EXPECT_EQ(Registered(guest.layer()), BattleTemplates()) << "the guest's own layer holds the same set";
  EXPECT_GT(relayServer.forwarded(), 0u);
  ASSERT_TRUE(Until([&] {
    return SeenState(*host.lobby, guestId) == "IN_GAME" && SeenState(*guest.lobby, hostId) == "IN_GAME";
  }, 5));
  EXPECT_TRUE(host.lobby->manager->inGame());
  EXPECT_TRUE(guest.lobby->manager->inGame());
  EXPECT_EQ(LobbyErrors("StartGame") + LobbyErrors("JoinGame") + LobbyErrors("CreateRelay") + LobbyErrors("JoinRelay"),
            0);
}

TEST_F(LobbyRelayTest, WithNoRelayRegisteredTheStartFailsAndTheHostGoesBackToPlanning) {
  relayUp = false;  // and its registration gone: the service has no relay to allocate on
  store.Delete(online::relay_keys::Registration("relay-1"));
  PairAndPressFight();
  const std::string hostId = host.lobby->manager->playerId();
  const std::string guestId = guest.lobby->manager->playerId();

  ASSERT_TRUE(Until([&] { return LobbyErrors("StartGame") == 1; }, 10));
  ASSERT_EQ(LobbyErrors("CreateRelay"), 1);
  for (const AnalyticsEvent& e : Analytics::events()) {
    if (e.name == "lobby_error" && e.Parameter("method") == "CreateRelay") {
      EXPECT_EQ(e.Parameter("error_message"), "no relay is available") << "the service's refusal is passed on";
    }
  }
  ASSERT_TRUE(Until([&] { return SeenState(*guest.lobby, hostId) == "IN_LOBBY"; }, 5));
  Step(5);  // polls go on: nothing starts again, nothing is joined
  EXPECT_FALSE(host.lobby->manager->inGame());
  EXPECT_FALSE(guest.lobby->manager->inGame());
  EXPECT_EQ(State(host.lobby->manager->GetLocalPlayerInLobby()), "IN_LOBBY");
  EXPECT_EQ(SeenRelayCode(*guest.lobby), "0");
  EXPECT_FALSE(host.layer().IsListening());
  EXPECT_FALSE(guest.layer().IsListening());
  EXPECT_TRUE(loaded.empty());
  EXPECT_TRUE(host.lobby->screens.Has("endLoading"));
  EXPECT_EQ(LobbyErrors("StartGame"), 1) << "one attempt";
  EXPECT_EQ(LobbyErrors("JoinGame"), 0);
  // The guest still waits on its fight press: the host's next press starts.
  EXPECT_EQ(SeenState(*host.lobby, guestId), "READY");

  relayUp = true;
  relayServer.Sweep();  // registered again
  host.lobby->manager->UpdatePlayerState(P::READY, false, false);
  ASSERT_TRUE(Until([&] { return host.layer().ConnectedClientsCount() == 2 && guest.layer().IsConnectedClient(); },
                    10));
  EXPECT_EQ(LobbyErrors("StartGame"), 1);
}

// A second visit to the lobby scene wires its own battle link: what the first
// manager filled in goes with it, what a test put there stays.
TEST_F(LobbyRelayTest, AManagerThatGoesTakesItsWiringWithIt) {
  OnlineBattleLink& link = CustomLobbyManager::battleLink;
  ASSERT_TRUE(link.createRelay && link.joinRelay && link.shutdownNetwork);
  ASSERT_TRUE(host.relay->lobbyClient && host.relay->preloadTemplates);
  EXPECT_EQ(host.relay->lobbyClient(), &host.lobby->manager->Client());

  eng::DestroyImmediate(host.lobby->manager->gameObject());
  host.lobby->manager = nullptr;
  EXPECT_FALSE(link.createRelay) << "the host's create step went";
  EXPECT_TRUE(link.joinRelay) << "the guest's stays";
  EXPECT_FALSE(host.relay->lobbyClient);
  EXPECT_FALSE(host.relay->preloadTemplates);
  EXPECT_TRUE(guest.relay->preloadTemplates) << "the test's own stays";

  LobbyPlayerSide& again = AddPlayer();
  Step(kFrame);
  ASSERT_TRUE(link.createRelay);
  EXPECT_EQ(host.relay->lobbyClient(), &again.manager->Client());
}

}  // namespace
