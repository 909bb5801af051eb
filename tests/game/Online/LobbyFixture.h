#pragma once
// Lobby managers of one or two players against a FakeLobbyService, in one
// process, driven frame by frame on the engine's clocks. Each player has its
// own client (its own install secret, so its own player id), its own manager
// and a record of what its screens were asked to show.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FakeLobbyService.h"
#include "Managers/EstadoJuego.h"
#include "Online/CustomLobby/CustomLobbyManager.h"
#include "Services/Analytics.h"
#include "support/temp_dir.h"

// What a manager asked its screens to do, as short texts ("error:4",
// "exitOnline:11", "info:0", "request:client", "closeRequest", ...).
struct ScreenLog {
  std::vector<std::string> shown;
  bool isPrivate = false;
  bool Has(const std::string& what) const { return std::find(shown.begin(), shown.end(), what) != shown.end(); }
  void Wire(LobbyScreens& s) {
    s.showError = [this](LobbyErrorType t) { shown.push_back("error:" + std::to_string(int(t))); };
    s.showExitOnline = [this](LobbyErrorType t) { shown.push_back("exitOnline:" + std::to_string(int(t))); };
    s.showInfo = [this](LobbyInfoType t) { shown.push_back("info:" + std::to_string(int(t))); };
    s.showRequest = [this](bool host, std::optional<std::string> name) {
      shown.push_back(std::string(host ? "request:host" : "request:client") + (name ? ":" + *name : ""));
    };
    s.closeRequest = [this] { shown.push_back("closeRequest"); };
    s.checkClientRequestPending = [this] { shown.push_back("clientRequestEnded"); };
    s.checkHostRequestPending = [this] { shown.push_back("hostRequestEnded"); };
    s.endLoadingOnlineGame = [this] { shown.push_back("endLoading"); };
    s.isPrivateLobby = [this] { return isPrivate; };
  }
};

struct LobbyPlayerSide {
  CustomLobbyManager* manager = nullptr;
  std::shared_ptr<net::LobbyClient> client;
  ScreenLog screens;
  int leftEvents = 0;
  int joinedEvents = 0;
  int updateEvents = 0;
  int listEvents = 0;
  OnLobbyListChangedEventArgs lastList;
  // Does what the lobby screen does on a left-lobby event: a new own lobby.
  bool recreateOnLeft = true;
};

class LobbyFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Engine::Reset();
    service = FakeLobbyService{};
    CustomLobbyManager::battleLink = OnlineBattleLink{};
    Analytics::Clear();
    EstadoJuego::persistentDataPath = ::testing::TempDir();
    EstadoJuego::onLoad = nullptr;
    EstadoJuego::onSave = nullptr;
    state = eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
    state->equipment.playerName = "Tester";
  }
  void TearDown() override {
    eng::Engine::Reset();
    players.clear();
    EstadoJuego::persistentDataPath.clear();
  }

  std::shared_ptr<net::LobbyClient> NewClient() {
    // The run's own file: another run of the same test makes and replaces its own.
    const std::filesystem::path secret =
        testsupport::OwnTempDir("vellmora-lobby-secret").string() + "-" + std::to_string(clients++);
    std::filesystem::remove(secret);
    net::LobbyClientOptions options;
    options.installSecretFile = secret;
    options.now = [] { return eng::Time::realtimeSinceStartupAsDouble(); };
    return std::make_shared<net::LobbyClient>(makeBackend ? makeBackend() : service.Backend(), std::move(options));
  }
  // Where new clients send their calls, when set (else the scripted service).
  std::function<std::unique_ptr<net::LobbyBackend>()> makeBackend;

  // A player's lobby scene object: the manager (and, with `withBots`, the
  // fake-lobby manager beside it).
  LobbyPlayerSide& AddPlayer(bool withBots = false, std::shared_ptr<net::LobbyClient> client = nullptr) {
    auto side = std::make_unique<LobbyPlayerSide>();
    eng::GameObject* go = eng::GameObject::Create("Lobby" + std::to_string(players.size()));
    if (withBots) go->AddComponent<CustomFakeLobbyManager>();
    side->client = client ? client : NewClient();
    side->manager = go->AddComponent<CustomLobbyManager>();
    side->manager->client = side->client;
    side->screens.Wire(side->manager->screens);
    LobbyPlayerSide* s = side.get();
    side->manager->OnLeftLobby.Add([this, s] {
      ++s->leftEvents;
      if (s->recreateOnLeft && s->manager) s->manager->CreateLobby(s->manager->playerId());
    });
    side->manager->OnJoinedLobby.Add([s](const LobbyEventArgs&) { ++s->joinedEvents; });
    side->manager->OnJoinedLobbyUpdate.Add([s](const LobbyEventArgs&) { ++s->updateEvents; });
    side->manager->OnLobbyListChanged.Add([s](const OnLobbyListChangedEventArgs& a) {
      ++s->listEvents;
      s->lastList = a;
    });
    players.push_back(std::move(side));
    return *players.back();
  }

  // Runs frames of 50 ms for `seconds` of engine time.
  void Run(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += kFrame) eng::Engine::Step(kFrame);
  }
  // Runs frames until `done` holds, at most `seconds`; whether it held.
  template <class F>
  bool RunUntil(F done, double seconds = 30) {
    for (double t = 0; t < seconds; t += kFrame) {
      if (done()) return true;
      eng::Engine::Step(kFrame);
    }
    return done();
  }

  // Signs the player in and waits for its own lobby.
  void SignIn(LobbyPlayerSide& p) {
    p.manager->Authenticate();
    ASSERT_TRUE(RunUntil([&] { return p.manager->joinedLobby().has_value(); }, 5)) << "no own lobby";
  }

  static const std::string& State(const net::PlayerRecord* p) {
    static const std::string none = "(none)";
    if (!p) return none;
    const std::string* s = FindText(p->data, LobbyKeys::KEY_PLAYER_STATE);
    return s ? *s : none;
  }
  const std::string& ServiceValue(const std::string& lobbyId, std::string_view key) {
    static const std::string none = "(none)";
    const net::Lobby* l = service.Find(lobbyId);
    const std::string* v = l ? FindText(l->data, key) : nullptr;
    return v ? *v : none;
  }
  const net::PlayerRecord* ServiceMember(const std::string& lobbyId, const std::string& playerId) {
    const net::Lobby* l = service.Find(lobbyId);
    if (!l) return nullptr;
    for (const auto& m : l->players)
      if (m.id == playerId) return &m;
    return nullptr;
  }
  // The "lobby_error" events logged with that method.
  int LobbyErrors(const std::string& method) const {
    int n = 0;
    for (const AnalyticsEvent& e : Analytics::events())
      if (e.name == "lobby_error" && e.Parameter("method") == method) ++n;
    return n;
  }

  static constexpr double kFrame = 0.05;
  FakeLobbyService service;
  EstadoJuego* state = nullptr;
  std::vector<std::unique_ptr<LobbyPlayerSide>> players;
  int clients = 0;
};
