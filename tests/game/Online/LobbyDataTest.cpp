// The lobby and player data: the keys as created, the local player's record,
// the value formats, the validating reader of another player's values and the
// read operations on the joined lobby.
#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "Managers/EstadoJuego.h"
#include "Online/CustomLobby/CustomLobbyManager.h"
#include "Online/CustomLobby/RemotePlayer.h"
#include "Scriptables/Cards.h"
#include "Scriptables/OnlineAssets.h"
#include "Scriptables/Units.h"

namespace {

using K = LobbyKeys;
using V = net::Visibility;
using net::IndexSlot;

// Checks the text formats that two players exchange through a lobby, from both sides. The literals
// written here pin what the creation functions produce. The readers are then given a valid record
// or lobby with single values overwritten, to show which texts are accepted and what each rejected
// one falls back to. The last group places hand-built lobbies straight into a manager and asks its
// query methods about them, so no service has to answer. Those tests share the engine's global
// state and reset it before and after each run.
const std::string& ValueOf(const net::DataMap& data, std::string_view key) { return net::Lookup(data, key).value; }

// The whole text has to match, so a GUID with anything before or after it fails, and so do
// upper-case digits. The version digit is not checked here; the GUID test looks at it separately.
bool IsGuidText(const std::string& text) {
  static const std::regex guid("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}");
  return std::regex_match(text, guid);
}

TEST(LobbyDataTest, CreationDataHoldsTheSevenKeys) {
  struct Row {
    std::string_view key;
    std::string value;
    V visibility;
    IndexSlot index;
  };
  // Keys and values are spelled out as literals, not taken from the constants, so a renamed key or
  // a changed default fails here. Row order matters too, because each row is compared with the
  // entry of kLobbyKeys at the same position.
  const std::vector<Row> expected{
      {"lobbyVersion", "3", V::Public, IndexSlot::N1},
      {"lobbyCurrentWorld", "23", V::Public, IndexSlot::N2},
      {"lobbyRelayCode", "0", V::Member, IndexSlot::None},
      {"lobbyGameBackground", "0", V::Member, IndexSlot::None},
      {"lobbyGameDistance", "2000", V::Member, IndexSlot::None},
      {"lobbyState", "IN_REQUEST", V::Public, IndexSlot::S1},
      {"lobbyFake", "False", V::Public, IndexSlot::None},
  };
  // The argument is the world: 23 has to come back as the text "23" under lobbyCurrentWorld. The
  // other six values do not depend on it.
  const net::DataMap data = LobbyCreationData(23);
  // The loop looks up just the expected keys, so an extra key would go unnoticed without this size
  // check.
  ASSERT_EQ(data.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i].key);
    EXPECT_EQ(kLobbyKeys[i].key, expected[i].key);  // the creation order
    // Value, visibility and index slot are compared as one object, so a key that moves to another
    // index slot fails even if its text is right.
    EXPECT_EQ(net::Lookup(data, expected[i].key),
              (net::DataObject{expected[i].value, expected[i].visibility, expected[i].index}));
  }
}

TEST(LobbyDataTest, PlayerRecordHoldsTheNineKeys) {
  // The fields are name, subname, avatar, warriors and spells, in that order. An id of -1 marks an
  // empty slot.
  const net::DataMap data = BuildPlayerData({"Ana", 2, 5, {12, -1, 40, 3}, {7, -1, -1, -1}});
  const std::vector<std::pair<std::string_view, V>> keys{
      {"PlayerName", V::Public},     {"PlayerSubname", V::Public}, {"PlayerAvatar", V::Public},
      {"playerWarriors", V::Member}, {"playerSpells", V::Member},  {"playerMessage", V::Member},
      {"playerState", V::Member},    {"playerNumWins", V::Member}, {"playerPingCode", V::Member},
  };
  ASSERT_EQ(data.size(), keys.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(kPlayerKeys[i].key, keys[i].first);  // the record's order
    EXPECT_EQ(net::Lookup(data, keys[i].first).visibility, keys[i].second) << keys[i].first;
    // Unlike the lobby's own keys, no player key takes an index slot.
    EXPECT_EQ(net::Lookup(data, keys[i].first).index, IndexSlot::None) << keys[i].first;
  }
  EXPECT_EQ(ValueOf(data, "PlayerName"), "Ana");
  EXPECT_EQ(ValueOf(data, "PlayerSubname"), "2");
  EXPECT_EQ(ValueOf(data, "PlayerAvatar"), "5");
  EXPECT_EQ(ValueOf(data, "playerWarriors"), "12,-1,40,3");  // empty slots stay in place
  EXPECT_EQ(ValueOf(data, "playerSpells"), "7,-1,-1,-1");
  EXPECT_EQ(ValueOf(data, "playerMessage"), "");
  EXPECT_EQ(ValueOf(data, "playerState"), "IN_LOBBY");
  EXPECT_EQ(ValueOf(data, "playerNumWins"), "0");
  EXPECT_TRUE(IsGuidText(ValueOf(data, "playerPingCode")));
  // Two records built from identical input must still differ in their ping code, so it has to be
  // generated per call and cannot be a constant or derived from the fields.
  EXPECT_NE(ValueOf(BuildPlayerData({}), "playerPingCode"), ValueOf(BuildPlayerData({}), "playerPingCode"));
}

TEST(LobbyDataTest, GuidsAreVersionFourAndNeverRepeat) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string g = NewGuidText();
    ASSERT_TRUE(IsGuidText(g)) << g;
    // Index 14 is the first digit of the third group: eight digits, a hyphen, four digits and a
    // hyphen come before it. In a GUID that digit is the version.
    EXPECT_EQ(g[14], '4');
    // insert reports false in second when the text is already in the set, which is how a repeat
    // shows up.
    EXPECT_TRUE(seen.insert(g).second);
  }
}

TEST(LobbyDataTest, SameChatIconTwiceGivesTwoValues) {
  // An empty icon gives an empty message with no GUID added, the same value a new player record
  // starts with.
  EXPECT_EQ(CreateMessage(""), "");
  const std::string a = CreateMessage("3"), b = CreateMessage("3");
  EXPECT_NE(a, b);
  // Two characters for "3-" and 36 for the GUID: 32 hex digits plus four hyphens.
  ASSERT_EQ(a.size(), 2u + 36u);
  EXPECT_EQ(a.substr(0, 2), "3-");
  EXPECT_TRUE(IsGuidText(a.substr(2)));
}

TEST(LobbyDataTest, StateTextsCompareExactly) {
  struct Case {
    std::string_view text;
    std::optional<PlayerStateType> player;
    std::optional<LobbyStateType> lobby;
  };
  // A state text belongs to one enum at most: "READY" is a player state and no lobby state,
  // "ACCEPTED" the reverse. Different case, a trailing space or a number gives no value in either,
  // with no trimming or guessing.
  const Case cases[] = {
      {"IN_LOBBY", PlayerStateType::IN_LOBBY, {}}, {"READY", PlayerStateType::READY, {}},
      {"IN_GAME", PlayerStateType::IN_GAME, {}},   {"IN_REQUEST", {}, LobbyStateType::IN_REQUEST},
      {"ACCEPTED", {}, LobbyStateType::ACCEPTED},  {"ready", {}, {}},
      {"READY ", {}, {}},                          {"1", {}, {}},
      {"", {}, {}},                                {"accepted", {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PlayerStateFromText(c.text), c.player) << c.text;
    EXPECT_EQ(LobbyStateFromText(c.text), c.lobby) << c.text;
  }
  EXPECT_EQ(StateText(PlayerStateType::IN_GAME), "IN_GAME");
  EXPECT_EQ(StateText(LobbyStateType::ACCEPTED), "ACCEPTED");
}

TEST(LobbyDataTest, IntegerTextsAreExact) {
  // The limits are those of a 32-bit int. 2147483647 is read, while 2147483648 gives no value
  // instead of wrapping or being clamped. A plus sign, spaces, decimals, hex and lists are refused
  // too, so a text is either entirely an integer or nothing.
  const std::pair<std::string_view, std::optional<int>> cases[] = {
      {"0", 0},           {"17", 17},          {"-1", -1},          {"2147483647", 2147483647},
      {"2147483648", {}}, {"-2147483649", {}}, {"", {}},            {"-", {}},
      {"+3", {}},         {" 3", {}},          {"3 ", {}},          {"3.0", {}},
      {"0x10", {}},       {"12,3", {}},        {"abc", {}},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(ParseIntegerText(text), value) << "'" << text << "'";
}

// ---- reading another player's record ----

class RemotePlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The ids have gaps on purpose of the cases below: 13 is no unit, and 12 is a unit but no
    // card. Only 0 is in both catalogs, so a mix-up of the two lists shows.
    for (int id : {0, 12, 40, 62}) units.units.emplace_back().id = id;
    for (int id : {0, 7, 24}) cards.cards.emplace_back().id = id;
    // These three are checked by position, so the sizes set the last valid index: avatar 2,
    // subname 1 and message icon 11.
    assets.avatars.resize(3);
    assets.subnames.resize(2);
    assets.spritesMessages.resize(12);
  }
  // Starts from a record in which every catalog value is valid, then overwrites the given keys. A
  // case that changes one key therefore tests that key alone.
  net::PlayerRecord Record(std::initializer_list<std::pair<std::string_view, std::string>> values) {
    net::PlayerRecord p{"remote", BuildPlayerData({"Ana", 1, 2, {12, -1, 40, 62}, {7, 24, -1, 0}})};
    for (const auto& [key, value] : values) SetPlayerValue(p.data, key, value);
    return p;
  }
  // Holds pointers to the fixture's own members, so the result must not outlive the fixture.
  LobbyCatalogs Catalogs() { return {&units, &cards, &assets}; }
  Units units;
  Cards cards;
  OnlineAssets assets;
};

TEST_F(RemotePlayerTest, AWellFormedRecordReadsAsWritten) {
  const PlayerCard c = ReadPlayerCard(Record({{K::KEY_PLAYER_MESSAGE, "11-abc"}, {K::KEY_PLAYER_NUM_WINS, "4"},
                                              {K::KEY_PLAYER_STATE, "READY"}}),
                                      Catalogs());
  EXPECT_EQ(c.id, "remote");
  EXPECT_EQ(c.name, "Ana");
  EXPECT_EQ(c.subname, 1);
  EXPECT_EQ(c.avatar, 2);
  EXPECT_EQ(c.warriors, (std::array<int, 4>{12, -1, 40, 62}));
  // The trailing 0 is a real card id and has to survive; only -1 means empty.
  EXPECT_EQ(c.spells, (std::array<int, 4>{7, 24, -1, 0}));
  EXPECT_EQ(c.state, PlayerStateType::READY);
  EXPECT_EQ(c.numWins, 4);
  EXPECT_EQ(c.message, "11-abc");
  // The icon is the number before the hyphen, here the last valid index of the 12 sprites. The
  // message itself keeps its full text.
  EXPECT_EQ(c.messageIcon, 11);
}

TEST_F(RemotePlayerTest, HostileValuesFallBackToSafeOnes) {
  struct Case {
    const char* label;
    std::string_view key;
    std::string value;
    // Each case brings its own assertion, because the field to look at differs from key to key.
    std::function<void(const PlayerCard&)> check;
  };
  const std::string longName(40, 'x');
  // A bad index falls back to 0, not to the nearest valid one. A bad id becomes -1 in its own
  // slot, so "12,13,40,62" reads as 12, -1, 40, 62 and later slots do not shift. Short lists are
  // filled with -1 and long ones cut after four. In ",x,,  12" the last entry is refused for its
  // leading spaces. A win count of 2147483647 fits an int yet reads as 0, so the reader has an
  // upper limit below that.
  const std::vector<Case> cases{
      {"name_blank", K::KEY_PLAYER_NAME, "  \t ", [](auto& c) { EXPECT_EQ(c.name, PlayerCard::kUnknownName); }},
      {"name_control_chars", K::KEY_PLAYER_NAME, "A\x01na\n", [](auto& c) { EXPECT_EQ(c.name, "Ana"); }},
      {"name_too_long", K::KEY_PLAYER_NAME, longName, [](auto& c) { EXPECT_EQ(c.name, std::string(16, 'x')); }},
      {"name_bad_utf8", K::KEY_PLAYER_NAME, "\xff\xfe", [](auto& c) { EXPECT_EQ(c.name, PlayerCard::kUnknownName); }},
      {"subname_past_end", K::KEY_PLAYER_SUBNAME, "2", [](auto& c) { EXPECT_EQ(c.subname, 0); }},
      {"subname_negative", K::KEY_PLAYER_SUBNAME, "-1", [](auto& c) { EXPECT_EQ(c.subname, 0); }},
      {"subname_text", K::KEY_PLAYER_SUBNAME, "one", [](auto& c) { EXPECT_EQ(c.subname, 0); }},
      {"avatar_past_end", K::KEY_PLAYER_AVATAR, "3", [](auto& c) { EXPECT_EQ(c.avatar, 0); }},
      {"avatar_overflow", K::KEY_PLAYER_AVATAR, "99999999999", [](auto& c) { EXPECT_EQ(c.avatar, 0); }},
      {"warriors_unknown_id", K::KEY_PLAYER_WARRIORS, "12,13,40,62",
       [](auto& c) { EXPECT_EQ(c.warriors, (std::array<int, 4>{12, -1, 40, 62})); }},
      {"warriors_short", K::KEY_PLAYER_WARRIORS, "40",
       [](auto& c) { EXPECT_EQ(c.warriors, (std::array<int, 4>{40, -1, -1, -1})); }},
      {"warriors_long", K::KEY_PLAYER_WARRIORS, "0,12,40,62,0,0",
       [](auto& c) { EXPECT_EQ(c.warriors, (std::array<int, 4>{0, 12, 40, 62})); }},
      {"warriors_garbage", K::KEY_PLAYER_WARRIORS, ",x,,  12",
       [](auto& c) { EXPECT_EQ(c.warriors, (std::array<int, 4>{-1, -1, -1, -1})); }},
      {"warriors_empty", K::KEY_PLAYER_WARRIORS, "",
       [](auto& c) { EXPECT_EQ(c.warriors, (std::array<int, 4>{-1, -1, -1, -1})); }},
      {"spells_unit_id", K::KEY_PLAYER_SPELLS, "12,7,-5,24",
       [](auto& c) { EXPECT_EQ(c.spells, (std::array<int, 4>{-1, 7, -1, 24})); }},
      {"state_lower_case", K::KEY_PLAYER_STATE, "ready", [](auto& c) { EXPECT_EQ(c.state, PlayerStateType::IN_LOBBY); }},
      {"wins_negative", K::KEY_PLAYER_NUM_WINS, "-3", [](auto& c) { EXPECT_EQ(c.numWins, 0); }},
      {"wins_huge", K::KEY_PLAYER_NUM_WINS, "2147483647", [](auto& c) { EXPECT_EQ(c.numWins, 0); }},
      {"message_icon_past_end", K::KEY_PLAYER_MESSAGE, "12-x", [](auto& c) { EXPECT_EQ(c.messageIcon, std::nullopt); }},
      {"message_icon_negative", K::KEY_PLAYER_MESSAGE, "-1-x", [](auto& c) { EXPECT_EQ(c.messageIcon, std::nullopt); }},
      {"message_no_icon", K::KEY_PLAYER_MESSAGE, "hello", [](auto& c) { EXPECT_EQ(c.messageIcon, std::nullopt); }},
      {"message_icon_only", K::KEY_PLAYER_MESSAGE, "0", [](auto& c) { EXPECT_EQ(c.messageIcon, 0); }},
  };
  for (const Case& c : cases) {
    // The assertions sit in lambdas in the table, so without the label a failure would not say
    // which case it came from.
    SCOPED_TRACE(c.label);
    c.check(ReadPlayerCard(Record({{c.key, c.value}}), Catalogs()));
  }
}

TEST_F(RemotePlayerTest, MissingKeysAndMissingCatalogsReadAsFallbacks) {
  // With no keys at all, each field has to take its fallback, as it does for a value that cannot
  // be used.
  const PlayerCard empty = ReadPlayerCard(net::PlayerRecord{"p", {}}, Catalogs());
  EXPECT_EQ(empty.name, PlayerCard::kUnknownName);
  EXPECT_EQ(empty.warriors, (std::array<int, 4>{-1, -1, -1, -1}));
  EXPECT_EQ(empty.state, PlayerStateType::IN_LOBBY);
  EXPECT_EQ(empty.pingCode, "");

  // Without catalogs no id or index can be confirmed, so values that were valid above are dropped:
  // subname 1 and avatar 2 become 0, and all warriors and spells become -1. The name needs no
  // catalog and stays.
  const PlayerCard noCatalogs = ReadPlayerCard(Record({{K::KEY_PLAYER_MESSAGE, "3-x"}}), LobbyCatalogs{});
  EXPECT_EQ(noCatalogs.name, "Ana");
  EXPECT_EQ(noCatalogs.subname, 0);
  EXPECT_EQ(noCatalogs.avatar, 0);
  EXPECT_EQ(noCatalogs.warriors, (std::array<int, 4>{-1, -1, -1, -1}));
  EXPECT_EQ(noCatalogs.spells, (std::array<int, 4>{-1, -1, -1, -1}));
  EXPECT_EQ(noCatalogs.messageIcon, std::nullopt);
}

TEST(LobbyValuesTest, HostValuesAreRangeChecked) {
  struct Case {
    const char* label;
    std::string_view key;
    std::string value;
    LobbyValues expected;
  };
  // The defaults. A case that expects d says that its value is rejected or equals the default.
  const LobbyValues d;
  // Copies the defaults and changes one field, so each expected result also states that the other
  // fields stay untouched.
  auto with = [&](auto f) {
    LobbyValues v = d;
    f(v);
    return v;
  };
  // Both ends of each range are covered: background 5 is the last accepted and 6 is not, and
  // distances 1050 and 1999 are both accepted. Text 2000, the creation value, reads as the
  // default.
  const std::vector<Case> cases{
      {"world", K::KEY_LOBBY_CURRENT_WORLD, "20", with([](auto& v) { v.world = 20; })},
      {"world_negative", K::KEY_LOBBY_CURRENT_WORLD, "-2", d},
      {"background_last", K::KEY_LOBBY_GAME_BACKGROUND, "5", with([](auto& v) { v.background = 5; })},
      {"background_past_end", K::KEY_LOBBY_GAME_BACKGROUND, "6", d},
      {"distance_lowest", K::KEY_LOBBY_GAME_DISTANCE, "1050", with([](auto& v) { v.distance = 1050; })},
      {"distance_highest", K::KEY_LOBBY_GAME_DISTANCE, "1999", with([](auto& v) { v.distance = 1999; })},
      {"distance_at_creation", K::KEY_LOBBY_GAME_DISTANCE, "2000", d},
      {"distance_too_short", K::KEY_LOBBY_GAME_DISTANCE, "10", d},
      {"relay_code", K::KEY_LOBBY_RELAY_CODE, "ABCD2345", with([](auto& v) { v.relayCode = "ABCD2345"; })},
      {"relay_code_empty", K::KEY_LOBBY_RELAY_CODE, "", d},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new lobby per case holds a single key, so the other three values are read from missing
    // keys and have to come out as defaults.
    net::Lobby lobby;
    SetLobbyValue(lobby.data, c.key, c.value, V::Member);
    const LobbyValues v = ReadLobbyValues(lobby);
    EXPECT_EQ(v.world, c.expected.world);
    EXPECT_EQ(v.background, c.expected.background);
    EXPECT_EQ(v.distance, c.expected.distance);
    EXPECT_EQ(v.relayCode, c.expected.relayCode);
  }
}

// ---- read operations on the joined lobby ----

// The manager with a joined lobby put in place by hand.
class ReadableLobbyManager : public CustomLobbyManager {
 public:
  // The id passed as me decides which member counts as the local player. Passing nullopt for the
  // lobby means that none is joined.
  void Join(std::optional<net::Lobby> lobby, std::string me) {
    joinedLobby_ = std::move(lobby);
    playerId_ = std::move(me);
  }
};

// State and wins are written as text under their keys, so the manager has to parse them as it
// would a received record.
net::PlayerRecord Member(std::string id, PlayerStateType state, int wins = 0) {
  net::PlayerRecord p{std::move(id), BuildPlayerData({"n"})};
  SetPlayerValue(p.data, K::KEY_PLAYER_STATE, std::string(StateText(state)));
  SetPlayerValue(p.data, K::KEY_PLAYER_NUM_WINS, std::to_string(wins));
  return p;
}

// The host is given by id only and is not added to the players; a caller who wants it present must
// list it as a member too.
net::Lobby MakeLobby(std::string host, std::vector<net::PlayerRecord> players, LobbyStateType state,
                     bool fake = false) {
  net::Lobby l;
  l.id = "L1";
  l.hostId = std::move(host);
  l.players = std::move(players);
  l.data = LobbyCreationData(4);
  // Creation data starts as IN_REQUEST and not fake, so both values are overwritten to reach the
  // other positions.
  SetLobbyValue(l.data, K::KEY_LOBBY_STATE, std::string(StateText(state)), V::Public);
  SetLobbyValue(l.data, K::KEY_LOBBY_FAKE, std::string(BoolText(fake)), V::Public);
  return l;
}

class ReadOperationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears objects left in the engine by an earlier test before the manager is created in it.
    // The manager is created through a game object and is not deleted by the fixture.
    eng::Engine::Reset();
    manager = eng::GameObject::Create("Lobby")->AddComponent<ReadableLobbyManager>();
  }
  void TearDown() override { eng::Engine::Reset(); }
  ReadableLobbyManager* manager = nullptr;
};

TEST_F(ReadOperationsTest, PositionsInALobbyTable) {
  using P = PlayerStateType;
  using S = LobbyStateType;
  struct Case {
    const char* label;
    std::optional<net::Lobby> lobby;
    bool host, inLobby, fake, accepted, inRequest, readyLocal, allReady;
    const char* remote;  // id of GetRemotePlayerInLobby, or null
    int wins;
  };
  // Acceptance needs more than the state text: with ACCEPTED and one member it is false, unless
  // the lobby is fake. A pending request needs a second member, so a player alone in an IN_REQUEST
  // lobby has none. When alone and ready, AllPlayersReady is true in a normal lobby but false in a
  // bot lobby whose bot is absent. In removed_member the local player is not listed, yet "h" still
  // counts as the remote player.
  const std::vector<Case> cases{
      {"no_lobby", std::nullopt, false, false, false, false, false, false, false, nullptr, 0},
      {"alone_in_own_lobby", MakeLobby("me", {Member("me", P::IN_LOBBY)}, S::IN_REQUEST), true, true, false, false,
       false, false, false, nullptr, 0},
      {"client_waiting", MakeLobby("h", {Member("h", P::IN_LOBBY), Member("me", P::IN_LOBBY)}, S::IN_REQUEST), false,
       true, false, false, true, false, false, "h", 0},
      {"host_request_pending", MakeLobby("me", {Member("me", P::IN_LOBBY), Member("c", P::IN_LOBBY)}, S::IN_REQUEST),
       true, true, false, false, true, false, false, "c", 0},
      {"accepted_both_ready",
       MakeLobby("me", {Member("me", P::READY, 2), Member("c", P::READY)}, S::ACCEPTED), true, true, false, true,
       false, true, true, "c", 2},
      {"accepted_other_planning",
       MakeLobby("h", {Member("h", P::IN_LOBBY), Member("me", P::READY, 1)}, S::ACCEPTED), false, true, false, true,
       false, true, false, "h", 1},
      {"accepted_but_alone", MakeLobby("me", {Member("me", P::READY)}, S::ACCEPTED), true, true, false, false, false,
       true, true, nullptr, 0},
      {"bot_lobby_without_bot", MakeLobby("me", {Member("me", P::READY)}, S::ACCEPTED, true), true, true, true, true,
       false, true, false, nullptr, 0},
      {"removed_member", MakeLobby("h", {Member("h", P::IN_LOBBY)}, S::IN_REQUEST), false, false, false, false, false,
       false, false, "h", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // One manager serves all cases; Join replaces both the lobby and the id, so nothing carries
    // over from the case before.
    manager->Join(c.lobby, "me");
    EXPECT_EQ(manager->IsLobbyHost(), c.host);
    EXPECT_EQ(manager->IsPlayerInLobby(), c.inLobby);
    EXPECT_EQ(manager->IsInFakeLobby(), c.fake);
    EXPECT_EQ(manager->IsAcceptedLobby(), c.accepted);
    EXPECT_EQ(manager->IsInRequestLobby(), c.inRequest);
    EXPECT_EQ(manager->IsReadyLocalPlayer(), c.readyLocal);
    EXPECT_EQ(manager->AllPlayersReady(), c.allReady);
    const net::PlayerRecord* remote = manager->GetRemotePlayerInLobby();
    // A null remote is turned into "none", so that it can be compared and printed like an id.
    EXPECT_EQ(remote ? remote->id : std::string("none"), c.remote ? std::string(c.remote) : std::string("none"));
    EXPECT_EQ(manager->GetLocalPlayerNumWins(), c.wins);
  }
}

TEST_F(ReadOperationsTest, ReadsNeverThrowOnALobbyWithoutTheGameKeys) {
  net::Lobby bare;
  bare.hostId = "me";
  // Both members exist but have empty data maps. Host and membership checks need only ids and
  // still answer true; checks that need a key answer false or 0.
  bare.players = {net::PlayerRecord{"me", {}}, net::PlayerRecord{"x", {}}};
  manager->Join(bare, "me");
  EXPECT_TRUE(manager->IsLobbyHost());
  EXPECT_TRUE(manager->IsPlayerInLobby());
  EXPECT_FALSE(manager->IsAcceptedLobby());
  EXPECT_FALSE(manager->IsInRequestLobby());
  EXPECT_FALSE(manager->AllPlayersReady());
  EXPECT_EQ(manager->GetLocalPlayerNumWins(), 0);
}

TEST_F(ReadOperationsTest, GetPlayerReadsTheEquipmentOfTheMoment) {
  // The path and both callbacks are static and shared with other tests, so they are set before the
  // component is created, and the path is cleared at the end.
  EstadoJuego::persistentDataPath = ::testing::TempDir();
  EstadoJuego::onLoad = nullptr;
  EstadoJuego::onSave = nullptr;
  EstadoJuego* state = eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
  state->equipment.playerName = "Ana";
  state->equipment.currentPlayerSubname = 3;
  state->equipment.currentPlayerAvatar = 1;
  state->equipment.army = {12, -1, 40, 3};
  state->equipment.cards = {-1, 5, -1, -1};
  // GetPlayer has to work with no lobby joined, taking the id from the manager and the rest from
  // the equipment.
  manager->Join(std::nullopt, "player-id");
  const net::PlayerRecord first = manager->GetPlayer();
  EXPECT_EQ(first.id, "player-id");
  EXPECT_EQ(ValueOf(first.data, "PlayerName"), "Ana");
  EXPECT_EQ(ValueOf(first.data, "PlayerSubname"), "3");
  EXPECT_EQ(ValueOf(first.data, "PlayerAvatar"), "1");
  EXPECT_EQ(ValueOf(first.data, "playerWarriors"), "12,-1,40,3");
  EXPECT_EQ(ValueOf(first.data, "playerSpells"), "-1,5,-1,-1");
  // Fills the empty second slot after the first read. The next record must show 12,62,40,3, which
  // fails if GetPlayer keeps an earlier result.
  state->equipment.army[1] = 62;
  const net::PlayerRecord second = manager->GetPlayer();
  EXPECT_EQ(ValueOf(second.data, "playerWarriors"), "12,62,40,3");
  EXPECT_NE(ValueOf(second.data, "playerPingCode"), ValueOf(first.data, "playerPingCode"));
  EstadoJuego::persistentDataPath.clear();
}

}  // namespace
