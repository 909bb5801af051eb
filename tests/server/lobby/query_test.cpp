// lobby.query's filters and order: numeric fields and N slots compare as
// numbers ("10" > "9"), text fields and S slots as text; private and
// unheartbeated lobbies are never listed; ties go by Created, then Id.
#include "lobby_fixture.h"

namespace lobbytest {
namespace {

// Slot values are text because lobby data is sent that way, even for the N slots. Whether "10"
// sorts above "9" is therefore up to the query code, which is what the cases probe.
struct Made {
  const char* name;
  const char* version;  // N1
  const char* world;    // N2
  const char* state;    // S1
  // Set for d alone. d matches many of the filters below, yet its letter is in no expected result.
  bool isPrivate;
  // Set for g alone: a second player joins a lobby for two, which leaves no available slot. A full
  // lobby is still listed unless a filter excludes it.
  bool full;
};

// Created one second apart, in this order.
constexpr Made kLobbies[] = {
    {"a", "3", "9", "IN_REQUEST", false, false},  {"b", "3", "10", "IN_REQUEST", false, false},
    {"c", "3", "2", "ACCEPTED", false, false},    {"d", "3", "10", "IN_REQUEST", true, false},
    {"e", "2", "5", "IN_REQUEST", false, false},  {"f", "3", "10", "IN_REQUEST", false, false},
    {"g", "3", "1", "IN_REQUEST", false, true},
};

// Filters and order are JSON text, parsed when the case runs. Names are single letters, so one
// string compare checks which lobbies came back, how many and in what order.
struct QueryCase {
  const char* label;
  // A lobby must pass every filter in the list.
  const char* filters;  // JSON list
  // Sort keys in order of weight; a later key counts only where the earlier ones tie.
  const char* order;    // JSON list
  // The cut comes after filtering and sorting. Lobbies a, b, e, f and g are IN_REQUEST with worlds
  // 9, 10, 5, 10 and 1, so a count of 3 by falling world gives "bfa", not the three oldest.
  int count;
  const char* expected;  // names in result order
};

class QueryTest : public LobbyTest, public ::testing::WithParamInterface<QueryCase> {
 protected:
  // Each lobby gets a host of its own. Hosts and the one guest take numbers from 100 up, so none
  // of them shares an install secret with the viewer, number 1.
  void SetUp() override {
    int n = 100;
    for (const Made& m : kLobbies) {
      const Player host = SignIn(n++);
      const Json data{{"lobbyVersion", Value(m.version, "public", "N1")},
                      {"lobbyCurrentWorld", Value(m.world, "public", "N2")},
                      {"lobbyState", Value(m.state, "public", "S1")}};
      const Json lobby = Ok(host, "lobby.create",
                            Json{{"name", m.name}, {"maxPlayers", 2}, {"isPrivate", m.isPrivate},
                                 {"player", GamePlayer("H")}, {"data", data}});
      if (m.full) JoinById(SignIn(n++), lobby["id"]);
      // The step gives each lobby its own Created time, so ties have one right answer. Seven steps
      // make 7 seconds, which keeps the oldest lobby inside the 30 seconds it stays listed without
      // a heartbeat. The Created case depends on this spacing too: its bound lies between c and e,
      // which are made two seconds apart.
      clock.Advance(1000);
    }
    viewer = SignIn(1);
  }
  std::string Names(const Json& result) {
    std::string names;
    for (const Json& l : result["results"]) names += l["name"].get<std::string>();
    return names;
  }
  Player viewer;
};

// The viewer is in none of the lobbies, so this is the listing as an outsider gets it.
TEST_P(QueryTest, FiltersAndOrder) {
  const QueryCase& c = GetParam();
  const Json result = Ok(viewer, "lobby.query",
                         Json{{"count", c.count}, {"filters", Json::parse(c.filters)}, {"order", Json::parse(c.order)}});
  EXPECT_EQ(Names(result), c.expected);
}

// In the first game query, g fails for its slots, e for N1 and c for S1, leaving a, b and f with
// worlds 9, 10 and 10. Falling order gives "bfa": b stays ahead of f because ties go oldest first
// even when the key itself falls. As text, "9" would beat "10" and a would lead. No lobby fills S2
// or N3, so a filter on S2 matches nothing, not even with NE, while ordering by N3 leaves all tied
// and hands the decision to N1, where e has 2 and the rest 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, QueryTest,
    ::testing::Values(
        QueryCase{"everything_listable_oldest_first", "[]", "[]", 100, "abcefg"},
        QueryCase{"count_cuts_after_ordering", "[]", "[]", 2, "ab"},
        // The game's first query for world 10: "10" must count above "9".
        QueryCase{"game_query_same_or_lower_world",
                  R"([{"field":"AvailableSlots","op":"GT","value":"0"},{"field":"AvailableSlots","op":"LT","value":"2"},
                      {"field":"N1","op":"EQ","value":"3"},{"field":"N2","op":"LE","value":"10"},
                      {"field":"S1","op":"EQ","value":"IN_REQUEST"}])",
                  R"([{"field":"N2","asc":false}])", 8, "bfa"},
        QueryCase{"game_query_higher_world",
                  R"([{"field":"AvailableSlots","op":"GT","value":"0"},{"field":"N1","op":"EQ","value":"3"},
                      {"field":"N2","op":"GT","value":"9"},{"field":"S1","op":"EQ","value":"IN_REQUEST"}])",
                  R"([{"field":"N2","asc":true}])", 8, "bf"},
        QueryCase{"numeric_slot_order_ascending", "[]", R"([{"field":"N2","asc":true}])", 100, "gceabf"},
        QueryCase{"numeric_slot_decimal_filter", R"([{"field":"N2","op":"GE","value":"9.5"}])", "[]", 100, "bf"},
        QueryCase{"text_slot_compares_as_text", R"([{"field":"S1","op":"LT","value":"B"}])", "[]", 100, "c"},
        QueryCase{"text_slot_not_equal", R"([{"field":"S1","op":"NE","value":"IN_REQUEST"}])", "[]", 100, "c"},
        QueryCase{"name_is_text", R"([{"field":"Name","op":"GE","value":"e"}])", R"([{"field":"Name","asc":false}])",
                  100, "gfe"},
        QueryCase{"full_lobbies_have_no_slots", R"([{"field":"AvailableSlots","op":"EQ","value":"0"}])", "[]", 100,
                  "g"},
        QueryCase{"max_players", R"([{"field":"MaxPlayers","op":"NE","value":"2"}])", "[]", 100, ""},
        QueryCase{"created_is_numeric", R"([{"field":"Created","op":"GT","value":"1800000003500"}])", "[]", 100,
                  "efg"},
        QueryCase{"empty_slot_never_matches", R"([{"field":"S2","op":"NE","value":"x"}])", "[]", 100, ""},
        QueryCase{"empty_slot_orders_last", "[]", R"([{"field":"N3","asc":true},{"field":"N1","asc":true}])", 100,
                  "eabcfg"},
        // Fewer asked than match: the first ones in the order, ties by Created.
        QueryCase{"count_cuts_a_text_order", "[]", R"([{"field":"Name","asc":false}])", 2, "gf"},
        QueryCase{"count_cuts_with_a_text_filter", R"([{"field":"S1","op":"EQ","value":"IN_REQUEST"}])",
                  R"([{"field":"N2","asc":false}])", 3, "bfa"},
        QueryCase{"count_cuts_ties_by_created", R"([{"field":"N1","op":"EQ","value":"3"}])",
                  R"([{"field":"S1","asc":true}])", 2, "ca"}),
    [](const auto& info) { return std::string(info.param.label); });

// The host asks about the host's own lobby, so membership must not widen what a query shows. The
// code field is still present but blank, while member-only values are left out altogether.
TEST_F(LobbyTest, QueryShowsOnlyPublicValuesAndNoCodeEvenToMembers) {
  const Player host = SignIn(1);
  Create(host);
  // Filters and order may be left out; only count is required.
  const Json result = Ok(host, "lobby.query", Json{{"count", 8}});
  ASSERT_EQ(result["results"].size(), 1u);
  const Json& lobby = result["results"][0];
  EXPECT_EQ(lobby["lobbyCode"], "");
  EXPECT_FALSE(lobby["data"].contains("lobbyRelayCode"));
  EXPECT_TRUE(lobby["data"].contains("lobbyState"));
  EXPECT_FALSE(lobby["players"][0]["data"].contains("playerPingCode"));
  EXPECT_TRUE(lobby["players"][0]["data"].contains("PlayerName"));
}

TEST_F(LobbyTest, UnheartbeatedAndPrivateLobbiesAreNotListed) {
  const Player a = SignIn(1);
  const Player b = SignIn(2);
  const Player viewer = SignIn(3);
  const Json listed = Create(a);
  // As old as the first lobby, so its absence from the first listing can only come from its being
  // private.
  Create(b, GameLobbyData(), /*isPrivate=*/true);
  clock.Advance(20'000);
  const Json fresh = Create(b);
  // The first lobby is now 29,999 ms old, one short of the limit, and the fresh one 9,999 ms.
  clock.Advance(9'999);
  auto ids = [&] {
    std::vector<std::string> out;
    const Json result = Ok(viewer, "lobby.query", Json{{"count", 8}});
    for (const Json& l : result["results"]) out.push_back(l["id"]);
    return out;
  };
  EXPECT_EQ(ids(), (std::vector<std::string>{listed["id"], fresh["id"]}));
  clock.Advance(1);  // 30 s since a's creation
  EXPECT_EQ(ids(), (std::vector<std::string>{fresh["id"]}));
  // A lobby that dropped out is only hidden, not deleted: one heartbeat from its host brings it
  // back. It returns to first place, because the order goes by creation and not by the last
  // heartbeat.
  Ok(a, "lobby.heartbeat", Json{{"lobbyId", listed["id"]}});
  EXPECT_EQ(ids(), (std::vector<std::string>{listed["id"], fresh["id"]}));
}

// Unlike the refused sign-in bodies, these must be valid JSON, since the test parses them itself.
// What is wrong is the content.
struct BadQuery {
  const char* label;
  const char* args;
};

class BadQueryTest : public LobbyTest, public ::testing::WithParamInterface<BadQuery> {};

TEST_P(BadQueryTest, IsRefusedAsABadRequest) {
  const Player p = SignIn(1);
  // Uses Call because Ok would record a test failure for the very refusal that is expected here.
  const Json r = Call(p, "lobby.query", Json::parse(GetParam().args));
  ASSERT_FALSE(r["ok"].get<bool>());
  EXPECT_EQ(r["error"]["reason"], 16000);
  EXPECT_FALSE(r["error"]["message"].get<std::string>().empty());
}

// Each case breaks one rule. The count has to be a whole number from 1 to 100, sent as a number. A
// filter value has to be text, so a bare 3 is refused even for a numeric slot, and for such a slot
// the text must also read as a number. Unknown names and extra keys are refused rather than
// ignored, so a misspelt filter cannot quietly widen a result. Eleven filters or four sort keys
// are too many.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadQueryTest,
    ::testing::Values(
        BadQuery{"no_count", R"({})"}, BadQuery{"count_zero", R"({"count":0})"},
        BadQuery{"count_over_100", R"({"count":101})"}, BadQuery{"count_text", R"({"count":"8"})"},
        BadQuery{"count_fraction", R"({"count":8.5})"},
        BadQuery{"unknown_field", R"({"count":8,"filters":[{"field":"Color","op":"EQ","value":"1"}]})"},
        BadQuery{"unknown_op", R"({"count":8,"filters":[{"field":"N1","op":"LIKE","value":"1"}]})"},
        BadQuery{"number_field_text_value", R"({"count":8,"filters":[{"field":"N1","op":"EQ","value":"three"}]})"},
        BadQuery{"value_not_text", R"({"count":8,"filters":[{"field":"N1","op":"EQ","value":3}]})"},
        BadQuery{"filter_extra_key", R"({"count":8,"filters":[{"field":"N1","op":"EQ","value":"3","x":1}]})"},
        BadQuery{"filters_not_list", R"({"count":8,"filters":{}})"},
        BadQuery{"eleven_filters",
                 R"({"count":8,"filters":[{"field":"N1","op":"EQ","value":"3"},{"field":"N1","op":"EQ","value":"3"},
                     {"field":"N1","op":"EQ","value":"3"},{"field":"N1","op":"EQ","value":"3"},
                     {"field":"N1","op":"EQ","value":"3"},{"field":"N1","op":"EQ","value":"3"},
                     {"field":"N1","op":"EQ","value":"3"},{"field":"N1","op":"EQ","value":"3"},
                     {"field":"N1","op":"EQ","value":"3"},{"field":"N1","op":"EQ","value":"3"},
                     {"field":"N1","op":"EQ","value":"3"}]})"},
        BadQuery{"four_orders",
                 R"({"count":8,"order":[{"field":"N1","asc":true},{"field":"N1","asc":true},
                     {"field":"N1","asc":true},{"field":"N1","asc":true}]})"},
        BadQuery{"order_without_asc", R"({"count":8,"order":[{"field":"N1"}]})"},
        BadQuery{"slot_six", R"({"count":8,"order":[{"field":"S6","asc":true}]})"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace lobbytest

namespace lobbytest {
namespace {

// Two instances on one store, answering queries at most a second stale, and
// one answering every query from the store.
TEST(ListingRefreshTest, QueryAnswersAreAtMostTheRefreshTimeStale) {
  online::FakeClock clock;
  online::MemoryStore store(clock);
  auto config = [](std::int64_t refreshMs) {
    online::ServiceConfig c;
    c.key = "the lobby tests' key, long enough";
    c.listingRefreshMs = refreshMs;
    return c;
  };
  online::Service a(store, clock, config(1000));
  online::Service b(store, clock, config(1000));
  online::Service exact(store, clock, config(0));
  // The letter, repeated 43 times, is the whole secret, so each letter stands for a different
  // player.
  auto token = [&](online::Service& s, char c) {
    return s.Call("auth.signIn", "", Json{{"installSecret", std::string(43, c)}, {"profileName", "P"}})["result"]["token"]
        .get<std::string>();
  };
  const std::string ta = token(a, 'a'), tb = token(b, 'b'), te = token(exact, 'e');
  auto listed = [&](online::Service& s, const std::string& t) {
    return s.Call("lobby.query", t, Json{{"count", 8}})["result"]["results"].size();
  };
  auto create = [&](online::Service& s, const std::string& t) {
    return s.Call("lobby.create", t, Json{{"name", "n"}, {"maxPlayers", 2}, {"player", GamePlayer("H")}})["result"];
  };
  // These two calls do more than check for zero: they make A and B load their lists at time 0, and
  // the 1000 ms below are measured from there.
  EXPECT_EQ(listed(a, ta), 0u);
  EXPECT_EQ(listed(b, tb), 0u);
  create(a, ta);
  EXPECT_EQ(listed(exact, te), 1u);
  EXPECT_EQ(listed(b, tb), 0u) << "B answered this query a moment ago";
  // The count differs from the earlier call, so a remembered answer to that exact query cannot
  // serve this one.
  EXPECT_EQ(b.Call("lobby.query", tb, Json{{"count", 7}})["result"]["results"].size(), 0u)
      << "another query scans B's list, a moment old too";
  clock.Advance(999);
  // Even the instance that created the lobby keeps its old list until the time is up; a create
  // does not refresh it early.
  EXPECT_EQ(listed(a, ta), 0u);
  clock.Advance(1);
  EXPECT_EQ(listed(a, ta), 1u);
  EXPECT_EQ(listed(b, tb), 1u);
  // A lobby deleted through one instance: fetching it answers "not found" at
  // once, and it leaves the others' answers within the refresh time.
  const Json lobby = create(exact, te);
  // A full refresh time passes, so A reloads with both lobbies in its list before one is deleted.
  clock.Advance(1000);
  EXPECT_EQ(listed(a, ta), 2u);
  exact.Call("lobby.delete", te, Json{{"lobbyId", lobby["id"]}});
  // Fetching by id reads the shared store, so A knows at once that the lobby is gone, while its
  // list in the next line still counts two.
  EXPECT_EQ(a.Call("lobby.get", ta, Json{{"lobbyId", lobby["id"]}})["error"]["reason"], 16001);
  EXPECT_EQ(listed(a, ta), 2u);
  clock.Advance(1000);
  EXPECT_EQ(listed(a, ta), 1u);
}

// Quick join with a list that is a second stale still joins only what is
// open now: a lobby filled through another instance is skipped.
TEST(ListingRefreshTest, QuickJoinChecksTheRecordNotTheList) {
  online::FakeClock clock;
  online::MemoryStore store(clock);
  online::ServiceConfig c;
  c.key = "the lobby tests' key, long enough";
  c.listingRefreshMs = 1000;
  online::Service a(store, clock, c);
  online::Service b(store, clock, c);
  auto token = [&](online::Service& s, char ch) {
    return s.Call("auth.signIn", "", Json{{"installSecret", std::string(43, ch)}, {"profileName", "P"}})["result"]["token"]
        .get<std::string>();
  };
  const std::string host = token(a, 'h'), first = token(b, 'f'), late = token(a, 'l');
  const Json made = a.Call("lobby.create", host, Json{{"name", "n"}, {"maxPlayers", 2}, {"player", GamePlayer("H")}});
  const Json quick{{"player", GamePlayer("Q")}};
  // The refusal is expected, and the call is there for its side effect: A loads its list while the
  // lobby still has a free place. The lobby has no N1 value, so the filter cannot match and nobody
  // joins. The clock stays still from here on, so A has no cause to reload.
  EXPECT_EQ(a.Call("lobby.quickJoin", token(a, 'x'), Json{{"filters", {{{"field", "N1"}, {"op", "EQ"}, {"value", "7"}}}},
                                                           {"player", GamePlayer("Q")}})["error"]["reason"],
            16006) << "reads A's list (the lobby in it, not matching)";
  // Host and guest fill both places through B, which A's list does not show.
  EXPECT_TRUE(b.Call("lobby.joinById", first, Json{{"lobbyId", made["result"]["id"]}, {"player", GamePlayer("F")}})["ok"]
                  .get<bool>());
  // With no filters the lobby would match if it were open, so only a look at the stored record can
  // lead to this refusal.
  EXPECT_EQ(a.Call("lobby.quickJoin", late, quick)["error"]["reason"], 16006) << "full now, though A's list says open";
}

}  // namespace
}  // namespace lobbytest
