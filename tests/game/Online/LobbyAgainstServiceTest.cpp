// Two lobby managers against the service's own core, on a clock that follows
// the engine's: the whole join-and-battle step table with a person, and a bot
// lobby when nobody else is there. Each runs twice: with the core called in
// process, and with the core behind its HTTP front on a loopback port, the
// managers' clients talking to it over real sockets as the game does.
#include <chrono>
#include <thread>

#include "LobbyFixture.h"
#include "online/http_front.h"
#include "online/memory_store.h"
#include "online/service.h"

namespace {

using P = PlayerStateType;

online::ServiceConfig Config() {
  online::ServiceConfig config;
  config.key = "the lobby manager test's key, sixteen bytes or more";
  return config;
}

class LobbyAgainstServiceTest : public LobbyFixture, public ::testing::WithParamInterface<bool> {
 protected:
  bool OverHttp() const { return GetParam(); }

  void SetUp() override {
    LobbyFixture::SetUp();
    service.forward = [this](const std::string& op, const std::string& token, const nlohmann::json& args) {
      return core.Call(op, token, args);
    };
    if (OverHttp()) {
      online::HttpOptions http;
      http.port = 0;  // any free loopback port
      front = std::make_unique<online::HttpFront>(core, http);
      std::string error;
      ASSERT_TRUE(front->Start(&error)) << error;
      net::ServiceAddress address;
      address.scheme = "http";
      address.host = "127.0.0.1";
      address.port = front->port();
      // The game's own client: several requests of one player in flight,
      // their answers in any order.
      makeBackend = [address] { return net::MakeHttpBackend(address, net::HttpBackendOptions{}); };
    }
    OnlineBattleLink& link = CustomLobbyManager::battleLink;
    link.createRelay = [this](std::function<void(std::optional<std::string>)> done) {
      ++allocations;
      done("RELAY-" + std::to_string(allocations));
    };
    link.joinRelay = [this](const std::string& code, std::function<void(bool)> done) {
      joined.push_back(code);
      done(true);
    };
    link.loadNetworkScene = [](const std::string&) {};
  }
  // Frames of engine time, with the service's clock keeping pace.
  void Step(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += kFrame) {
      eng::Engine::Step(kFrame);
      clock.AdvanceSeconds(kFrame);
      if (OverHttp()) DrainSockets();
    }
  }
  // Over HTTP the answers come on the client's worker threads: frames that
  // take no time are run until every call sent has ended (each manager pumps
  // its client in its frame), so a frame's calls end before the next frame,
  // as in process. Bounded: a service that never answers fails the test.
  void DrainSockets() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    auto busy = [this] {
      for (const auto& p : players)
        if (p->client->InFlight() > 0) return true;
      return false;
    };
    while (busy()) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the service did not answer";
      std::this_thread::yield();
      eng::Engine::Step(0);
    }
  }
  template <class F>
  bool Until(F done, double seconds = 30) {
    for (double t = 0; t < seconds; t += kFrame) {
      if (done()) return true;
      Step(kFrame);
    }
    return done();
  }
  void SignInBoth() {
    host = &AddPlayer();
    guest = &AddPlayer();
    for (LobbyPlayerSide* p : {host, guest}) {
      p->manager->Authenticate();
      ASSERT_TRUE(Until([&] { return p->manager->joinedLobby().has_value(); }, 5));
    }
  }
  // A member's value as the other member's latest copy of the lobby shows it.
  static std::string SeenState(const LobbyPlayerSide& by, const std::string& playerId) {
    const auto& lobby = by.manager->joinedLobby();
    if (!lobby) return "(no lobby)";
    for (const auto& m : lobby->players)
      if (m.id == playerId) return State(&m);
    return "(not a member)";
  }
  static std::string SeenLobbyValue(const LobbyPlayerSide& by, std::string_view key) {
    const auto& lobby = by.manager->joinedLobby();
    const std::string* v = lobby ? FindText(lobby->data, key) : nullptr;
    return v ? *v : "(none)";
  }

  online::FakeClock clock;
  online::MemoryStore store{clock};
  online::Service core{store, clock, Config()};
  std::unique_ptr<online::HttpFront> front;  // over HTTP only
  int allocations = 0;
  std::vector<std::string> joined;
  LobbyPlayerSide* host = nullptr;
  LobbyPlayerSide* guest = nullptr;
};

TEST_P(LobbyAgainstServiceTest, TheWholeStepTableWithAPerson) {
  SignInBoth();
  const std::string hostId = host->manager->playerId(), guestId = guest->manager->playerId();
  const std::string hostLobby = host->manager->joinedLobby()->id;

  // List: the host's lobby is found near the guest's world.
  guest->manager->RefreshLobbyListNearWorld(true);
  ASSERT_TRUE(Until([&] { return guest->manager->allLobies().size() == 1; }, 5));
  const net::Lobby row = guest->manager->allLobies()[0];
  EXPECT_EQ(row.id, hostLobby);
  EXPECT_EQ(row.lobbyCode, "");

  // Join from the row, then rejected: the guest gets a new own lobby.
  guest->manager->DestroyAndJoinLobby(row);
  ASSERT_TRUE(Until([&] { return host->manager->IsInRequestLobby(); }, 5));
  EXPECT_FALSE(guest->manager->IsLobbyHost());
  host->manager->KickPlayer(guestId);
  ASSERT_TRUE(Until([&] { return guest->leftEvents == 1 && guest->manager->joinedLobby().has_value(); }, 5));
  EXPECT_TRUE(guest->screens.Has("clientRequestEnded"));
  EXPECT_TRUE(guest->manager->IsLobbyHost());

  // Join by code, then cancelled: the host is told, and keeps its lobby.
  const std::string code = host->manager->joinedLobby()->lobbyCode;
  ASSERT_FALSE(code.empty());
  guest->manager->JoinLobbyByCode(code);
  ASSERT_TRUE(Until([&] { return host->manager->IsInRequestLobby() && guest->manager->IsInRequestLobby(); }, 5));
  EXPECT_TRUE(guest->screens.Has("request:client"));
  guest->manager->LeaveLobby(false);
  ASSERT_TRUE(Until([&] { return host->screens.Has("hostRequestEnded"); }, 5));
  ASSERT_TRUE(Until([&] { return guest->leftEvents == 2 && guest->manager->IsLobbyHost(); }, 5));
  EXPECT_EQ(host->manager->joinedLobby()->id, hostLobby);

  // Joined again and accepted.
  guest->manager->JoinLobbyByCode(code);
  ASSERT_TRUE(Until([&] { return host->manager->IsInRequestLobby(); }, 5));
  host->manager->ChangeLobbyState(LobbyStateType::ACCEPTED);
  ASSERT_TRUE(Until([&] { return host->manager->IsAcceptedLobby() && guest->manager->IsAcceptedLobby(); }, 5));

  // Ready, start with a relay allocation, join.
  guest->manager->UpdatePlayerState(P::READY, false, false);
  host->manager->UpdatePlayerState(P::READY, false, false);
  ASSERT_TRUE(Until([&] { return SeenState(*host, guestId) == "IN_GAME"; }, 10));
  EXPECT_EQ(allocations, 1);
  EXPECT_EQ(joined, std::vector<std::string>{"RELAY-1"});
  EXPECT_EQ(SeenLobbyValue(*guest, LobbyKeys::KEY_LOBBY_RELAY_CODE), "RELAY-1");
  ASSERT_TRUE(Until([&] { return SeenState(*guest, hostId) == "IN_GAME"; }, 5));

  // Finish: the host won.
  host->manager->FinishGame(true);
  guest->manager->FinishGame(false);
  ASSERT_TRUE(Until([&] {
    return SeenState(*guest, hostId) == "IN_LOBBY" && SeenState(*host, guestId) == "IN_LOBBY" &&
           SeenLobbyValue(*guest, LobbyKeys::KEY_LOBBY_RELAY_CODE) == "0";
  }, 5));
  EXPECT_EQ(host->manager->GetLocalPlayerNumWins(), 1);
  EXPECT_TRUE(host->manager->IsAcceptedLobby());

  // A rematch: a new relay code.
  guest->manager->UpdatePlayerState(P::READY, false, false);
  host->manager->UpdatePlayerState(P::READY, false, false);
  ASSERT_TRUE(Until([&] { return joined.size() == 2; }, 10));
  EXPECT_EQ(joined[1], "RELAY-2");
  host->manager->FinishGame(false);
  guest->manager->FinishGame(true);
  ASSERT_TRUE(Until([&] { return !host->manager->inGame() && !guest->manager->inGame(); }, 5));

  // The guest leaves the accepted lobby: the host, alone, gets a new lobby.
  guest->manager->LeaveLobby(false);
  ASSERT_TRUE(Until([&] { return host->leftEvents == 1 && host->manager->joinedLobby().has_value(); }, 5));
  EXPECT_TRUE(host->screens.Has("info:0"));
  EXPECT_NE(host->manager->joinedLobby()->id, hostLobby);
  EXPECT_EQ(host->manager->GetLocalPlayerNumWins(), 0);
  Step(20);  // heartbeats keep both own lobbies alive
  EXPECT_TRUE(host->manager->connected());
  EXPECT_TRUE(guest->manager->connected());
  EXPECT_EQ(LobbyErrors("HandleLobbyPolling"), 0) << [] {
    std::string all;
    for (const AnalyticsEvent& e : Analytics::events())
      if (e.name == "lobby_error") all += e.ToString() + "\n";
    return all;
  }();
}

TEST_P(LobbyAgainstServiceTest, QuickJoinWithNobodyThereGetsABot) {
  LobbyPlayerSide& p = AddPlayer(/*withBots=*/true);
  p.manager->Authenticate();
  ASSERT_TRUE(Until([&] { return p.manager->joinedLobby().has_value(); }, 5));
  p.manager->QuickJoinLobby();
  ASSERT_TRUE(Until([&] { return p.manager->IsInFakeLobby(); }, 8));
  EXPECT_TRUE(p.manager->IsAcceptedLobby());
  EXPECT_TRUE(p.manager->joinedLobby()->isPrivate);
  ASSERT_NE(p.manager->GetRemotePlayerInLobby(), nullptr);

  // Nobody else finds or quick-joins the bot lobby.
  LobbyPlayerSide& other = AddPlayer();
  other.manager->Authenticate();
  ASSERT_TRUE(Until([&] { return other.manager->joinedLobby().has_value(); }, 5));
  other.manager->RefreshLobbyListNearWorld(true);
  Step(3);
  EXPECT_TRUE(other.manager->allLobies().empty()) << [&] {
    std::string rows;
    for (const auto& l : other.manager->allLobies()) rows += l.id + " hosted by " + l.hostId + "\n";
    return rows + "the bot lobby is " + p.manager->joinedLobby()->id + ", its player " + p.manager->playerId();
  }();
  EXPECT_TRUE(p.manager->IsInFakeLobby());
  Step(40);  // the bot lobby lives on its heartbeats
  EXPECT_TRUE(p.manager->IsInFakeLobby());
  EXPECT_EQ(LobbyErrors("HandleLobbyPolling"), 0);
}

INSTANTIATE_TEST_SUITE_P(Transports, LobbyAgainstServiceTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "OverHttp" : "InProcess";
                         });

}  // namespace
