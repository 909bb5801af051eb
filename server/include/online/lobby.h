#pragma once
// The lobby and player records as the service keeps them, and the two views a
// caller gets of a lobby (net/PROTOCOL.md "Records").
//
//  - Stored: one JSON document per lobby under "lobby/<id>", written by
//    compare-and-set; "code/<CODE>" holds the id of the lobby with that join
//    code; the set "lobbies" indexes the live ones.
//  - Member view: everything but the heartbeat stamp, plus availableSlots.
//  - Outsider view (query results, a removed player's poll, anyone not in
//    `players`): the same with lobbyCode "" and only public values, in lobby
//    and player data alike.
// One description (WalkLobby) is walked by the store's writer and reader and
// by the views, so a field is named in one place.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "online/service.h"

namespace online {

enum class Visibility { Public, Member };

struct DataValue {
  std::string value;
  Visibility visibility = Visibility::Public;
  std::string index;  // "", "S1".."S5" or "N1".."N5" (lobby data only)
  bool operator==(const DataValue&) const = default;
};
using Data = std::map<std::string, DataValue, std::less<>>;

struct LobbyPlayer {
  std::string id;
  Data data;
  bool operator==(const LobbyPlayer&) const = default;
};

struct Lobby {
  std::string id;
  std::string name;
  std::string code;
  std::string hostId;
  std::vector<LobbyPlayer> players;  // join order, the creator first
  Data data;
  std::int64_t created = 0;    // Unix ms
  std::int64_t heartbeat = 0;  // Unix ms of creation or the last heartbeat; stored only
  int maxPlayers = 2;
  bool isPrivate = false;

  int AvailableSlots() const { return maxPlayers - static_cast<int>(players.size()); }
  const LobbyPlayer* Member(std::string_view playerId) const;
  bool operator==(const Lobby&) const = default;
};

template <class L, class F>
void WalkLobby(L& l, F&& field) {
  field("id", l.id);
  field("name", l.name);
  field("lobbyCode", l.code);
  field("hostId", l.hostId);
  field("players", l.players);
  field("data", l.data);
  field("created", l.created);
  field("maxPlayers", l.maxPlayers);
  field("isPrivate", l.isPrivate);
  field("heartbeat", l.heartbeat);
}

// The stored document and back (Decode throws StoreError on a damaged one).
std::string EncodeLobby(const Lobby& lobby);
Lobby DecodeLobby(std::string_view stored);
// A view as JSON text, written straight from the record: byte for byte what
// nlohmann::json writes for the same value (keys sorted, the same escapes),
// so an answer reads the same whichever way it was made.
// `outsider`: the outsider view, else the member view.
std::string ViewText(const Lobby& lobby, bool outsider);

// The store's keys.
inline std::string LobbyKey(std::string_view id) { return "lobby/" + std::string(id); }
inline std::string CodeKey(std::string_view code) { return "code/" + std::string(code); }
inline constexpr std::string_view kLiveLobbies = "lobbies";

// Lobby lifetimes without a heartbeat (net/PROTOCOL.md).
inline constexpr std::int64_t kUnlistedAfterMs = 30'000;
inline constexpr std::int64_t kDeletedAfterMs = 60'000;

inline constexpr std::string_view kCodeAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

}  // namespace online
