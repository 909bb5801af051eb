// Two lobby managers against one lobby service: the own lobby and the list,
// the join with a person (accept, reject, cancel), readiness, the battle's
// start up to the relay and its finish, the lost opponent, and what each kind
// of service error leads to. Time runs on the engine's clocks.
#include "LobbyFixture.h"

namespace {

using P = PlayerStateType;

// The relay and networking layer as the manager drives them: what was asked,
// and the answers to give.
struct RelayScript {
  // An empty value makes createRelay answer with no code, which is how a test scripts a failed
  // allocation. It is read at the moment of the call, so a test can change it between two starts.
  std::optional<std::string> hostCode = "RELAY-1";
  bool joinOk = true;
  std::vector<std::string> joined;  // codes the client side joined
  // Counts requests, not successes: it goes up before the answer is given, so a failed allocation
  // still counts as one.
  int allocations = 0;
  int shutdowns = 0;
  std::vector<std::string> loadedScenes;

  // Both managers use the one static battleLink, so these records mix the host's and the guest's
  // calls. Every hook captures this object, which therefore has to live as long as the managers
  // can call the link. createRelay and joinRelay answer before they return, so the manager's
  // callback runs inside its own call.
  void Install() {
    OnlineBattleLink& link = CustomLobbyManager::battleLink;
    link.createRelay = [this](std::function<void(std::optional<std::string>)> done) {
      ++allocations;
      done(hostCode);
    };
    link.joinRelay = [this](const std::string& code, std::function<void(bool)> done) {
      // Recorded before the answer, so a join that fails is listed too.
      joined.push_back(code);
      done(joinOk);
    };
    link.shutdownNetwork = [this] { ++shutdowns; };
    link.loadNetworkScene = [this](const std::string& scene) { loadedScenes.push_back(scene); };
  }
};

class LobbyFlowTest : public LobbyFixture {
 protected:
  // The base SetUp replaces battleLink with an empty one, so the hooks go in after it. The relay's
  // own counters are not reset here and keep adding up when a test calls SetUp again for its next
  // case.
  void SetUp() override {
    LobbyFixture::SetUp();
    relay.Install();
  }

  // Host and joiner signed in, the joiner in the host's lobby from a list row.
  void Pair(bool accept) {
    // The pointers stay good when more players are added, because the fixture holds each side
    // through a unique_ptr. They end with TearDown, which clears the players, so a test that sets
    // up again has to call Pair again before using them.
    host = &AddPlayer();
    guest = &AddPlayer();
    SignIn(*host);
    SignIn(*guest);
    // A copy, because the host's own record goes on changing with its polls while the guest joins.
    const net::Lobby hostLobby = *host->manager->joinedLobby();
    guest->manager->DestroyAndJoinLobby(hostLobby);
    // The two sides get here at different moments, so both are awaited. A lone host does not count
    // as being in a request lobby, even though its lobby state is already IN_REQUEST.
    ASSERT_TRUE(RunUntil([&] { return host->manager->IsInRequestLobby() && guest->manager->IsInRequestLobby(); }));
    if (!accept) return;
    // Only the host changes the state; the guest has to pick it up from the service, hence the
    // second wait for both.
    host->manager->ChangeLobbyState(LobbyStateType::ACCEPTED);
    ASSERT_TRUE(RunUntil([&] { return host->manager->IsAcceptedLobby() && guest->manager->IsAcceptedLobby(); }));
  }
  // Needs the host to be in a lobby, as it dereferences the optional. Tests take the id before the
  // step that may replace the lobby and compare against that copy later.
  std::string HostLobbyId() const { return host->manager->joinedLobby()->id; }

  RelayScript relay;
  LobbyPlayerSide* host = nullptr;
  LobbyPlayerSide* guest = nullptr;
};

TEST_F(LobbyFlowTest, SignInMakesAnOwnLobbyAndTheListShowsTheOthers) {
  LobbyPlayerSide& a = AddPlayer();
  LobbyPlayerSide& b = AddPlayer();
  SignIn(a);
  SignIn(b);
  // A reference into the manager's current lobby, used only before more frames run.
  const net::Lobby& own = *a.manager->joinedLobby();
  EXPECT_EQ(own.name, a.manager->playerId());
  EXPECT_TRUE(a.manager->IsLobbyHost());
  EXPECT_TRUE(a.manager->IsPlayerInLobby());
  // The state stored at the service is IN_REQUEST from the start, but without a second member
  // there is no request to answer.
  EXPECT_FALSE(a.manager->IsInRequestLobby());
  EXPECT_EQ(ServiceValue(own.id, LobbyKeys::KEY_LOBBY_STATE), "IN_REQUEST");
  EXPECT_EQ(ServiceValue(own.id, LobbyKeys::KEY_LOBBY_VERSION), "3");
  EXPECT_EQ(a.joinedEvents, 1);
  EXPECT_NE(a.manager->playerId(), b.manager->playerId());

  // The next periodic refresh lists the other player's lobby, never the own one.
  ASSERT_TRUE(RunUntil([&] { return b.listEvents >= 2; }, 10));
  ASSERT_EQ(b.manager->allLobies().size(), 1u);
  // A lobby carries its owner's player id as its name, which is how the list entry is matched to
  // player a.
  EXPECT_EQ(b.manager->allLobies()[0].name, a.manager->playerId());
  EXPECT_EQ(b.manager->allLobies()[0].lobbyCode, "");  // as a non-member sees it
}

TEST_F(LobbyFlowTest, AcceptedJoinStopsTheListAndBothSeeTheOther) {
  Pair(/*accept=*/true);
  EXPECT_TRUE(host->screens.shown.empty() || !host->screens.Has("error:6"));
  EXPECT_TRUE(guest->manager->GetRemotePlayerInLobby() != nullptr);
  EXPECT_EQ(guest->manager->GetRemotePlayerInLobby()->id, host->manager->playerId());
  EXPECT_EQ(host->manager->GetRemotePlayerInLobby()->id, guest->manager->playerId());
  // The guest's own lobby was deleted before it joined.
  EXPECT_EQ(service.lobbies().size(), 1u);
  // The baseline is taken after the pairing, so queries made while both players still had open
  // lobbies do not count. The 15 s that follow are longer than the 10 s in which the sign-in test
  // expects a periodic refresh.
  const int queries = service.Calls("lobby.query");
  Run(15);
  EXPECT_EQ(service.Calls("lobby.query"), queries) << "an accepted lobby refreshes no list";
  EXPECT_TRUE(host->manager->IsAcceptedLobby());
  // Neither counter can go down, so a zero sum means that neither side left.
  EXPECT_EQ(host->leftEvents + guest->leftEvents, 0);
}

TEST_F(LobbyFlowTest, RejectedGuestLearnsItOnItsNextPoll) {
  Pair(/*accept=*/false);
  const std::string lobbyId = HostLobbyId();
  // The kick reaches only the service. The guest gets no message and finds out when a poll no
  // longer has it in the lobby, so the test waits for its left event.
  host->manager->KickPlayer(guest->manager->playerId());
  ASSERT_TRUE(RunUntil([&] { return guest->leftEvents == 1; }, 5));
  EXPECT_TRUE(guest->screens.Has("clientRequestEnded"));
  // The screen made a new own lobby; the host is alone again, still waiting.
  ASSERT_TRUE(RunUntil([&] { return guest->manager->joinedLobby().has_value(); }, 5));
  EXPECT_NE(guest->manager->joinedLobby()->id, lobbyId);
  EXPECT_TRUE(guest->manager->IsLobbyHost());
  Run(2);
  // The host also needs a poll to see the member list shrink from 2 to 1, which the 2 s above
  // allow for.
  EXPECT_EQ(host->manager->joinedLobby()->players.size(), 1u);
  EXPECT_EQ(host->leftEvents, 0);
}

TEST_F(LobbyFlowTest, CancelledRequestTellsTheHost) {
  Pair(/*accept=*/false);
  guest->manager->LeaveLobby(false);
  ASSERT_TRUE(RunUntil([&] { return guest->leftEvents == 1; }, 5));
  // The host has raised no left event, so its pending request is closed through the screen hook
  // alone.
  ASSERT_TRUE(RunUntil([&] { return host->screens.Has("hostRequestEnded"); }, 5));
  EXPECT_EQ(host->leftEvents, 0) << "an unaccepted lobby stays";
  // The popup for a lost opponent belongs to accepted lobbies;
  // OpponentLeavingAnAcceptedLobbyGivesTheHostANewLobby shows the same leave with info:0 and a new
  // lobby for the host.
  EXPECT_FALSE(host->screens.Has("info:0"));
}

TEST_F(LobbyFlowTest, RejoiningTheSameHostIsNotTakenForALostHost) {
  Pair(/*accept=*/false);
  // Copied while the guest is still a member, so the second join starts from an old view of the
  // lobby, as a list row would give.
  const net::Lobby hostLobby = *host->manager->joinedLobby();
  guest->manager->LeaveLobby(false);
  // Both conditions matter: the left event comes first, and the new own lobby that its handler
  // asks for arrives some frames later.
  ASSERT_TRUE(RunUntil([&] { return guest->leftEvents == 1 && guest->manager->joinedLobby(); }, 5));
  ASSERT_TRUE(RunUntil([&] { return host->manager->joinedLobby()->players.size() == 1; }, 5));
  // The host, alone, sent no new liveness code meanwhile.
  guest->manager->DestroyAndJoinLobby(hostLobby);
  ASSERT_TRUE(RunUntil([&] { return guest->manager->IsInRequestLobby(); }, 5));
  Run(12);
  // error:10 is what a guest shows when it takes its host for gone. The count of 1 below is the
  // guest's own earlier leave; a false alarm would make it 2.
  EXPECT_FALSE(guest->screens.Has("error:10"));
  EXPECT_EQ(guest->leftEvents, 1);
  EXPECT_TRUE(guest->manager->IsInRequestLobby());
}

TEST_F(LobbyFlowTest, JoiningElsewhereWhileWaitingLeavesTheHostsLobby) {
  Pair(/*accept=*/false);
  LobbyPlayerSide& third = AddPlayer();
  SignIn(third);
  const std::string hostLobby = HostLobbyId();
  // The code is read from the third player's own view, since a lobby seen from outside has an
  // empty code.
  guest->manager->JoinLobbyByCode(third.manager->joinedLobby()->lobbyCode);
  ASSERT_TRUE(RunUntil([&] { return guest->manager->joinedLobby()->id == third.manager->joinedLobby()->id; }, 5));
  ASSERT_NE(service.Find(hostLobby), nullptr) << "only the host deletes a lobby";
  // One player left means the host alone: the guest was removed from the first lobby when it
  // moved.
  EXPECT_EQ(service.Find(hostLobby)->players.size(), 1u);
  // Moving from one lobby to another raises no left event. If it did, the screen's handler would
  // create an own lobby in the middle of the join.
  EXPECT_EQ(guest->leftEvents, 0);
  EXPECT_EQ(LobbyErrors("JoinLobbyByCode"), 0);
}

TEST_F(LobbyFlowTest, OpponentLeavingAnAcceptedLobbyGivesTheHostANewLobby) {
  Pair(/*accept=*/true);
  const std::string lobbyId = HostLobbyId();
  guest->manager->LeaveLobby(false);
  // The host's left handler then creates the new lobby, so the wait for joinedLobby further down
  // is a separate step.
  ASSERT_TRUE(RunUntil([&] { return host->leftEvents == 1; }, 5));
  EXPECT_TRUE(host->screens.Has("info:0"));  // OPPONENT_HAS_LEFT
  ASSERT_TRUE(RunUntil([&] { return host->manager->joinedLobby().has_value(); }, 5));
  EXPECT_NE(host->manager->joinedLobby()->id, lobbyId);
  Run(3);
  EXPECT_EQ(host->leftEvents, 1) << "one leave, one new lobby";
}

TEST_F(LobbyFlowTest, ReadyStartJoinAndFinish) {
  Pair(/*accept=*/true);
  const std::string lobbyId = HostLobbyId();
  const std::string hostId = host->manager->playerId(), guestId = guest->manager->playerId();
  host->manager->UpdatePlayerState(P::READY, false, false);
  Run(3);
  EXPECT_EQ(relay.allocations, 0) << "the host waits for the other member";
  guest->manager->UpdatePlayerState(P::READY, false, false);
  // The guest's IN_GAME at the service stands at the end of a chain: the host allocates, writes
  // the code to the lobby, and the guest reads it and joins. One wait therefore covers everything
  // checked next.
  ASSERT_TRUE(RunUntil([&] { return State(ServiceMember(lobbyId, guestId)) == "IN_GAME"; }, 10));
  EXPECT_EQ(relay.allocations, 1);
  EXPECT_EQ(ServiceValue(lobbyId, LobbyKeys::KEY_LOBBY_RELAY_CODE), "RELAY-1");
  // The values are stored as text. For a missing key ServiceValue gives "(none)", on which stoi
  // throws, so a start that forgot to write them fails the test here.
  const int background = std::stoi(ServiceValue(lobbyId, LobbyKeys::KEY_LOBBY_GAME_BACKGROUND));
  const int distance = std::stoi(ServiceValue(lobbyId, LobbyKeys::KEY_LOBBY_GAME_DISTANCE));
  EXPECT_GE(background, 0);
  EXPECT_LE(background, 5);
  EXPECT_GE(distance, 1050);
  EXPECT_LE(distance, 1999);
  // The link is shared, so exactly one scene and one joined code mean that one side loaded the
  // scene and one side joined, not both.
  EXPECT_EQ(relay.loadedScenes, std::vector<std::string>{"GameSceneOnline"});
  EXPECT_EQ(relay.joined, std::vector<std::string>{"RELAY-1"});
  EXPECT_EQ(State(ServiceMember(lobbyId, hostId)), "IN_GAME");
  EXPECT_TRUE(host->manager->inGame());
  EXPECT_TRUE(guest->manager->inGame());
  Run(5);
  EXPECT_EQ(relay.allocations, 1) << "no second start while in game";

  // The argument tells whether the caller won: after true for the host and false for the guest,
  // the win counts below are 1 and 0.
  host->manager->FinishGame(true);
  guest->manager->FinishGame(false);
  ASSERT_TRUE(RunUntil([&] { return !host->manager->inGame() && !guest->manager->inGame(); }, 5));
  Run(2);
  // "0" is the code's value when no battle is open. It has to be back before a rematch, or a ready
  // guest would join the finished relay.
  EXPECT_EQ(ServiceValue(lobbyId, LobbyKeys::KEY_LOBBY_RELAY_CODE), "0");
  EXPECT_EQ(State(ServiceMember(lobbyId, hostId)), "IN_LOBBY");
  EXPECT_EQ(State(ServiceMember(lobbyId, guestId)), "IN_LOBBY");
  EXPECT_EQ(host->manager->GetLocalPlayerNumWins(), 1);
  EXPECT_EQ(guest->manager->GetLocalPlayerNumWins(), 0);
  EXPECT_TRUE(host->manager->IsAcceptedLobby()) << "a rematch runs in the same lobby";
  const std::vector<std::string> events = Analytics::eventNames();
  // Both managers finished the game and write to the same Analytics record, yet the battle is
  // counted once.
  EXPECT_EQ(std::count(events.begin(), events.end(), "finish_online_game"), 1);
}

TEST_F(LobbyFlowTest, RelayAllocationFailureBringsBothBackToPlanning) {
  // Set before the pairing only for clarity of the script; the value is read when the host
  // allocates.
  relay.hostCode = std::nullopt;
  Pair(/*accept=*/true);
  const std::string lobbyId = HostLobbyId();
  host->manager->UpdatePlayerState(P::READY, false, false);
  guest->manager->UpdatePlayerState(P::READY, false, false);
  ASSERT_TRUE(RunUntil([&] { return relay.allocations == 1; }, 10));
  // Read from the service rather than from the manager, so it also proves that the host's return
  // to IN_LOBBY was sent.
  ASSERT_TRUE(RunUntil([&] { return State(ServiceMember(lobbyId, host->manager->playerId())) == "IN_LOBBY"; }, 5));
  EXPECT_FALSE(host->manager->inGame());
  EXPECT_EQ(LobbyErrors("StartGame"), 1);
  EXPECT_TRUE(host->screens.Has("endLoading"));
  Run(5);
  EXPECT_EQ(relay.allocations, 1) << "no retry until the host presses fight again";
  EXPECT_EQ(ServiceValue(lobbyId, LobbyKeys::KEY_LOBBY_RELAY_CODE), "0");
  EXPECT_TRUE(relay.joined.empty());
  // Fight again: a new start.
  relay.hostCode = "RELAY-2";
  // Only the host presses again. The guest's READY from the first attempt still stands, so this
  // single update is enough for a new start.
  host->manager->UpdatePlayerState(P::READY, false, false);
  ASSERT_TRUE(RunUntil([&] { return relay.joined == std::vector<std::string>{"RELAY-2"}; }, 10));
}

TEST_F(LobbyFlowTest, RelayJoinFailureBringsBothBackToPlanning) {
  relay.joinOk = false;
  Pair(/*accept=*/true);
  const std::string lobbyId = HostLobbyId();
  host->manager->UpdatePlayerState(P::READY, false, false);
  guest->manager->UpdatePlayerState(P::READY, false, false);
  // The code is recorded even though the join fails, so this wait ends at the failed attempt.
  ASSERT_TRUE(RunUntil([&] { return relay.joined.size() == 1; }, 10));
  Run(0.2);
  EXPECT_EQ(LobbyErrors("JoinGame"), 1);
  // The guest goes back to planning; the host, waiting in its started
  // battle, sees it and leaves the battle too.
  ASSERT_TRUE(RunUntil([&] { return !host->manager->inGame(); }, 5));
  Run(2);
  EXPECT_FALSE(guest->manager->inGame());
  EXPECT_EQ(State(ServiceMember(lobbyId, guest->manager->playerId())), "IN_LOBBY");
  EXPECT_EQ(State(ServiceMember(lobbyId, host->manager->playerId())), "IN_LOBBY");
  EXPECT_EQ(ServiceValue(lobbyId, LobbyKeys::KEY_LOBBY_RELAY_CODE), "0");
  EXPECT_GE(relay.shutdowns, 1) << "the host's networking was shut down";
  Run(5);
  // Five more seconds with the count still at 1 show that the guest does not go on trying the same
  // code.
  EXPECT_EQ(relay.joined.size(), 1u) << "no join with a dead code";
}

TEST_F(LobbyFlowTest, FailedRelayCodeResetStillEndsTheBattleAndIsSentAgain) {
  Pair(/*accept=*/true);
  const std::string lobbyId = HostLobbyId();
  host->manager->UpdatePlayerState(P::READY, false, false);
  guest->manager->UpdatePlayerState(P::READY, false, false);
  ASSERT_TRUE(RunUntil([&] { return guest->manager->inGame() && relay.joined.size() == 1; }, 10));
  // Gives the start's own lobby writes time to finish, so that the failure armed next falls on the
  // write made by FinishGame.
  Run(1);
  service.FailNext("lobby.update", 16500);
  host->manager->FinishGame(true);
  guest->manager->FinishGame(false);
  // The battle ends locally although the reset failed. The "0" awaited below can then come only
  // from a later write, as the first one was refused.
  ASSERT_TRUE(RunUntil([&] { return !host->manager->inGame(); }, 5));
  EXPECT_EQ(LobbyErrors("FinishGame"), 1);
  ASSERT_TRUE(RunUntil([&] { return ServiceValue(lobbyId, LobbyKeys::KEY_LOBBY_RELAY_CODE) == "0"; }, 5));
  EXPECT_EQ(State(ServiceMember(lobbyId, host->manager->playerId())), "IN_LOBBY");
  // The guest, ready for a rematch, does not join the old relay.
  guest->manager->UpdatePlayerState(P::READY, false, false);
  Run(3);
  // Still the one join from the first battle: with the code at "0", being ready is not enough to
  // make the guest join.
  EXPECT_EQ(relay.joined.size(), 1u);
}

TEST_F(LobbyFlowTest, SilentOpponentIsRemovedAndTheHostGetsANewLobby) {
  Pair(/*accept=*/true);
  // The guest's device goes silent: its object stops running, nothing is sent.
  guest->manager->SetEnabled(false);
  // Nothing announces the loss, so the host has to notice the silence itself; the limit is
  // therefore 25 s and not the 5 s used for a plain leave.
  ASSERT_TRUE(RunUntil([&] { return host->leftEvents == 1; }, 25));
  EXPECT_TRUE(host->screens.Has("info:0"));
  // The two sides report the loss differently: the host shows info:0, while error:10 is the
  // guest's message for a lost host.
  EXPECT_FALSE(host->screens.Has("error:10"));
}

TEST_F(LobbyFlowTest, SilentHostMakesTheGuestLeave) {
  Pair(/*accept=*/true);
  host->manager->SetEnabled(false);
  ASSERT_TRUE(RunUntil([&] { return guest->leftEvents == 1; }, 25));
  EXPECT_TRUE(guest->screens.Has("error:10"));  // PLAYER_LEFT_GAME
  // Being a lobby host again means that the guest's left handler has created its own lobby.
  ASSERT_TRUE(RunUntil([&] { return guest->manager->IsLobbyHost(); }, 5));
}

// ---- errors ----

class LobbyErrorTest : public LobbyFixture {};

TEST_F(LobbyErrorTest, PollErrorsAreSortedByReason) {
  // The three flags are exclusive outcomes, and each row sets exactly one: the poll error is
  // ignored, it counts as having left the lobby, or it ends online mode.
  struct Case {
    const char* label;
    int reason;
    bool stillJoined;  // the same lobby
    bool leftLobby;
    bool disconnected;
  };
  const Case cases[] = {
      {"rate_limited_is_ignored", 16429, true, false, false},
      {"lobby_not_found_is_a_left_lobby", 16001, false, true, false},
      {"no_open_lobby_is_other", 16006, false, false, true},
      {"other_ends_online_mode", 16500, false, false, true},
      {"unreachable_ends_online_mode", 17001, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Each row gets a fresh engine and service. The framework has already called SetUp and will
    // call TearDown once more, so tearing down first keeps the calls paired.
    TearDown();
    SetUp();
    LobbyPlayerSide& p = AddPlayer();
    SignIn(p);
    const std::string lobbyId = p.manager->joinedLobby()->id;
    Run(2);
    // The count is read before the failure is armed, so the wait below ends with the poll that
    // receives it. The 0.2 s after it are 4 frames, in which the answer reaches the manager.
    const int polls = service.Calls("lobby.get");
    service.FailNext("lobby.get", c.reason);
    ASSERT_TRUE(RunUntil([&] { return service.Calls("lobby.get") > polls; }, 5));
    Run(0.2);
    EXPECT_EQ(LobbyErrors("HandleLobbyPolling"), 1);
    // False both without a lobby and with a different one, so it also holds when the left handler
    // has already made a new lobby.
    EXPECT_EQ(p.manager->joinedLobby() && p.manager->joinedLobby()->id == lobbyId, c.stillJoined);
    EXPECT_EQ(p.leftEvents, c.leftLobby ? 1 : 0);
    EXPECT_EQ(!p.manager->connected(), c.disconnected);
    EXPECT_EQ(p.screens.Has("exitOnline:12"), c.disconnected);
    if (c.stillJoined) {  // the polls go on, 1.1 s later
      const int after = service.Calls("lobby.get");
      Run(1.5);
      EXPECT_GT(service.Calls("lobby.get"), after);
    }
    if (c.leftLobby) {
      ASSERT_TRUE(RunUntil([&] { return p.manager->joinedLobby().has_value(); }, 5));
      EXPECT_NE(p.manager->joinedLobby()->id, lobbyId) << "a new own lobby";
    }
    if (c.disconnected) {  // nothing more is sent
      // Sums three kinds of calls whose counts only grow, so an unchanged sum after 20 s means
      // that polling, heartbeat and list refresh have all stopped.
      const int after = service.Calls("lobby.get") + service.Calls("lobby.heartbeat") + service.Calls("lobby.query");
      Run(20);
      EXPECT_EQ(service.Calls("lobby.get") + service.Calls("lobby.heartbeat") + service.Calls("lobby.query"), after);
    }
  }
}

TEST_F(LobbyErrorTest, ListRefreshErrorsFromTheButtonOrNot) {
  struct Case {
    const char* label;
    bool fromButton;
    int reason;
    bool disconnected;
  };
  // The same reason leads to different ends: from the button, everything here but rate limiting
  // closes online mode, while a periodic refresh only logs its failure.
  const Case cases[] = {
      {"button_rate_limited_logs", true, 16429, false},  {"button_not_found_ends", true, 16001, true},
      {"button_no_open_lobby_ends", true, 16006, true},  {"button_other_ends", true, 16500, true},
      {"periodic_rate_limited_logs", false, 16429, false}, {"periodic_other_logs", false, 16500, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TearDown();
    SetUp();
    LobbyPlayerSide& p = AddPlayer();
    SignIn(p);
    // Waits for the first list, so that the failure armed next meets the refresh requested below
    // and not the one that follows sign-in.
    ASSERT_TRUE(RunUntil([&] { return p.listEvents == 1; }, 5));
    service.FailNext("lobby.query", c.reason);
    p.manager->RefreshLobbyListNearWorld(c.fromButton);
    Run(3);
    EXPECT_EQ(LobbyErrors("RefreshLobbyListNearWorld"), 1);
    // The count stays at the 1 awaited above. The 3 s have to end before the next periodic
    // refresh, which would add a list event of its own.
    EXPECT_EQ(p.listEvents, 1) << "no list event after a failure";
    EXPECT_EQ(!p.manager->connected(), c.disconnected);
    EXPECT_EQ(p.screens.Has("exitOnline:11"), c.disconnected);
  }
}

TEST_F(LobbyErrorTest, FailedJoinsRaiseTheLeftLobbyEvent) {
  // op is the service call made to fail, method the name expected in the lobby_error event, and
  // popup the text expected in the ScreenLog. The join action takes the other player's lobby,
  // which the quick join ignores.
  struct Case {
    const char* label;
    const char* op;
    std::function<void(CustomLobbyManager&, const net::Lobby& other)> join;
    const char* method;
    const char* popup;
  };
  const Case cases[] = {
      {"list_row", "lobby.joinById", [](auto& m, auto& other) { m.DestroyAndJoinLobby(other); },
       "DestroyAndJoinLobby", "error:6"},
      {"by_code", "lobby.joinByCode", [](auto& m, auto& other) { m.JoinLobbyByCode(other.lobbyCode); },
       "JoinLobbyByCode", "error:5"},
      {"quick_join", "lobby.quickJoin", [](auto& m, auto&) { m.QuickJoinLobby(); }, "QuickJoinLobby", "error:4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TearDown();
    SetUp();
    LobbyPlayerSide& a = AddPlayer();
    LobbyPlayerSide& b = AddPlayer();
    SignIn(a);
    SignIn(b);
    const std::string ownId = b.manager->joinedLobby()->id;
    // Only the join call fails. The player's own lobby has been given up for it by then, so the
    // player is left without one, and the left event is what gets it a new one.
    service.FailNext(c.op, 16003, "lobby full");
    c.join(*b.manager, *a.manager->joinedLobby());
    ASSERT_TRUE(RunUntil([&] { return b.leftEvents == 1; }, 5));
    EXPECT_EQ(LobbyErrors(c.method), 1);
    EXPECT_TRUE(b.screens.Has(c.popup));
    ASSERT_TRUE(RunUntil([&] { return b.manager->joinedLobby().has_value(); }, 5));
    EXPECT_NE(b.manager->joinedLobby()->id, ownId) << "a new own lobby after the old one was deleted";
    Run(5);
    // After 5 s there is still one left event, so the recovery does not set off a second round.
    EXPECT_EQ(b.leftEvents, 1);
    EXPECT_EQ(LobbyErrors("HandleLobbyPolling"), 0) << "no poll of the deleted lobby";
  }
}

TEST_F(LobbyErrorTest, SignInAndOwnLobbyFailuresEndOnlineMode) {
  struct Case {
    const char* label;
    const char* op;
    const char* method;
  };
  // The first row fails before there is a player id, the second after a good sign-in when the own
  // lobby is made. Both must end with the same exit message and no lobby.
  const Case cases[] = {{"sign_in", "auth.signIn", "Authenticate"}, {"create", "lobby.create", "CreateLobby"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TearDown();
    SetUp();
    LobbyPlayerSide& p = AddPlayer();
    service.FailNext(c.op, 16500);
    // Called directly, because the SignIn helper asserts that an own lobby appears.
    p.manager->Authenticate();
    Run(2);
    EXPECT_FALSE(p.manager->connected());
    EXPECT_TRUE(p.screens.Has("exitOnline:11"));
    EXPECT_EQ(LobbyErrors(c.method), 1);
    EXPECT_FALSE(p.manager->joinedLobby().has_value());
  }
}

TEST_F(LobbyErrorTest, AnswersForALeftLobbyNeverBringItBack) {
  LobbyPlayerSide& p = AddPlayer();
  // With the handler's new lobby switched off, a lobby present at the end could only have come
  // from a late answer.
  p.recreateOnLeft = false;
  SignIn(p);
  Run(1.2);  // a poll is due about now
  p.manager->UpdatePlayerState(P::READY, false, false);  // an answer in flight
  // No frame runs between the update and this call, so the update's answer comes after the manager
  // has already decided to leave.
  p.manager->LeaveLobby(false);
  Run(3);
  EXPECT_EQ(p.leftEvents, 1);
  EXPECT_FALSE(p.manager->joinedLobby().has_value());
}

// Over a network a poll can reach the service after the player's own leave
// or delete of that lobby, and both answers come back together. The poll's
// answer ("not found", or a lobby without this player) says nothing: one
// left event, one new own lobby, no error.
TEST_F(LobbyFlowTest, APollOvertakenByTheReleaseOfItsLobbySaysNothing) {
  struct Case {
    const char* label;
    const char* release;  // the call that gives the lobby up
    bool asGuest;         // the guest leaves the host's lobby, or one quick-joins alone
  };
  const Case cases[] = {
      {"guest_leaves_the_hosts_lobby", "lobby.removePlayer", true},
      {"quick_join_deletes_the_own_lobby", "lobby.delete", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TearDown();
    SetUp();
    LobbyPlayerSide* p = nullptr;
    std::string released;
    if (c.asGuest) {
      Pair(false);
      p = guest;
      released = HostLobbyId();
    } else {
      p = &AddPlayer();
      SignIn(*p);
      released = p->manager->joinedLobby()->id;
    }
    // Held calls wait at the service until Release, which lets the test choose the order in which
    // they are carried out.
    service.Hold("lobby.get");
    ASSERT_TRUE(RunUntil([&] { return service.Held("lobby.get") == 1; }, 5));  // a poll on its way
    service.Hold(c.release);
    if (c.asGuest) p->manager->LeaveLobby(false);
    else p->manager->QuickJoinLobby();
    ASSERT_TRUE(RunUntil([&] { return service.Held(c.release) == 1; }, 5));
    const int polls = service.Calls("lobby.get");
    // The leave or delete is let through first, then the older poll, so the poll finds the lobby
    // already given up. No frame runs between the two, so the manager receives both answers
    // together.
    service.Release(c.release);
    service.Release("lobby.get");
    // The held poll is counted only once it is released, so the count must have grown past the
    // value read while it was waiting.
    ASSERT_GT(service.Calls("lobby.get"), polls);  // the late poll was answered
    Run(3);

    const std::string& me = p->manager->playerId();
    int ownLobbies = 0;
    for (const auto& [id, lobby] : service.lobbies()) ownLobbies += lobby.hostId == me;
    // Two would mean that the late poll was also taken for a lost lobby and led to a second
    // creation.
    EXPECT_EQ(ownLobbies, 1);
    ASSERT_TRUE(p->manager->joinedLobby().has_value());
    EXPECT_NE(p->manager->joinedLobby()->id, released);
    EXPECT_TRUE(p->manager->IsLobbyHost());
    // The guest's own leave gives one event. The lone quick join finds no other lobby and goes
    // straight to a new own one, without a left event.
    EXPECT_EQ(p->leftEvents, c.asGuest ? 1 : 0);
    EXPECT_FALSE(p->screens.Has("clientRequestEnded"));
    EXPECT_EQ(LobbyErrors("HandleLobbyPolling"), 0);
  }
}

// ---- the signed-in handler ----

TEST_F(LobbyErrorTest, SignedInHandlerRunsOnce) {
  LobbyPlayerSide& p = AddPlayer();
  SignIn(p);
  Run(2);
  ASSERT_EQ(service.Calls("lobby.create"), 1);
  // The token is refused: the client signs in again by itself. The lobby
  // work does not start a second time.
  const int signIns = service.Calls("auth.signIn");
  // The refusal hits an ordinary poll, so the new sign-in is started by the client and not by a
  // call to Authenticate.
  service.FailNext("lobby.get", 16010, "not signed in");
  ASSERT_TRUE(RunUntil([&] { return service.Calls("auth.signIn") > signIns; }, 5));
  Run(2);
  EXPECT_EQ(service.Calls("lobby.create"), 1);
  EXPECT_TRUE(p.manager->connected());
  // The joined lobby is still the one the player hosts at the service, so signing in again neither
  // replaced nor dropped it.
  EXPECT_EQ(p.manager->joinedLobby()->id, service.HostedBy(p.manager->playerId())->id);
}

TEST_F(LobbyErrorTest, SignedInHandlerGoesWithItsManager) {
  // Both managers are given the same client, so the sign-in begun by the first is still under way
  // when the second takes over.
  auto client = NewClient();
  LobbyPlayerSide& first = AddPlayer(false, client);
  first.manager->Authenticate();
  eng::Engine::Step(kFrame);  // initialised; the sign-in is now in flight
  ASSERT_EQ(service.Calls("auth.signIn"), 1);
  eng::DestroyImmediate(first.manager->gameObject());
  // The object is gone, and the fixture's left handler checks this pointer before using the
  // manager.
  first.manager = nullptr;
  // The sign-in ends in the next pump, made by a later manager of the same run.
  LobbyPlayerSide& second = AddPlayer(false, client);
  second.recreateOnLeft = false;
  second.manager->Authenticate();
  ASSERT_TRUE(RunUntil([&] { return second.manager->joinedLobby().has_value(); }, 5));
  Run(2);
  // Had the first manager's handler stayed registered, the same sign-in would have made a lobby
  // for each manager, 2 calls in place of 1.
  EXPECT_EQ(service.Calls("lobby.create"), 1) << "the gone manager's handler did not run";
  // The second Authenticate uses the sign-in already in flight and sends none of its own.
  EXPECT_EQ(service.Calls("auth.signIn"), 1);
}

TEST_F(LobbyErrorTest, SecondVisitInARunStartsAfterTheDelay) {
  auto client = NewClient();
  LobbyPlayerSide& first = AddPlayer(false, client);
  SignIn(first);
  first.manager->LeaveLobby(true);
  eng::DestroyImmediate(first.manager->gameObject());
  first.manager = nullptr;
  Run(1);
  LobbyPlayerSide& second = AddPlayer(false, client);
  second.manager->Authenticate();
  // 20 frames, fewer than the 24 that make up the 1.2 s delay, so no lobby may exist yet; the wait
  // below then covers the rest.
  Run(1.0);
  EXPECT_FALSE(second.manager->joinedLobby().has_value()) << "waits 1.2 s when already signed in";
  ASSERT_TRUE(RunUntil([&] { return second.manager->joinedLobby().has_value(); }, 2));
  // The sign-in belongs to the shared client, so it outlives the first manager and is not
  // repeated.
  EXPECT_EQ(service.Calls("auth.signIn"), 1);
}

// ---- bot lobbies ----

class LobbyBotTest : public LobbyFixture {
 protected:
  // The relay hooks go in before the player signs in and after the base SetUp, which clears the
  // link.
  void SetUp() override {
    LobbyFixture::SetUp();
    relay.Install();
    p = &AddPlayer(/*withBots=*/true);
    SignIn(*p);
    fake = CustomFakeLobbyManager::Instance.get();
    ASSERT_NE(fake, nullptr);
  }
  // The live list held by the game state, not a copy: erasing or clearing it in a test changes
  // what the bot code picks from.
  std::vector<std::shared_ptr<BotPlayer>>& pool() { return state->botPlayers; }
  bool InBotLobby() const { return p->manager->IsInFakeLobby(); }

  RelayScript relay;
  LobbyPlayerSide* p = nullptr;
  CustomFakeLobbyManager* fake = nullptr;
};

TEST_F(LobbyBotTest, TheListShowsTheBotsAfterTheRealLobbies) {
  LobbyPlayerSide& other = AddPlayer();
  SignIn(other);
  const int before = p->listEvents;
  p->manager->RefreshLobbyListNearWorld(true);
  // A new list event alone is not enough, as a list may hold only bots. The wait goes on until a
  // real lobby stands first.
  ASSERT_TRUE(RunUntil([&] {
    return p->listEvents > before && !p->lastList.lobbyList.empty() &&
           std::holds_alternative<net::Lobby>(p->lastList.lobbyList[0]);
  }, 5));
  const auto& list = p->lastList.lobbyList;
  ASSERT_EQ(list.size(), 1 + pool().size());
  ASSERT_TRUE(std::holds_alternative<net::Lobby>(list[0]));
  EXPECT_EQ(std::get<net::Lobby>(list[0]).name, other.manager->playerId());
  for (size_t i = 1; i < list.size(); ++i) {
    ASSERT_TRUE(std::holds_alternative<FakeLobby>(list[i]));
    // The single real lobby takes index 0, so entry i shows bot i - 1: list[1] is pool()[0], and
    // the pool's order is kept.
    EXPECT_EQ(std::get<FakeLobby>(list[i]).BotPlayer->id, pool()[i - 1]->id);
  }
}

TEST_F(LobbyBotTest, QuickJoinWithNoOpenLobbyPlaysABot) {
  p->manager->QuickJoinLobby();
  ASSERT_TRUE(RunUntil([&] { return InBotLobby(); }, 8));
  ASSERT_NE(fake->CurrentBotPlayer, nullptr);
  EXPECT_TRUE(p->screens.Has("request:client:" + fake->CurrentBotPlayer->playerName));
  EXPECT_TRUE(p->manager->IsAcceptedLobby());
  EXPECT_TRUE(p->manager->IsLobbyHost());
  // The bot is never a member at the service, so the count stays at 1. The remote player is the
  // record inside the bot object itself, which the pointer comparison below confirms.
  EXPECT_EQ(p->manager->joinedLobby()->players.size(), 1u);
  EXPECT_EQ(p->manager->GetRemotePlayerInLobby(), &fake->CurrentBotPlayer->lobbyPlayer);
  const std::string lobbyId = p->manager->joinedLobby()->id;
  EXPECT_TRUE(service.Find(lobbyId)->isPrivate) << "nobody else joins a bot lobby";
  EXPECT_EQ(ServiceValue(lobbyId, LobbyKeys::KEY_LOBBY_FAKE), "True");
  EXPECT_EQ(ServiceValue(lobbyId, LobbyKeys::KEY_LOBBY_STATE), "ACCEPTED");

  // The battle: the player's fight button, the bot's simulated readiness.
  p->manager->UpdatePlayerState(P::READY, false, false);
  Run(2);
  EXPECT_EQ(relay.allocations, 0) << "the bot is not ready yet";
  // The bot's readiness comes from this coroutine, started here by the test. Until it runs, the
  // player's READY waits just as it would for a person.
  p->manager->StartCoroutine(fake->SimulateBotLobbyBehavior());
  ASSERT_TRUE(RunUntil([&] { return relay.allocations == 1; }, 12));
  ASSERT_TRUE(RunUntil([&] { return State(ServiceMember(lobbyId, p->manager->playerId())) == "IN_GAME"; }, 5));
  EXPECT_EQ(ServiceValue(lobbyId, LobbyKeys::KEY_LOBBY_RELAY_CODE), "RELAY-1");
  EXPECT_TRUE(relay.joined.empty()) << "nobody joins a bot battle";

  p->manager->FinishGame(false);
  ASSERT_TRUE(RunUntil([&] { return !p->manager->inGame(); }, 5));
  // The player reported a loss, so the win goes to the bot, on its local record; nobody else would
  // write it.
  EXPECT_EQ(*fake->CurrentBotPlayer->LobbyPlayerValue(LobbyKeys::KEY_PLAYER_NUM_WINS), "1");
  EXPECT_EQ(*fake->CurrentBotPlayer->LobbyPlayerValue(LobbyKeys::KEY_PLAYER_STATE), "IN_LOBBY");
  EXPECT_FALSE(fake->IsReady);
  EXPECT_EQ(ServiceValue(lobbyId, LobbyKeys::KEY_LOBBY_RELAY_CODE), "0");
  // In a lobby with a person, an accepted lobby without a second member makes the host leave it.
  // 15 s show that this rule spares bot lobbies.
  Run(15);
  EXPECT_TRUE(InBotLobby()) << "the lone member of a bot lobby is not reset";
  EXPECT_EQ(p->leftEvents, 0);
}

TEST_F(LobbyBotTest, QuickJoinOnAnEmptyPoolPicksNoBot) {
  pool().clear();
  p->manager->QuickJoinLobby();
  ASSERT_TRUE(RunUntil([&] { return p->screens.Has("error:4"); }, 5));
  // As long as the other tests allow for a bot to arrive, so a late one would be noticed.
  Run(8);
  EXPECT_FALSE(InBotLobby());
  EXPECT_TRUE(p->manager->IsLobbyHost()) << "the player waits in a new own lobby";
  // rfind with position 0 matches only at the start of the text, so this looks for the prefix
  // whatever name follows it.
  for (const std::string& s : p->screens.shown) EXPECT_EQ(s.rfind("request:client", 0), std::string::npos) << s;
}

TEST_F(LobbyBotTest, ABotThatLeftThePoolIsReplacedInItsJoin) {
  // Copied, since the bot is erased from the pool below while its join is still waiting.
  const std::string chosen = pool().front()->id;
  const std::string code = p->manager->joinedLobby()->lobbyCode;
  p->manager->StartCoroutine(fake->SimulateJoinFakeLobbyBehavior(chosen, code));  // a bot row's join
  pool().erase(pool().begin());
  ASSERT_TRUE(RunUntil([&] { return InBotLobby(); }, 8));
  ASSERT_NE(fake->CurrentBotPlayer, nullptr);
  // The id is looked up again when the bot arrives; as it is gone by then, another bot from the
  // pool takes its place.
  EXPECT_NE(fake->CurrentBotPlayer->id, chosen);
  EXPECT_NE(p->manager->GetRemotePlayerInLobby(), nullptr);
}

TEST_F(LobbyBotTest, ABotJoinWithNoBotLeftGivesUp) {
  const std::string chosen = pool().front()->id;
  const std::string code = p->manager->joinedLobby()->lobbyCode;
  p->manager->StartCoroutine(fake->SimulateJoinFakeLobbyBehavior(chosen, code));
  // Emptied after the join has started, so there is neither the chosen bot nor a replacement when
  // it tries to complete.
  pool().clear();
  ASSERT_TRUE(RunUntil([&] { return p->screens.Has("closeRequest"); }, 8));
  Run(2);
  EXPECT_FALSE(InBotLobby());
  // The lobby was never marked as a bot lobby at the service, so it stays open to people.
  EXPECT_EQ(ServiceValue(p->manager->joinedLobby()->id, LobbyKeys::KEY_LOBBY_FAKE), "False");
  // Called directly with an unknown bot, the join changes nothing either.
  p->manager->JoinFakeLobby("no-such-bot");
  Run(1);
  EXPECT_FALSE(InBotLobby());
}

TEST_F(LobbyBotTest, LeavingBeforeTheBotArrivesCancelsIt) {
  p->manager->QuickJoinLobby();
  // The first joined event came from the sign-in in SetUp, the second from the lobby made after
  // the quick join found nobody.
  ASSERT_TRUE(RunUntil([&] { return p->joinedEvents >= 2; }, 5));  // the new own lobby, the bot on its way
  p->manager->LeaveLobby(false);
  // Outlasts the bot's delay, so a join that was not cancelled would show up in the checks below.
  Run(8);
  EXPECT_FALSE(InBotLobby());
  EXPECT_EQ(fake->CurrentBotPlayer, nullptr);
}

}  // namespace
