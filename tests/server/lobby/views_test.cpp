// A lobby's views and its stored record are written straight as text. The
// text must be exactly what nlohmann::json writes for the same value (sorted
// keys, the same escapes), whatever the lobby holds, so that an answer reads
// the same whether it was written from the record or built as a tree.
#include "lobby_fixture.h"

namespace lobbytest {
namespace {

using online::DataValue;
using online::Lobby;
using online::Visibility;

// One lobby whose texts hold `text` everywhere a player can write.
Lobby LobbyHolding(const std::string& text) {
  Lobby lobby;
  lobby.id = "L0bbyIdOfTwentyChars";
  lobby.name = text;
  lobby.code = "ABC234";
  lobby.hostId = "hostPlayerIdTwenty20";
  lobby.created = 1'800'000'000'123;
  lobby.heartbeat = 1'800'000'004'000;
  lobby.maxPlayers = 4;
  lobby.isPrivate = true;
  lobby.data = {{"lobbyState", DataValue{text, Visibility::Public, "S1"}},
                {"lobbyVersion", DataValue{"-3.25", Visibility::Public, "N1"}},
                {"lobbyRelayCode", DataValue{text, Visibility::Member, ""}},
                {text.empty() ? "k" : text, DataValue{"", Visibility::Public, ""}}};
  lobby.players = {{"hostPlayerIdTwenty20", {{"PlayerName", DataValue{text, Visibility::Public, ""}},
                                             {"playerPingCode", DataValue{text, Visibility::Member, ""}}}},
                   {"guestPlayerIdTwenty2", {}}};
  return lobby;
}

struct TextCase {
  const char* label;
  std::string text;
};

class ViewTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(ViewTextTest, IsTheLibrarysOwnTextOfTheView) {
  const Lobby lobby = LobbyHolding(GetParam().text);
  for (bool outsider : {false, true}) {
    SCOPED_TRACE(outsider ? "outsider view" : "member view");
    const std::string text = online::ViewText(lobby, outsider);
    const Json view = Json::parse(text);
    EXPECT_EQ(view.dump(), text) << "not the library's own text of the same value";
    EXPECT_EQ(view["name"], GetParam().text);
    EXPECT_EQ(view["availableSlots"], 2);
    EXPECT_FALSE(view.contains("heartbeat"));
    EXPECT_EQ(view["lobbyCode"], outsider ? "" : "ABC234");
    EXPECT_EQ(view["data"].contains("lobbyRelayCode"), !outsider);
    EXPECT_EQ(view["players"][0]["data"].contains("playerPingCode"), !outsider);
    EXPECT_EQ(view["players"][0]["data"]["PlayerName"]["value"], GetParam().text);
    EXPECT_EQ(view["data"]["lobbyState"]["index"], "S1");
    const std::string plainKey = GetParam().text.empty() ? "k" : GetParam().text;
    ASSERT_TRUE(view["data"].contains(plainKey));
    EXPECT_FALSE(view["data"][plainKey].contains("index"));
    EXPECT_EQ(view["data"]["lobbyVersion"]["value"], "-3.25");
    EXPECT_EQ(view["players"][1], (Json{{"id", "guestPlayerIdTwenty2"}, {"data", Json::object()}}));
  }
}

TEST_P(ViewTextTest, StoredRecordReadsBackAsTheSameLobby) {
  const Lobby lobby = LobbyHolding(GetParam().text);
  const std::string stored = online::EncodeLobby(lobby);
  EXPECT_EQ(Json::parse(stored).dump(), stored);
  EXPECT_EQ(online::DecodeLobby(stored), lobby);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ViewTextTest,
    ::testing::Values(TextCase{"plain", "IN_REQUEST"}, TextCase{"empty", ""},
                      TextCase{"quotes_and_backslashes", R"(say "hi" \ C:\path\)"},
                      TextCase{"short_escapes", "tab\tline\nfeed\fback\bret\r"},
                      TextCase{"other_control_characters", std::string("nul\0 one\x01 us\x1f del\x7f", 18)},
                      TextCase{"utf8_kept_as_it_is", "Zoë · 城 · \xF0\x9F\x8F\xB0"},
                      TextCase{"slash_not_escaped", "a/b</script>"}),
    [](const auto& info) { return std::string(info.param.label); });

// Over the wire too: what Handle answers is the envelope the library would
// write for the same result, for a view answered from the record's text.
TEST_F(LobbyTest, HandleAnswersTheLibrarysTextOfTheEnvelope) {
  const Player host = SignIn(1);
  const Json made = Create(host);
  const online::Reply reply =
      service.Handle("lobby.get", host.token, Json{{"lobbyId", made["id"]}}.dump());
  EXPECT_EQ(reply.status, 200);
  const Json envelope = Json::parse(reply.body);
  EXPECT_EQ(envelope.dump(), reply.body);
  EXPECT_EQ(envelope["result"], made);
  const online::Reply missing = service.Handle("lobby.get", host.token, R"({"lobbyId":"nope"})");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(Json::parse(missing.body)["error"]["reason"], 16001);
}

}  // namespace
}  // namespace lobbytest
