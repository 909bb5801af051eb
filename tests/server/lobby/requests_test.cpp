// Requests the service must refuse without changing anything: malformed,
// oversized or over the caps, with a bad token, or over the rate limits; and
// the request parser under thousands of mutated requests.
#include <random>

#include "lobby_fixture.h"

namespace lobbytest {
namespace {

// A lobby and a record of everything stored, to prove a refusal changed nothing.
class RefusalTest : public LobbyTest {
 protected:
  // The guest is assigned inside the call that joins it, so id has to be filled in first. The
  // lobby Create makes has two places, so it is full once this returns.
  void SetUp() override {
    host = SignIn(1);
    lobby = Create(host);
    id = lobby["id"];
    JoinById(guest = SignIn(2), id);
  }
  // The record shows an edit to this lobby; the key count shows something added or removed
  // elsewhere, such as a second lobby left behind by a create that was refused.
  std::string Snapshot() { return Stored(id) + "|" + std::to_string(store.KeyCount()); }
  Player host, guest;
  Json lobby;
  std::string id;
};

// Both fields are plain pointers, so the text they point to has to live until the tests have run.
// Literals do; built texts need a named constant.
struct BadUpdate {
  const char* label;
  const char* data;  // the "data" argument of lobby.update
};

class BadUpdateTest : public RefusalTest, public ::testing::WithParamInterface<BadUpdate> {};

TEST_P(BadUpdateTest, IsRefusedAndTheLobbyIsUnchanged) {
  const std::string before = Snapshot();
  const Json r = Call(host, "lobby.update", Json{{"lobbyId", id}, {"data", Json::parse(GetParam().data)}});
  // This must be fatal. r is const, and reading a missing key through nlohmann's const operator[]
  // is undefined, so the lines below may run only when there is an error object.
  ASSERT_FALSE(r["ok"].get<bool>());
  EXPECT_EQ(r["error"]["reason"], 16000);
  EXPECT_FALSE(r["error"]["message"].get<std::string>().empty());
  EXPECT_EQ(Snapshot(), before);
  // The same call with good data does change it.
  Ok(host, "lobby.update", Json{{"lobbyId", id}, {"data", {{"lobbyState", Value("ACCEPTED")}}}});
  // Without this check the equality above would also hold if the host could not update at all, or
  // if Snapshot could not see an update.
  EXPECT_NE(Snapshot(), before);
}

// Gives the text of an object with n distinct keys, k0 to k(n-1). Every entry is valid on its own,
// so only the number of keys can get it refused.
std::string Keys(int n) {
  Json data = Json::object();
  for (int i = 0; i < n; ++i) data["k" + std::to_string(i)] = Value("v");
  return data.dump();
}

// The case table stores c_str() pointers into these four strings. They have to stay named objects
// at namespace scope, since a pointer into a temporary would dangle before the tests run.
const std::string kTwentyOneKeys = Keys(21);
const std::string kFourteenNewKeys = Keys(14);  // 7 already there: 21 after the merge
// One byte over what CapsHoldExactlyAtTheirLimits accepts: 1025 against 1024 here, and a key of 65
// against 64 below. Move both tests together if a cap changes.
const std::string kLongValue = Json{{"k", Value(std::string(1025, 'x'))}}.dump();
const std::string kLongKey = Json{{std::string(65, 'k'), Value("v")}}.dump();

// The lambda turns each label into part of the test's name, so labels must be unique and hold only
// letters, digits and underscores. The lobbyVersion case gives no index: the key keeps the slot it
// already has, so "three" is still checked as a number. "1e5" is refused too, although many number
// parsers take it.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadUpdateTest,
    ::testing::Values(BadUpdate{"null_value", R"({"lobbyRelayCode":{"value":null,"visibility":"member"}})"},
                      BadUpdate{"number_value", R"({"lobbyRelayCode":{"value":5,"visibility":"member"}})"},
                      BadUpdate{"no_visibility", R"({"lobbyRelayCode":{"value":"5"}})"},
                      BadUpdate{"bad_visibility", R"({"lobbyRelayCode":{"value":"5","visibility":"friends"}})"},
                      BadUpdate{"bad_index", R"({"x":{"value":"5","visibility":"public","index":"N6"}})"},
                      BadUpdate{"not_number_in_kept_n_slot", R"({"lobbyVersion":{"value":"three","visibility":"public"}})"},
                      BadUpdate{"not_number_in_new_n_slot", R"({"x":{"value":"1e5","visibility":"public","index":"N3"}})"},
                      BadUpdate{"slot_taken", R"({"x":{"value":"1","visibility":"public","index":"N1"}})"},
                      BadUpdate{"extra_field", R"({"x":{"value":"1","visibility":"public","colour":"red"}})"},
                      BadUpdate{"entry_not_object", R"({"x":"1"})"}, BadUpdate{"data_not_object", R"([1])"},
                      BadUpdate{"empty_key", R"({"":{"value":"1","visibility":"public"}})"},
                      BadUpdate{"key_65", kLongKey.c_str()}, BadUpdate{"value_1025_bytes", kLongValue.c_str()},
                      BadUpdate{"twenty_one_keys", kTwentyOneKeys.c_str()},
                      BadUpdate{"twenty_one_after_merge", kFourteenNewKeys.c_str()}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(RefusalTest, CapsHoldExactlyAtTheirLimits) {
  Json data = Json::object();
  data[std::string(64, 'k')] = Value(std::string(1024, 'x'));
  // Twelve short keys and the long one make 13 new keys. Their empty values also show that an
  // empty string is a legal value.
  for (int i = 0; i < 12; ++i) data["k" + std::to_string(i)] = Value("");
  Ok(host, "lobby.update", Json{{"lobbyId", id}, {"data", data}});  // 7 + 13 = 20 keys
  // Read back as the host, because a view for an outsider leaves out member entries and would
  // count fewer than 20.
  EXPECT_EQ(Ok(host, "lobby.get", Json{{"lobbyId", id}})["data"].size(), 20u);
}

struct BadCall {
  const char* label;
  const char* op;
  const char* args;  // "$ID", "$HOST" and "$GUEST" stand for the lobby's and players' ids
  int reason;
};

class BadCallTest : public RefusalTest, public ::testing::WithParamInterface<BadCall> {};

// The caller is the guest, a member but not the host. It may read the lobby and edit its own
// player data, so those cases fail for their arguments and not for lack of rights.
TEST_P(BadCallTest, IsRefusedAndNothingChanges) {
  std::string args = GetParam().args;
  // Only the first pair names its type. The list's element type is deduced from it, and the other
  // two braces convert to it.
  for (auto [from, to] : {std::pair<std::string, std::string>{"$ID", id}, {"$HOST", host.id}, {"$GUEST", guest.id}}) {
    // Each search starts again from the front, so repeated placeholders are all replaced. It ends
    // because an id does not contain the placeholder it replaces.
    for (std::size_t at; (at = args.find(from)) != std::string::npos;) args.replace(at, from.size(), to);
  }
  const std::string before = Snapshot();
  const Json r = Call(guest, GetParam().op, Json::parse(args));
  ASSERT_FALSE(r["ok"].get<bool>()) << r.dump();
  EXPECT_EQ(r["error"]["reason"], GetParam().reason) << r.dump();
  EXPECT_EQ(Snapshot(), before);
}

// The codes separate three refusals: 16000 for a request that is malformed, 16001 for a
// well-formed id that matches no lobby, and 16002 for a target the caller may not touch. So an
// empty lobbyId gives 16000 while "nope" gives 16001.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadCallTest,
    ::testing::Values(
        BadCall{"create_no_name", "lobby.create", R"({"maxPlayers":2,"player":{"data":{}}})", 16000},
        BadCall{"create_long_name", "lobby.create",
                R"({"name":"12345678901234567890123456789012345678901234567890123456789012345","maxPlayers":2,"player":{"data":{}}})",
                16000},
        BadCall{"create_five_players", "lobby.create", R"({"name":"n","maxPlayers":5,"player":{"data":{}}})", 16000},
        BadCall{"create_one_player", "lobby.create", R"({"name":"n","maxPlayers":1,"player":{"data":{}}})", 16000},
        BadCall{"create_private_text", "lobby.create",
                R"({"name":"n","maxPlayers":2,"isPrivate":"yes","player":{"data":{}}})", 16000},
        BadCall{"create_player_index", "lobby.create",
                R"({"name":"n","maxPlayers":2,"player":{"data":{"a":{"value":"1","visibility":"public","index":"S1"}}}})",
                16000},
        BadCall{"create_player_id_in_body", "lobby.create",
                R"({"name":"n","maxPlayers":2,"player":{"id":"$HOST","data":{}}})", 16000},
        BadCall{"join_code_not_text", "lobby.joinByCode", R"({"code":5,"player":{"data":{}}})", 16000},
        BadCall{"join_no_player", "lobby.joinById", R"({"lobbyId":"$ID"})", 16000},
        BadCall{"get_id_not_text", "lobby.get", R"({"lobbyId":["$ID"]})", 16000},
        BadCall{"get_empty_id", "lobby.get", R"({"lobbyId":""})", 16000},
        BadCall{"get_unknown", "lobby.get", R"({"lobbyId":"nope"})", 16001},
        BadCall{"update_player_null", "lobby.updatePlayer",
                R"({"lobbyId":"$ID","playerId":"$GUEST","data":{"playerMessage":{"value":null,"visibility":"member"}}})",
                16000},
        BadCall{"update_player_other", "lobby.updatePlayer",
                R"({"lobbyId":"$ID","playerId":"$HOST","data":{"playerMessage":{"value":"x","visibility":"member"}}})",
                16002},
        BadCall{"remove_no_player", "lobby.removePlayer", R"({"lobbyId":"$ID"})", 16000},
        BadCall{"unknown_op", "lobby.explode", R"({"lobbyId":"$ID"})", 16000}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(RefusalTest, ForgedExpiredAndForeignTokensAreRefusedBeforeAnything) {
  // Signs with another key. Its token below names a real player and has 60 seconds left, so the
  // signature is the only thing wrong with it.
  online::TokenSigner foreign("another instance's key, also long");
  const std::string forged = host.token.substr(0, host.token.size() - 2) + "AA";
  // The expiry time equals the current second, which already counts as expired: a token is good
  // only while the clock is before its expiry.
  const std::string expired = service.tokens().Issue(host.id, clock.NowSeconds());
  const Json del{{"lobbyId", id}};
  const std::string before = Snapshot();
  // The host may delete this lobby, so a single token wrongly accepted here would remove the
  // record and change the snapshot. The last entry shows that the service wants the bare token,
  // without a scheme in front.
  for (const std::string& token : {std::string(), forged, expired, foreign.Issue(host.id, clock.NowSeconds() + 60),
                                   std::string("Bearer ") + host.token}) {
    const Json r = service.Call("lobby.delete", token, del);
    EXPECT_EQ(r["error"]["reason"], 16010) << token;
  }
  EXPECT_EQ(Snapshot(), before);
  const Json query{{"count", 8}};
  // The clock has stood still since SetUp signed the host in, so this is second 3599 of the
  // token's life and the next step is 3600. A query is used because it needs no particular lobby;
  // this one has long expired without a heartbeat.
  clock.AdvanceSeconds(3599);
  Ok(host, "lobby.query", query);
  clock.AdvanceSeconds(1);
  EXPECT_EQ(ReasonOf(host, "lobby.query", query), 16010) << "tokens last one hour";
}

TEST(RateLimitTest, OverTheLimitIsRefusedUntilTheWindowTurns) {
  online::FakeClock clock;
  online::MemoryStore store(clock);
  online::ServiceConfig config;
  config.key = "the lobby tests' key, long enough";
  // Limits are off by default, so this has to be set before the service is built from the config.
  config.rateLimits.enabled = true;
  online::Service service(store, clock, config);
  // The value is in milliseconds and divides evenly by 10,000, the length of a window. The clock
  // then stands still, so all calls up to the Advance fall in one window. Signing in comes
  // afterwards, so that the token's hour starts from this time.
  clock.Set(1'800'000'000'000);  // at the start of a window
  const Json me = service.Call("auth.signIn", "", Json{{"installSecret", std::string(43, 'r')}, {"profileName", "P"}});
  const std::string token = me["result"]["token"];
  const Json lobby = service.Call("lobby.create", token, Json{{"name", "n"}, {"maxPlayers", 2}, {"player", GamePlayer("P")}});
  const Json get{{"lobbyId", lobby["result"]["id"]}};
  // The game polls about once a second: ten per window, far under the limit.
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(service.Call("lobby.get", token, get)["ok"].get<bool>()) << i;
  // Call number 101 in the window is the first one refused.
  Json r = service.Call("lobby.get", token, get);
  EXPECT_EQ(r["error"]["reason"], 16429);
  int status = 0;
  // Asks once more for the status, through the optional last argument. This call is still over the
  // limit, so it is refused as well.
  service.Call("lobby.get", token, get, &status);
  EXPECT_EQ(status, 429);
  EXPECT_TRUE(service.Call("lobby.heartbeat", token, get)["ok"].get<bool>()) << "limits are per operation";
  // Moves exactly one window on. Ten seconds is well inside both the lobby's minute and the
  // token's hour, so only the limit can decide the next call.
  clock.Advance(10'000);
  EXPECT_TRUE(service.Call("lobby.get", token, get)["ok"].get<bool>());
}

TEST(RateLimitTest, AreOffUnlessEnabled) {
  online::FakeClock clock;
  online::MemoryStore store(clock);
  online::ServiceConfig config;
  config.key = "the lobby tests' key, long enough";
  online::Service service(store, clock, config);
  const Json me = service.Call("auth.signIn", "", Json{{"installSecret", std::string(43, 'r')}, {"profileName", "P"}});
  // The clock does not move, so all 300 calls would share one window if limits were counted.
  for (int i = 0; i < 300; ++i) {
    ASSERT_TRUE(service.Call("lobby.query", me["result"]["token"].get<std::string>(), Json{{"count", 8}})["ok"].get<bool>());
  }
}

// Valid requests of every operation, mutated byte by byte with a fixed seed:
// every reply must be the envelope with a status that matches it, and every
// stored lobby must still read back.
TEST_F(RefusalTest, MutatedRequestsAlwaysGetAnEnvelopeAndLeaveTheStoreReadable) {
  // Each pair is an operation and a well-formed body. Only the body is mutated; the operation name
  // is sent as it stands.
  const std::vector<std::pair<std::string, std::string>> seeds = {
      {"lobby.create", Json{{"name", "n"}, {"maxPlayers", 2}, {"isPrivate", false}, {"player", GamePlayer("M")},
                            {"data", GameLobbyData()}}.dump()},
      {"lobby.query", R"({"count":8,"filters":[{"field":"AvailableSlots","op":"GT","value":"0"},)"
                      R"({"field":"N2","op":"LE","value":"10"}],"order":[{"field":"N2","asc":false}]})"},
      {"lobby.quickJoin", Json{{"filters", Json::array()}, {"player", GamePlayer("M")}}.dump()},
      {"lobby.joinByCode", Json{{"code", lobby["lobbyCode"]}, {"player", GamePlayer("M")}}.dump()},
      {"lobby.joinById", Json{{"lobbyId", id}, {"player", GamePlayer("M")}}.dump()},
      {"lobby.get", Json{{"lobbyId", id}}.dump()},
      {"lobby.update", Json{{"lobbyId", id}, {"isPrivate", false}, {"data", GameLobbyData(7)}}.dump()},
      {"lobby.updatePlayer", Json{{"lobbyId", id}, {"playerId", guest.id}, {"data", GamePlayer("M")["data"]}}.dump()},
      {"lobby.heartbeat", Json{{"lobbyId", id}}.dump()},
      {"auth.signIn", Json{{"installSecret", std::string(43, 'z')}, {"profileName", "Zed"}}.dump()},
  };
  // The standard fixes what this generator returns for a seed, and the code below uses plain
  // remainders instead of library distributions, whose results may differ between platforms. The
  // same edits are therefore chosen on every run.
  std::mt19937 rng(20261228);
  // Mostly JSON punctuation, digits and letters from literals and field names, so that edits often
  // stay close to valid JSON. The last four are a raw control byte, which JSON strings do not
  // allow, and bytes that break UTF-8 when they land alone.
  const std::string bytes = "{}[]\",:\\0123456789.-eE nultrfasINQ\x01\xC3\xA9\xFF";
  int ok = 0;
  for (int round = 0; round < 4000; ++round) {
    const auto& [op, seed] = seeds[rng() % seeds.size()];
    std::string body = seed;
    const int edits = 1 + static_cast<int>(rng() % 4);
    // An erase or a cut at position 0 can empty the body. The loop must stop then, because the
    // remainder by body.size() would divide by zero.
    for (int e = 0; e < edits && !body.empty(); ++e) {
      const std::size_t at = rng() % body.size();
      // at is always inside the body. The cases overwrite a byte, insert one, erase up to eight
      // (erase stops at the end), cut the rest off, or repeat up to 63 bytes in place. substr
      // returns a copy, so inserting it into the same string is well defined.
      switch (rng() % 5) {
        case 0: body[at] = bytes[rng() % bytes.size()]; break;
        case 1: body.insert(at, 1, bytes[rng() % bytes.size()]); break;
        case 2: body.erase(at, 1 + rng() % 8); break;
        case 3: body.resize(at); break;
        case 4: body.insert(at, body.substr(at, rng() % 64)); break;
      }
    }
    // Requests come from both members, so some mutated ones go through.
    const online::Reply reply = service.Handle(op, round % 2 ? host.token : guest.token, body);
    // With exceptions off, a reply that is not JSON becomes a discarded value. The next check then
    // fails and prints the body that caused it, where a throw would lose it.
    const Json envelope = Json::parse(reply.body, nullptr, false);
    ASSERT_TRUE(envelope.is_object()) << body;
    ASSERT_TRUE(envelope["ok"].is_boolean()) << reply.body;
    if (envelope["ok"].get<bool>()) {
      ++ok;
      EXPECT_EQ(reply.status, 200);
    } else {
      EXPECT_GE(reply.status, 400) << reply.body;
      EXPECT_TRUE(envelope["error"]["reason"].is_number_integer()) << reply.body;
      EXPECT_NE(envelope["error"]["reason"], 16500) << "no request may reach an internal error: " << body;
    }
    // Runs in rounds 0, 500 and so on to 3500, eight times. The host's heartbeat comes before each
    // 20-second step, so the main lobby stays under its minute, while lobbies made by mutated
    // creates can run out. The steps add up to 160 seconds, far less than a token's hour.
    if (round % 500 == 0) {  // let the lobbies nobody heartbeats expire now and then
      Call(host, "lobby.heartbeat", Json{{"lobbyId", id}});
      clock.Advance(20'000);
    }
  }
  EXPECT_GT(ok, 30) << "some mutated requests must still be valid ones";
  // An id in the set whose record is gone is passed over; a record that is there must decode
  // without throwing.
  for (const std::string& lobbyId : store.SetMembers(online::kLiveLobbies)) {
    if (auto v = store.Get(online::LobbyKey(lobbyId))) {
      EXPECT_NO_THROW(online::DecodeLobby(v->value));
    }
  }
}

}  // namespace
}  // namespace lobbytest
