/*
 * Provides a test fixture and sample values for driving the lobby client without a network. SetUp
 * fills the table of answers and builds a client whose back end logs each request and then looks
 * its operation up in that table. The table, the log and the clock are fixture members read at the
 * time of the call, so a test can change them between calls. Answers reach their handlers as the
 * client is pumped, and SignIn does this for the two opening steps before it empties the log.
 */
#pragma once
// A lobby client over a scripted service in the same process, on a clock the
// test drives: every request is recorded, and each operation answers what the
// test put in `answers` (by default a signed-in session and a sample lobby).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "net/lobby_client.h"

namespace net {
// GoogleTest finds this by the namespace of its argument, so it must stay in net. A failed
// comparison then prints the number and the text of a reason.
inline void PrintTo(Reason r, std::ostream* os) { *os << int(r) << " (" << ReasonText(r) << ")"; }
}  // namespace net

namespace nettest {

using nlohmann::json;

inline json Ok(json result) { return {{"ok", true}, {"result", std::move(result)}}; }
inline json Failure(int reason, std::string message) {
  return {{"ok", false}, {"error", {{"reason", reason}, {"message", std::move(message)}}}};
}

inline net::Lobby SampleLobby() {
  net::Lobby l;
  l.id = "L1";
  l.name = "P1";
  l.lobbyCode = "ABC234";
  l.hostId = "P1";
  l.players.push_back({"P1", {{"PlayerName", {"Ann", net::Visibility::Public, net::IndexSlot::None}},
                              {"playerPingCode", {"", net::Visibility::Member, net::IndexSlot::None}}}});
  l.data = {{"lobbyVersion", {"3", net::Visibility::Public, net::IndexSlot::N1}},
            {"lobbyState", {"IN_REQUEST", net::Visibility::Public, net::IndexSlot::S1}},
            {"lobbyRelayCode", {"0", net::Visibility::Member, net::IndexSlot::None}}};
  l.created = 1767225600000;
  l.maxPlayers = 2;
  // One player in a lobby for two leaves one slot; keep the three in step when changing the
  // sample.
  l.availableSlots = 1;
  return l;
}

struct Request {
  std::string op;
  std::string token;
  json args;
};

class ClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name together give each test its own install file, even when several
    // test processes run at once.
    dir = std::filesystem::temp_directory_path() /
          ("vellmora-netclient-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    answers["auth.signIn"] = [this](const json&) {
      ++signIns;
      // The number grows with each sign-in (tok-1, tok-2), so the token on a logged request tells
      // which session sent it.
      return Ok({{"playerId", "P1"}, {"token", "tok-" + std::to_string(signIns)}, {"expiresIn", 3600}});
    };
    // The answers below capture this value by copy, since they are called long after SetUp has
    // returned.
    json lobby = net::ToJson(SampleLobby());
    for (const char* op : {"lobby.create", "lobby.quickJoin", "lobby.joinByCode", "lobby.joinById", "lobby.get",
                           "lobby.update", "lobby.updatePlayer"})
      answers[op] = [lobby](const json&) { return Ok(lobby); };
    answers["lobby.query"] = [lobby](const json&) { return Ok({{"results", json::array({lobby})}}); };
    for (const char* op : {"lobby.removePlayer", "lobby.delete", "lobby.heartbeat"})
      answers[op] = [](const json&) { return Ok(json::object()); };
    client = MakeClient();
  }
  void TearDown() override {
    // The client goes first: its back end and clock call back into this fixture, and its install
    // file lies in the directory removed next.
    client.reset();
    std::filesystem::remove_all(dir);
  }

  std::unique_ptr<net::LobbyClient> MakeClient() {
    auto backend = net::MakeInProcessBackend([this](const std::string& op, const std::string& token, const json& args) {
      requests.push_back({op, token, args});
      // Uses find because indexing with an unknown operation would insert an empty function, and
      // calling that throws. Such an operation gets a failure answer instead.
      auto it = answers.find(op);
      return it == answers.end() ? Failure(16000, "unknown operation") : it->second(args);
    });
    return std::make_unique<net::LobbyClient>(
        std::move(backend), net::LobbyClientOptions{dir / "online_install", 8.0, [this] { return clock; }});
  }

  // Initialises and signs in, pumping until both have ended.
  void SignIn() {
    bool done = false;
    // Sign-in starts only from the handler of Initialize, so one pump ends the first step and the
    // next pump ends the second. A failed ASSERT below leaves this helper but not the test that
    // called it.
    client->Initialize("Ann").Then([&] { client->SignInAnonymouslyAsync().Then([&] { done = true; }); });
    client->Pump();
    client->Pump();
    ASSERT_TRUE(done);
    ASSERT_TRUE(client->IsSignedIn());
    // Drops the sign-in traffic, so a test's first own request is at index 0.
    requests.clear();
  }

  std::filesystem::path dir;
  double clock = 100;
  int signIns = 0;
  std::map<std::string, std::function<json(const json&)>> answers;
  std::vector<Request> requests;
  std::unique_ptr<net::LobbyClient> client;
};

}  // namespace nettest
