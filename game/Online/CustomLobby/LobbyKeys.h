#pragma once
// The one definition of what the game keeps in a lobby: the keys of the
// lobby data and of the player data, with their visibility, index slot and
// value at creation, the two state enumerations and the value formats.
//
// Formats (every value is text):
//   integer  decimal digits of a 32-bit signed integer, "-" before a negative one
//   boolean  "True" or "False"
//   state    the enumeration constant's name exactly ("IN_REQUEST", "READY")
//   GUID     36 characters: lower-case hex in groups 8-4-4-4-12 joined by "-"
//   id list  four slot values (catalog ids, -1 for an empty slot) joined by ","
//
// Guarantees:
//  - kLobbyKeys and kPlayerKeys list the keys in the order a record is built;
//    LobbyCreationData and BuildPlayerData walk them, so a key's visibility
//    and slot are written down once.
//  - The records are the service client's (net/lobby_client.h): a lobby is a
//    net::Lobby, a member a net::PlayerRecord, a map a net::DataMap.
//  - State texts compare exactly and case-sensitively: "ready" is no state.
//  - Two GUID texts made by NewGuidText differ (122 random bits each).
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "net/lobby_client.h"

// Lobby key names and the fixed values, as the lobby manager's constants
// (CustomLobbyManager::KEY_LOBBY_STATE and so on).
struct LobbyKeys {
  static constexpr std::string_view KEY_LOBBY_VERSION = "lobbyVersion";
  static constexpr std::string_view KEY_LOBBY_CURRENT_WORLD = "lobbyCurrentWorld";
  static constexpr std::string_view KEY_LOBBY_RELAY_CODE = "lobbyRelayCode";
  static constexpr std::string_view KEY_LOBBY_GAME_BACKGROUND = "lobbyGameBackground";
  static constexpr std::string_view KEY_LOBBY_GAME_DISTANCE = "lobbyGameDistance";
  static constexpr std::string_view KEY_LOBBY_STATE = "lobbyState";
  static constexpr std::string_view KEY_LOBBY_FAKE = "lobbyFake";

  static constexpr std::string_view KEY_PLAYER_NAME = "PlayerName";
  static constexpr std::string_view KEY_PLAYER_SUBNAME = "PlayerSubname";
  static constexpr std::string_view KEY_PLAYER_AVATAR = "PlayerAvatar";
  static constexpr std::string_view KEY_PLAYER_WARRIORS = "playerWarriors";
  static constexpr std::string_view KEY_PLAYER_SPELLS = "playerSpells";
  static constexpr std::string_view KEY_PLAYER_MESSAGE = "playerMessage";
  static constexpr std::string_view KEY_PLAYER_STATE = "playerState";
  static constexpr std::string_view KEY_PLAYER_NUM_WINS = "playerNumWins";
  static constexpr std::string_view KEY_PLAYER_PING_CODE = "playerPingCode";

  static constexpr std::string_view VALUE_LOBBY_VERSION = "3";
  static constexpr std::string_view VALUE_NO_RELAY_CODE = "0";
  static constexpr int LOBBY_MAX_PLAYERS = 2;

  // Both are always stored as their state text, never as the number.
  enum class LobbyStateType { IN_REQUEST = 0, ACCEPTED = 1 };
  enum class PlayerStateType { IN_LOBBY = 0, READY = 1, IN_GAME = 2 };
};

using LobbyStateType = LobbyKeys::LobbyStateType;
using PlayerStateType = LobbyKeys::PlayerStateType;

std::string_view StateText(LobbyStateType state);
std::string_view StateText(PlayerStateType state);
// The state whose name is exactly `text`; none otherwise.
std::optional<LobbyStateType> LobbyStateFromText(std::string_view text);
std::optional<PlayerStateType> PlayerStateFromText(std::string_view text);

// A lobby key as it is created. `atCreation` null: the creator's world.
struct LobbyKeySpec {
  std::string_view key;
  net::Visibility visibility;
  net::IndexSlot index;
  const char* atCreation;
};

inline constexpr std::array<LobbyKeySpec, 7> kLobbyKeys{{
    {LobbyKeys::KEY_LOBBY_VERSION, net::Visibility::Public, net::IndexSlot::N1, "3"},
    {LobbyKeys::KEY_LOBBY_CURRENT_WORLD, net::Visibility::Public, net::IndexSlot::N2, nullptr},
    {LobbyKeys::KEY_LOBBY_RELAY_CODE, net::Visibility::Member, net::IndexSlot::None, "0"},
    {LobbyKeys::KEY_LOBBY_GAME_BACKGROUND, net::Visibility::Member, net::IndexSlot::None, "0"},
    {LobbyKeys::KEY_LOBBY_GAME_DISTANCE, net::Visibility::Member, net::IndexSlot::None, "2000"},
    {LobbyKeys::KEY_LOBBY_STATE, net::Visibility::Public, net::IndexSlot::S1, "IN_REQUEST"},
    {LobbyKeys::KEY_LOBBY_FAKE, net::Visibility::Public, net::IndexSlot::None, "False"},
}};

// A player key: its visibility. The record holds them in this order.
struct PlayerKeySpec {
  std::string_view key;
  net::Visibility visibility;
};

inline constexpr std::array<PlayerKeySpec, 9> kPlayerKeys{{
    {LobbyKeys::KEY_PLAYER_NAME, net::Visibility::Public},
    {LobbyKeys::KEY_PLAYER_SUBNAME, net::Visibility::Public},
    {LobbyKeys::KEY_PLAYER_AVATAR, net::Visibility::Public},
    {LobbyKeys::KEY_PLAYER_WARRIORS, net::Visibility::Member},
    {LobbyKeys::KEY_PLAYER_SPELLS, net::Visibility::Member},
    {LobbyKeys::KEY_PLAYER_MESSAGE, net::Visibility::Member},
    {LobbyKeys::KEY_PLAYER_STATE, net::Visibility::Member},
    {LobbyKeys::KEY_PLAYER_NUM_WINS, net::Visibility::Member},
    {LobbyKeys::KEY_PLAYER_PING_CODE, net::Visibility::Member},
}};

// The visibility of a player key; Public for a key the game does not use.
net::Visibility PlayerKeyVisibility(std::string_view key);

// The seven lobby keys at their creation values.
net::DataMap LobbyCreationData(int creatorWorld);

// What a player record says at create or join: the values of the nine keys.
struct PlayerRecordValues {
  std::string name;
  int subname = 0;
  int avatar = 0;
  std::array<int, 4> warriors{-1, -1, -1, -1};
  std::array<int, 4> spells{-1, -1, -1, -1};
};
// The nine player keys: the values given, "playerMessage" empty,
// "IN_LOBBY", "0" wins and a new ping code. The local player's record and a
// bot's record are both built here.
net::DataMap BuildPlayerData(const PlayerRecordValues& values);

// A new random GUID as 36-character text.
std::string NewGuidText();
// "12,-1,40,3": empty slots stay in place as -1.
std::string IdListText(const std::array<int, 4>& ids);
// The empty text for an empty message, else message + "-" + a new GUID, so
// the same chat icon sent twice gives two different values.
std::string CreateMessage(std::string_view message);
// "True" / "False".
std::string_view BoolText(bool value);

// The 32-bit integer that `text` is exactly (digits, an optional leading
// "-"; no blanks, no "+", no overflow); none otherwise.
std::optional<int> ParseIntegerText(std::string_view text);

// The text of `key` in `data`, or none when the map lacks it.
const std::string* FindText(const net::DataMap& data, std::string_view key);
// Sets `key` to a value of the visibility the key tables give it, no slot.
void SetPlayerValue(net::DataMap& data, std::string_view key, std::string value);
void SetLobbyValue(net::DataMap& data, std::string_view key, std::string value, net::Visibility visibility);
