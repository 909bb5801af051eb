// Who sees what, who may do what, and what happens as players come and go:
// views for members, outsiders and removed members; host-only and self-only
// operations; host migration and empty-lobby deletion; heartbeat expiry and
// join codes on the fake clock; quick join's choices.
#include "lobby_fixture.h"

namespace lobbytest {
namespace {

// ---- Visibility -------------------------------------------------------------

enum class Viewer { Host, Member, Removed, Outsider };

// What one kind of viewer should get from lobby.get. The two flags are separate so that a leak of
// the code and a leak of member values fail on their own lines.
struct ViewCase {
  const char* label;
  Viewer viewer;
  bool seesCode;
  bool seesMemberValues;
  const char* players;  // "HM": host then member; "H": host only
};

class VisibilityTest : public LobbyTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(VisibilityTest, LobbyGetShowsTheRightView) {
  const ViewCase& c = GetParam();
  const Player host = SignIn(1), member = SignIn(2), removed = SignIn(3), outsider = SignIn(4);
  const Json lobby = Create(host);
  const std::string id = lobby["id"];
  // The lobby has two places, so this player has to join and be removed before the member can come
  // in. Joining both first would fail with a full lobby.
  JoinById(removed, id);
  Ok(host, "lobby.removePlayer", Json{{"lobbyId", id}, {"playerId", removed.id}});  // rejected by the host
  JoinById(member, id);
  const Player& viewer = c.viewer == Viewer::Host     ? host
                         : c.viewer == Viewer::Member ? member
                         : c.viewer == Viewer::Removed ? removed
                                                       : outsider;
  const Json view = Ok(viewer, "lobby.get", Json{{"lobbyId", id}});
  // Together these two lines allow just two outcomes: the real code, or an empty string. A partly
  // hidden code would fail for every viewer.
  EXPECT_EQ(view["lobbyCode"] == lobby["lobbyCode"], c.seesCode);
  EXPECT_EQ(view["lobbyCode"] == "", !c.seesCode);
  // A member value is left out with its key, not sent blank, so the test looks for the key itself.
  EXPECT_EQ(view["data"].contains("lobbyRelayCode"), c.seesMemberValues);
  EXPECT_TRUE(view["data"].contains("lobbyState"));
  EXPECT_EQ(view["data"]["lobbyState"]["index"], "S1");
  std::string players;
  for (const Json& p : view["players"]) {
    // Any other id becomes "?". Had the removed player stayed in the list, for example, the result
    // would be "H?M" and not "HM".
    players += p["id"] == host.id ? "H" : p["id"] == member.id ? "M" : "?";
    EXPECT_EQ(p["data"].contains("playerPingCode"), c.seesMemberValues);
    EXPECT_TRUE(p["data"].contains("PlayerName"));
  }
  EXPECT_EQ(players, c.players);
  // Every viewer gets the same count and the same host id, whatever else is hidden from them.
  EXPECT_EQ(view["availableSlots"], 0);
  EXPECT_EQ(view["hostId"], host.id);
  EXPECT_FALSE(view.contains("heartbeat"));
}

INSTANTIATE_TEST_SUITE_P(Cases, VisibilityTest,
                         ::testing::Values(ViewCase{"host", Viewer::Host, true, true, "HM"},
                                           ViewCase{"member", Viewer::Member, true, true, "HM"},
                                           ViewCase{"removed_member", Viewer::Removed, false, false, "HM"},
                                           ViewCase{"outsider", Viewer::Outsider, false, false, "HM"}),
                         [](const auto& info) { return std::string(info.param.label); });

// ---- Permissions ------------------------------------------------------------

enum class Who { Host, Member, Outsider };

// One caller trying one operation. ReasonOf gives 0 for a call that succeeds, so allowed and
// refused cases share a single comparison.
struct PermissionCase {
  const char* label;
  Who caller;
  const char* op;
  const char* target;  // playerId argument: "host", "member" or nullptr
  int reason;          // 0: allowed
};

class PermissionTest : public LobbyTest, public ::testing::WithParamInterface<PermissionCase> {};

TEST_P(PermissionTest, IsEnforcedAndARefusalChangesNothing) {
  const PermissionCase& c = GetParam();
  const Player host = SignIn(1), member = SignIn(2), outsider = SignIn(3);
  const std::string id = Create(host)["id"];
  JoinById(member, id);
  // An allowed heartbeat changes only a time. Without this step it would store the same time
  // again, and the check that an allowed call changes the record would fail for it.
  clock.Advance(1000);
  const Player& caller = c.caller == Who::Host ? host : c.caller == Who::Member ? member : outsider;
  Json args{{"lobbyId", id}};
  // The null test comes first because a std::string may not be built from a null pointer. The
  // conversion is needed too: == on two const char* would compare addresses, not text.
  if (c.target) args["playerId"] = std::string(c.target) == "host" ? host.id : member.id;
  const std::string op = c.op;
  // These two operations need data. It is valid here, so a refusal can only come from who is
  // calling.
  if (op == "lobby.update") args["data"] = Json{{"lobbyState", Value("ACCEPTED")}};
  if (op == "lobby.updatePlayer") args["data"] = Json{{"playerMessage", Value("hi", "member")}};
  const std::string before = Stored(id);
  EXPECT_EQ(ReasonOf(caller, op, args), c.reason);
  if (c.reason != 0) {
    EXPECT_EQ(Stored(id), before);
  } else {
    // This holds for a delete as well, since Stored gives an empty string once the record is gone.
    EXPECT_NE(Stored(id), before) << "an allowed " << op << " changes the lobby";
  }
}

// Being host does not cover everything: the host may remove a member but may not edit that
// member's data. A member may edit and remove only itself. Updating, deleting and keeping the
// lobby alive belong to the host alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, PermissionTest,
    ::testing::Values(PermissionCase{"host_updates_lobby", Who::Host, "lobby.update", nullptr, 0},
                      PermissionCase{"member_updates_lobby", Who::Member, "lobby.update", nullptr, 16002},
                      PermissionCase{"outsider_updates_lobby", Who::Outsider, "lobby.update", nullptr, 16002},
                      PermissionCase{"member_updates_itself", Who::Member, "lobby.updatePlayer", "member", 0},
                      PermissionCase{"host_updates_itself", Who::Host, "lobby.updatePlayer", "host", 0},
                      PermissionCase{"host_updates_member", Who::Host, "lobby.updatePlayer", "member", 16002},
                      PermissionCase{"member_updates_host", Who::Member, "lobby.updatePlayer", "host", 16002},
                      PermissionCase{"outsider_updates_member", Who::Outsider, "lobby.updatePlayer", "member", 16002},
                      PermissionCase{"host_kicks_member", Who::Host, "lobby.removePlayer", "member", 0},
                      PermissionCase{"member_leaves", Who::Member, "lobby.removePlayer", "member", 0},
                      PermissionCase{"member_kicks_host", Who::Member, "lobby.removePlayer", "host", 16002},
                      PermissionCase{"outsider_kicks_member", Who::Outsider, "lobby.removePlayer", "member", 16002},
                      PermissionCase{"host_deletes", Who::Host, "lobby.delete", nullptr, 0},
                      PermissionCase{"member_deletes", Who::Member, "lobby.delete", nullptr, 16002},
                      PermissionCase{"outsider_deletes", Who::Outsider, "lobby.delete", nullptr, 16002},
                      PermissionCase{"host_heartbeats", Who::Host, "lobby.heartbeat", nullptr, 0},
                      PermissionCase{"member_heartbeats", Who::Member, "lobby.heartbeat", nullptr, 16002},
                      PermissionCase{"outsider_heartbeats", Who::Outsider, "lobby.heartbeat", nullptr, 16002}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LobbyTest, ARemovedPlayerMayNotActAsAMemberAnyMore) {
  const Player host = SignIn(1), guest = SignIn(2);
  const std::string id = Create(host)["id"];
  JoinById(guest, id);
  Ok(host, "lobby.removePlayer", Json{{"lobbyId", id}, {"playerId", guest.id}});
  EXPECT_EQ(ReasonOf(guest, "lobby.updatePlayer",
                     Json{{"lobbyId", id}, {"playerId", guest.id}, {"data", {{"playerMessage", Value("x")}}}}),
            16002);
  EXPECT_EQ(ReasonOf(guest, "lobby.removePlayer", Json{{"lobbyId", id}, {"playerId", guest.id}}), 16002);
  // The host gets 16002 too when the target is no longer in the lobby, so a repeated removal is an
  // error and not a silent success.
  EXPECT_EQ(ReasonOf(host, "lobby.removePlayer", Json{{"lobbyId", id}, {"playerId", guest.id}}), 16002);
}

// ---- Joining, leaving, host migration -----------------------------------------

TEST_F(LobbyTest, JoinKeepsOrderAndRefusesFullLobbiesAndSecondJoins) {
  const Player host = SignIn(1), guest = SignIn(2), third = SignIn(3);
  const Json lobby = Create(host);
  const std::string id = lobby["id"];
  EXPECT_EQ(PlayerIds(lobby), (std::vector<std::string>{host.id}));
  EXPECT_EQ(lobby["availableSlots"], 1);
  const Json joined = JoinById(guest, id);
  EXPECT_EQ(PlayerIds(joined), (std::vector<std::string>{host.id, guest.id}));
  EXPECT_EQ(joined["lobbyCode"], lobby["lobbyCode"]) << "a member sees the code";
  EXPECT_EQ(joined["players"][1]["data"]["playerPingCode"]["visibility"], "member");
  const Json player = GamePlayer("X");
  // The guest is already in and the lobby is also full, so both reasons apply. 16004 is the
  // answer, which means membership is looked at before free places; the third player, who is not
  // in, gets 16003 below.
  EXPECT_EQ(ReasonOf(guest, "lobby.joinById", Json{{"lobbyId", id}, {"player", player}}), 16004);
  EXPECT_EQ(ReasonOf(third, "lobby.joinById", Json{{"lobbyId", id}, {"player", player}}), 16003);
  EXPECT_EQ(ReasonOf(third, "lobby.joinByCode", Json{{"code", lobby["lobbyCode"]}, {"player", player}}), 16003);
  EXPECT_EQ(ReasonOf(third, "lobby.joinById", Json{{"lobbyId", "nope"}, {"player", player}}), 16001);
}

TEST_F(LobbyTest, HostLeavingHandsTheLobbyToTheFirstMemberAndTheLastOneLeavingDeletesIt) {
  const Player host = SignIn(1), guest = SignIn(2);
  const Json lobby = Create(host);
  const std::string id = lobby["id"];
  JoinById(guest, id);
  // The host removes itself, which is how a player leaves. The guest, next in join order, should
  // become host without any call of its own.
  Ok(host, "lobby.removePlayer", Json{{"lobbyId", id}, {"playerId", host.id}});
  const Json left = Ok(guest, "lobby.get", Json{{"lobbyId", id}});
  EXPECT_EQ(left["hostId"], guest.id);
  EXPECT_EQ(PlayerIds(left), (std::vector<std::string>{guest.id}));
  // The old host has lost its rights at once, and the two calls after this show that the guest now
  // has them.
  EXPECT_EQ(ReasonOf(host, "lobby.heartbeat", Json{{"lobbyId", id}}), 16002);
  Ok(guest, "lobby.heartbeat", Json{{"lobbyId", id}});
  Ok(guest, "lobby.update", Json{{"lobbyId", id}, {"data", {{"lobbyState", Value("IN_REQUEST")}}}});

  // The guest is the only player left, so this removal has to delete the lobby and not leave an
  // empty one behind.
  Ok(guest, "lobby.removePlayer", Json{{"lobbyId", id}, {"playerId", guest.id}});
  EXPECT_EQ(ReasonOf(guest, "lobby.get", Json{{"lobbyId", id}}), 16001);
  EXPECT_EQ(ReasonOf(SignIn(3), "lobby.joinByCode", Json{{"code", lobby["lobbyCode"]}, {"player", GamePlayer("Z")}}),
            16001);
  // A count of zero also shows that signing in stores nothing, as three players have done so by
  // now.
  EXPECT_EQ(store.KeyCount(), 0u) << "no record, code or index entry is left";
}

TEST_F(LobbyTest, DeleteRemovesTheLobbyItsCodeAndItsIndexEntry) {
  const Player host = SignIn(1);
  const std::string id = Create(host)["id"];
  // Makes sure there was something to remove; otherwise the zero below would prove nothing.
  EXPECT_GT(store.KeyCount(), 0u);
  Ok(host, "lobby.delete", Json{{"lobbyId", id}});
  EXPECT_EQ(store.KeyCount(), 0u);
  // A second delete finds no lobby and says so, so a caller that repeats the call must expect
  // 16001.
  EXPECT_EQ(ReasonOf(host, "lobby.delete", Json{{"lobbyId", id}}), 16001);
}

// ---- Updates merge ---------------------------------------------------------------

TEST_F(LobbyTest, UpdatesMergeAndKeepIndexSlots) {
  const Player host = SignIn(1), viewer = SignIn(2);
  const std::string id = Create(host)["id"];
  const Json updated = Ok(host, "lobby.update", Json{{"lobbyId", id}, {"data", {{"lobbyState", Value("ACCEPTED")}}}});
  EXPECT_EQ(updated["data"]["lobbyState"]["value"], "ACCEPTED");
  EXPECT_EQ(updated["data"]["lobbyState"]["index"], "S1") << "kept without an index option";
  EXPECT_EQ(updated["data"]["lobbyRelayCode"]["value"], "0") << "keys not given are kept";
  // The update replaced an existing key, so the number of entries has to stay as it was.
  EXPECT_EQ(updated["data"].size(), GameLobbyData().size());
  // The slot still answers queries: the accepted lobby is no longer IN_REQUEST.
  const Json r = Ok(viewer, "lobby.query",
                    Json{{"count", 8}, {"filters", {{{"field", "S1"}, {"op", "EQ"}, {"value", "IN_REQUEST"}}}}});
  EXPECT_TRUE(r["results"].empty());

  // One call can change the privacy flag and the data together.
  const Json bot = Ok(host, "lobby.update",
                      Json{{"lobbyId", id}, {"isPrivate", true}, {"data", {{"lobbyFake", Value("True")}}}});
  EXPECT_TRUE(bot["isPrivate"].get<bool>());
  const Json player = Ok(host, "lobby.updatePlayer",
                         Json{{"lobbyId", id}, {"playerId", host.id}, {"data", {{"playerMessage", Value("", "member")}}}});
  // An empty string is stored as a value and does not remove the key. The name beside it was not
  // in the request and is kept, so player data merges in the same way as lobby data.
  EXPECT_EQ(player["players"][0]["data"]["playerMessage"]["value"], "");
  EXPECT_EQ(player["players"][0]["data"]["PlayerName"]["value"], "Host");
}

// ---- Heartbeat expiry -----------------------------------------------------------

TEST_F(LobbyTest, ALobbyWithoutHeartbeatStaysReachableForAMinuteThenIsDeleted) {
  const Player host = SignIn(1), guest = SignIn(2);
  const Json lobby = Create(host);
  const std::string id = lobby["id"];
  clock.Advance(45'000);  // unlisted now, still there
  EXPECT_TRUE(Ok(guest, "lobby.query", Json{{"count", 8}})["results"].empty());
  // Quick join follows the same listing rule as the query above: a lobby that has gone quiet is
  // not offered.
  EXPECT_EQ(ReasonOf(guest, "lobby.quickJoin", Json{{"player", GamePlayer("G")}}), 16006);
  Ok(host, "lobby.get", Json{{"lobbyId", id}});
  // Starts the minute again at 45 seconds, so the lobby now runs until 105 seconds after it was
  // created.
  Ok(host, "lobby.heartbeat", Json{{"lobbyId", id}});
  clock.Advance(59'999);
  Ok(guest, "lobby.joinByCode", Json{{"code", lobby["lobbyCode"]}, {"player", GamePlayer("G")}});
  // Completes 60,000 ms since the heartbeat. The join one millisecond earlier succeeded but did
  // not count as a sign of life, so the lobby is gone all the same.
  clock.Advance(1);
  EXPECT_EQ(ReasonOf(guest, "lobby.get", Json{{"lobbyId", id}}), 16001);
  // Nothing is left although this test has not called Sweep.
  EXPECT_EQ(store.KeyCount(), 0u);
}

TEST_F(LobbyTest, SweepDeletesExpiredLobbiesNobodyAsksAbout) {
  const Player host = SignIn(1);
  // This is the id of the lobby that should expire. At the sweep it is 60 seconds old and the
  // second lobby 30, so only the first one has used up its minute.
  const std::string kept = Create(host)["id"];
  clock.Advance(30'000);
  Create(SignIn(2));
  clock.Advance(30'000);
  service.Sweep();
  // The size check alone would pass if the wrong lobby had been deleted; the next line settles
  // which one went.
  EXPECT_EQ(store.SetMembers(online::kLiveLobbies).size(), 1u);
  EXPECT_EQ(Stored(kept), "");
}

// ---- Join codes --------------------------------------------------------------------

TEST_F(LobbyTest, JoinCodesAreSixUnambiguousLettersMatchedLooselyAndWorkOnPrivateLobbies) {
  const Player host = SignIn(1), guest = SignIn(2), other = SignIn(3);
  const Json lobby = Create(host, GameLobbyData(), /*isPrivate=*/true);
  const std::string code = lobby["lobbyCode"];
  ASSERT_EQ(code.size(), 6u);
  EXPECT_EQ(code.find_first_not_of(online::kCodeAlphabet), std::string::npos) << code;
  // Imitates careless typing: spaces in front, a line break behind, and lower case throughout. The
  // service has to trim and change the case before it looks the code up.
  std::string typed = "  " + code + "\n";
  // tolower is undefined for negative values other than EOF, and a plain char may be negative,
  // hence the cast before the call.
  for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(ReasonOf(other, "lobby.joinById", Json{{"lobbyId", lobby["id"]}, {"player", GamePlayer("O")}}), 16002)
      << "a private lobby is not joined by id";
  const Json joined = Ok(guest, "lobby.joinByCode", Json{{"code", typed}, {"player", GamePlayer("G")}});
  EXPECT_EQ(joined["id"], lobby["id"]);
  // Text that cannot be a code is answered like an unknown code, with 16001, unlike a code that is
  // not text at all, which gets 16000. The lobby is full by now, so a match by mistake would show
  // up as 16003.
  for (const char* bad : {"", "ABCDE", "ABCDEFG", "ABCDE0", "OOOOOO"}) {
    EXPECT_EQ(ReasonOf(other, "lobby.joinByCode", Json{{"code", bad}, {"player", GamePlayer("O")}}), 16001) << bad;
  }
}

TEST_F(LobbyTest, LiveLobbiesHaveDistinctCodes) {
  std::set<std::string> codes;
  // Every lobby gets its own player, and the clock does not move, so all 200 are alive at once. A
  // repeated code would leave the set smaller than 200.
  for (int i = 0; i < 200; ++i) codes.insert(Create(SignIn(10 + i))["lobbyCode"].get<std::string>());
  EXPECT_EQ(codes.size(), 200u);
}

// Codes drawn from a fixed sequence: a taken code is skipped, the code of a
// lobby that is gone (its record deleted behind the code's back) is taken over.
TEST(JoinCodeTest, ATakenCodeIsSkippedAndTheCodeOfAGoneLobbyIsTakenOver) {
  // The first create takes draw 1. The second meets AAAAAA again, skips it and takes BBBBBB. The
  // third gets AAAAAA from draw 4, when its old lobby is gone.
  std::vector<std::string> draws{"AAAAAA", "AAAAAA", "BBBBBB", "AAAAAA"};
  std::size_t next = 0;
  online::FakeClock clock;
  online::MemoryStore store(clock);
  online::ServiceConfig config;
  config.key = "the lobby tests' key, long enough";
  // The lambda holds references to draws and next, which are declared before the service and so
  // outlive it. at() throws on a fifth draw, so one retry too many cannot go unnoticed.
  config.joinCodes = [&] { return draws.at(next++); };
  online::Service service(store, clock, config);
  // A different letter gives a different secret, and so a different player.
  auto signIn = [&](char c) {
    return service.Call("auth.signIn", "", Json{{"installSecret", std::string(43, c)}, {"profileName", "P"}})["result"];
  };
  auto create = [&](const Json& who) {
    return service.Call("lobby.create", who["token"].get<std::string>(),
                        Json{{"name", "n"}, {"maxPlayers", 2}, {"player", GamePlayer("H")}})["result"];
  };
  const Json a = signIn('a'), b = signIn('b'), c = signIn('c');
  const Json first = create(a);
  EXPECT_EQ(first["lobbyCode"], "AAAAAA");
  const Json second = create(b);
  EXPECT_EQ(second["lobbyCode"], "BBBBBB") << "AAAAAA belongs to a live lobby";
  // The first lobby's record vanishes without its code being released.
  ASSERT_TRUE(store.Delete(online::LobbyKey(first["id"].get<std::string>())));
  const Json third = create(c);
  EXPECT_EQ(third["lobbyCode"], "AAAAAA");
  const Json joined = service.Call("lobby.joinByCode", b["token"].get<std::string>(),
                                   Json{{"code", "aaaaaa"}, {"player", GamePlayer("G")}});
  // The code must now lead to the third lobby and not to the one that vanished. The joining player
  // still hosts the second lobby, which does not stop it.
  EXPECT_EQ(joined["result"]["id"], third["id"]);
}

// ---- Quick join ---------------------------------------------------------------------

TEST_F(LobbyTest, QuickJoinTakesTheOldestOpenLobbyNeverItsOwnNeverAPrivateOne) {
  const Player a = SignIn(1), b = SignIn(2), c = SignIn(3), d = SignIn(4), joiner = SignIn(5);
  // The lobby must have a free place and carry 3 in slot N1. The lobbies from GameLobbyData pass,
  // and the one changed to "2" below does not.
  const Json filters = Json::parse(R"([{"field":"AvailableSlots","op":"GT","value":"0"},
                                       {"field":"N1","op":"EQ","value":"3"}])");
  const Json args{{"filters", filters}, {"player", GamePlayer("J")}};
  EXPECT_EQ(ReasonOf(joiner, "lobby.quickJoin", args), 16006) << "nothing to join";
  // This lobby meets both filters, so only the rule about a player's own lobby can keep it out.
  Create(joiner);
  EXPECT_EQ(ReasonOf(joiner, "lobby.quickJoin", args), 16006) << "not its own lobby";
  // The steps between the creates give each lobby its own creation time; with equal times "oldest"
  // would not be defined.
  clock.Advance(1000);
  Create(a, GameLobbyData(), /*isPrivate=*/true);
  clock.Advance(1000);
  Json oldVersion = GameLobbyData();
  oldVersion["lobbyVersion"] = Value("2", "public", "N1");
  Create(b, oldVersion);
  clock.Advance(1000);
  // Three lobbies are older than this one, but the first is the joiner's own, the second is
  // private and the third has the wrong version. That makes this the oldest one that qualifies,
  // with one newer rival after it.
  const std::string oldest = Create(c)["id"];
  clock.Advance(1000);
  Create(d);
  const Json joined = Ok(joiner, "lobby.quickJoin", args);
  EXPECT_EQ(joined["id"], oldest);
  EXPECT_EQ(PlayerIds(joined), (std::vector<std::string>{c.id, joiner.id}));
  // The joiner is a member now, so the reply must carry the code that an outsider would see as
  // empty.
  EXPECT_NE(joined["lobbyCode"], "");
}

}  // namespace
}  // namespace lobbytest
