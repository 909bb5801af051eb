#pragma once
// A service in process on a fake clock and an in-memory store, and signed-in
// players that call it the way the game does (the game's keys and values).
#include <gtest/gtest.h>

#include <string>

#include "online/lobby.h"
#include "online/memory_store.h"
#include "online/service.h"

namespace lobbytest {

using online::Json;

inline Json Value(std::string value, const char* visibility = "public", const char* index = nullptr) {
  Json j{{"value", std::move(value)}, {"visibility", visibility}};
  if (index) j["index"] = index;
  return j;
}

// The lobby data the game writes at creation.
inline Json GameLobbyData(int world = 5) {
  return Json{{"lobbyVersion", Value("3", "public", "N1")},
              {"lobbyCurrentWorld", Value(std::to_string(world), "public", "N2")},
              {"lobbyRelayCode", Value("0", "member")},
              {"lobbyGameBackground", Value("0", "member")},
              {"lobbyGameDistance", Value("2000", "member")},
              {"lobbyState", Value("IN_REQUEST", "public", "S1")},
              {"lobbyFake", Value("False")}};
}

// The player record the game sends at create and join.
inline Json GamePlayer(const std::string& name) {
  return Json{{"data",
               {{"PlayerName", Value(name)},
                {"PlayerSubname", Value("3")},
                {"PlayerAvatar", Value("1")},
                {"playerWarriors", Value("1,2,3,4", "member")},
                {"playerSpells", Value("-1,-1,-1,-1", "member")},
                {"playerMessage", Value("", "member")},
                {"playerState", Value("IN_LOBBY", "member")},
                {"playerNumWins", Value("0", "member")},
                {"playerPingCode", Value("5b0e3c1e-1111-2222-3333-444455556666", "member")}}}};
}

class LobbyTest : public ::testing::Test {
 protected:
  struct Player {
    std::string id;
    std::string token;
  };

  online::FakeClock clock;
  online::MemoryStore store{clock};
  online::Service service{store, clock, Config()};

  static online::ServiceConfig Config() {
    online::ServiceConfig config;
    config.key = "the lobby tests' key, long enough";
    return config;
  }

  // A signed-in player; `n` picks its install secret.
  Player SignIn(int n) {
    std::string secret(43, 'A');
    secret.replace(0, std::to_string(n).size(), std::to_string(n));
    const Json r = service.Call("auth.signIn", "", Json{{"installSecret", secret}, {"profileName", "P"}});
    EXPECT_TRUE(r["ok"].get<bool>()) << r.dump();
    return {r["result"]["playerId"], r["result"]["token"]};
  }

  // The envelope of one call as `who`.
  Json Call(const Player& who, std::string_view op, const Json& args) { return service.Call(op, who.token, args); }
  // The result of a call that must succeed.
  Json Ok(const Player& who, std::string_view op, const Json& args) {
    const Json r = Call(who, op, args);
    EXPECT_TRUE(r["ok"].get<bool>()) << op << " " << args.dump() << " -> " << r.dump();
    return r.value("result", Json());
  }
  // The reason of a call (0 when it succeeded).
  int ReasonOf(const Player& who, std::string_view op, const Json& args) {
    const Json r = Call(who, op, args);
    return r["ok"].get<bool>() ? 0 : r["error"]["reason"].get<int>();
  }

  Json Create(const Player& host, const Json& data = GameLobbyData(), bool isPrivate = false) {
    return Ok(host, "lobby.create",
              Json{{"name", host.id}, {"maxPlayers", 2}, {"isPrivate", isPrivate}, {"player", GamePlayer("Host")},
                   {"data", data}});
  }
  Json JoinById(const Player& who, const std::string& lobbyId) {
    return Ok(who, "lobby.joinById", Json{{"lobbyId", lobbyId}, {"player", GamePlayer("Guest")}});
  }

  // The lobby's stored record, or "" when it is gone.
  std::string Stored(const std::string& lobbyId) {
    auto v = store.Get(online::LobbyKey(lobbyId));
    return v ? v->value : "";
  }
};

inline std::vector<std::string> PlayerIds(const Json& lobby) {
  std::vector<std::string> ids;
  for (const Json& p : lobby["players"]) ids.push_back(p["id"]);
  return ids;
}

}  // namespace lobbytest
