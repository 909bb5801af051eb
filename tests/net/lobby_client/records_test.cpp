// The wire form of the lobby records: what the client writes reads back the
// same, and a reply that is not the protocol's (wrong types, missing fields,
// counts over the caps) is refused as a bad reply, never half read.
#include <gtest/gtest.h>

#include "client_fixture.h"

namespace nettest {
namespace {

using net::Reason;

TEST(LobbyRecords, ALobbyReadsBackAsWritten) {
  net::Lobby l = SampleLobby();
  l.players.push_back({"P2", {{"playerState", {"READY", net::Visibility::Member, net::IndexSlot::None}}}});
  l.availableSlots = 0;
  l.isPrivate = true;
  l.data["lobbyCurrentWorld"] = {"12", net::Visibility::Public, net::IndexSlot::N2};
  EXPECT_EQ(net::LobbyFromJson(net::ToJson(l)), l);
  // Through text as well, as the transport carries it.
  EXPECT_EQ(net::LobbyFromJson(json::parse(net::ToJson(l).dump())), l);

  net::QueryResponse r = net::QueryResponseFromJson({{"results", json::array({net::ToJson(l), net::ToJson(l)})}});
  ASSERT_EQ(r.results.size(), 2u);
  EXPECT_EQ(r.results[1], l);
}

TEST(LobbyRecords, LookupOfAMissingKeyIsItsOwnError) {
  net::Lobby l = SampleLobby();
  EXPECT_EQ(net::Lookup(l.data, "lobbyState").value, "IN_REQUEST");
  try {
    // The error names the key asked for, so a caller can tell which entry a lobby lacks.
    net::Lookup(l.data, "lobbyFake");
    FAIL() << "no error";
  } catch (const net::MissingKeyError& e) {
    EXPECT_EQ(e.key(), "lobbyFake");
  }
}

// Each case changes one thing in a good lobby reply.
struct HostileCase {
  const char* label;
  std::function<void(json&)> spoil;
};

// Several cases sit just past a limit: 65 characters for a name or key, 1025 bytes for a value, 1
// for maxPlayers. 1 << 63 is one more than the largest signed 64-bit integer and would turn
// negative if it were converted unchecked. Player entries refuse the index that lobby data may
// carry.
const HostileCase kHostile[] = {
    {"not an object", [](json& j) { j = json::array(); }},
    {"id missing", [](json& j) { j.erase("id"); }},
    {"id empty", [](json& j) { j["id"] = ""; }},
    {"id a number", [](json& j) { j["id"] = 7; }},
    {"name too long", [](json& j) { j["name"] = std::string(65, 'n'); }},
    {"host id null", [](json& j) { j["hostId"] = nullptr; }},
    {"created text", [](json& j) { j["created"] = "1767225600000"; }},
    {"created negative", [](json& j) { j["created"] = -1; }},
    {"created a fraction", [](json& j) { j["created"] = 1.5; }},
    {"created beyond 64 bits", [](json& j) { j["created"] = std::uint64_t(1) << 63; }},
    {"max players 1", [](json& j) { j["maxPlayers"] = 1; }},
    {"max players huge", [](json& j) { j["maxPlayers"] = 1 << 30; }},
    {"slots over max", [](json& j) { j["availableSlots"] = 3; }},
    {"slots negative", [](json& j) { j["availableSlots"] = -1; }},
    {"private as text", [](json& j) { j["isPrivate"] = "true"; }},
    {"players an object", [](json& j) { j["players"] = json::object(); }},
    {"more players than places", [](json& j) { j["players"] = json::array({j["players"][0], j["players"][0], j["players"][0]}); }},
    {"player without id", [](json& j) { j["players"][0].erase("id"); }},
    {"player without data", [](json& j) { j["players"][0].erase("data"); }},
    {"player data with a slot", [](json& j) { j["players"][0]["data"]["PlayerName"]["index"] = "S1"; }},
    {"data a list", [](json& j) { j["data"] = json::array(); }},
    {"value null", [](json& j) { j["data"]["lobbyState"]["value"] = nullptr; }},
    {"value a number", [](json& j) { j["data"]["lobbyState"]["value"] = 3; }},
    {"value over 1024 bytes", [](json& j) { j["data"]["lobbyState"]["value"] = std::string(1025, 'v'); }},
    {"visibility unknown", [](json& j) { j["data"]["lobbyState"]["visibility"] = "private"; }},
    {"visibility missing", [](json& j) { j["data"]["lobbyState"].erase("visibility"); }},
    {"slot unknown", [](json& j) { j["data"]["lobbyState"]["index"] = "S6"; }},
    {"slot a number", [](json& j) { j["data"]["lobbyState"]["index"] = 1; }},
    {"empty key", [](json& j) { j["data"][""] = j["data"]["lobbyState"]; }},
    {"key too long", [](json& j) { j["data"][std::string(65, 'k')] = j["data"]["lobbyState"]; }},
    {"21 keys",
     [](json& j) {
       // The 21 new keys k0 to k20 are copies of a good entry, so the refusal rests on their
       // number; with lobbyState the object holds at least 22.
       for (int i = 0; i < 21; ++i) j["data"]["k" + std::to_string(i)] = j["data"]["lobbyState"];
     }},
};

TEST(LobbyRecords, AHostileLobbyIsABadReply) {
  const json good = net::ToJson(SampleLobby());
  // If the untouched reply were refused too, the cases below would pass without testing their own
  // change.
  ASSERT_NO_THROW(net::LobbyFromJson(good));
  for (const HostileCase& c : kHostile) {
    SCOPED_TRACE(c.label);
    json j = good;
    c.spoil(j);
    try {
      net::LobbyFromJson(j);
      // ADD_FAILURE notes the failure and lets the loop go on to the remaining cases. An exception
      // of another type is not caught here and fails the test.
      ADD_FAILURE() << "read";
    } catch (const net::LobbyServiceError& e) {
      EXPECT_EQ(e.reason, Reason::kBadReply);
    }
  }
}

TEST(LobbyRecords, AQueryResultOverTheCountCapIsABadReply) {
  json results = json::array();
  for (int i = 0; i < 101; ++i) results.push_back(net::ToJson(SampleLobby()));
  // The three replies are a list of 101 readable lobbies, refused for its length alone; a text in
  // place of the list; and an object with no results at all.
  for (const json& j : {json{{"results", results}}, json{{"results", "none"}}, json::object()}) {
    try {
      net::QueryResponseFromJson(j);
      ADD_FAILURE() << "read";
    } catch (const net::LobbyServiceError& e) {
      EXPECT_EQ(e.reason, Reason::kBadReply);
    }
  }
}

TEST(LobbyRecords, AnErrorEnvelopeGivesItsReasonAndAShortMessage) {
  // An envelope that reports success is opened to its bare result; one that reports failure is
  // thrown as LobbyServiceError, with 16003 becoming kLobbyFull.
  EXPECT_EQ(net::OpenEnvelope(Ok({{"a", 1}})), (json{{"a", 1}}));
  try {
    // A long message is cut on a character boundary ("é" is two bytes).
    std::string message;
    for (int i = 0; i < 400; ++i) message += "\xC3\xA9";
    net::OpenEnvelope(Failure(16003, message));
    FAIL() << "no error";
  } catch (const net::LobbyServiceError& e) {
    EXPECT_EQ(e.reason, Reason::kLobbyFull);
    // 400 characters of two bytes make 800 bytes, well over the cap of 512 bytes.
    EXPECT_LE(e.message.size(), 512u);
    // dump() throws on invalid UTF-8, so it would expose a message cut in the middle of a
    // character.
    EXPECT_NO_THROW((void)json(e.message).dump());
  }
}

}  // namespace
}  // namespace nettest
