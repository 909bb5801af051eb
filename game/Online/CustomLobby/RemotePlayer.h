#pragma once
// Reading what another player's device wrote. Every value of a member's
// record (and the host's lobby values the battle set-up reads) comes from a
// device we do not control: each is checked against its format and the
// catalogs here, and a value that fails falls back to a safe one, so no
// screen, sprite look-up or battle set-up ever sees an index outside its list.
//
// Guarantees, by value:
//   name        Nickname::Clean, at most Nickname::MAX_LENGTH characters;
//               kUnknownName when nothing is left
//   subname     an index of OnlineAssets::subnames, else 0
//   avatar      an index of OnlineAssets::avatars, else 0
//   warriors    always four entries, each a unit id of the catalog or -1
//   spells      always four entries, each a card id of the catalog or -1
//   state       a PlayerStateType by its exact name, else IN_LOBBY
//   numWins     0..kMaxWins, else 0
//   messageIcon an index of OnlineAssets::spritesMessages, else none
//   world       0..kMaxWorld, else 0
//   background  0..5, else 0; distance 1050..1999, else kDefaultGameDistance
// A missing key reads as its fallback: nothing here throws.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "Online/CustomLobby/LobbyKeys.h"

class Units;
class Cards;
class OnlineAssets;

// The catalogs the reader checks ids against. A missing catalog accepts
// nothing: every id it would check reads as its fallback.
struct LobbyCatalogs {
  const Units* units = nullptr;
  const Cards* cards = nullptr;
  const OnlineAssets* onlineAssets = nullptr;
  // The game state's catalogs (all none without a game state).
  static LobbyCatalogs FromGameState();
};

// Another player's record, checked.
struct PlayerCard {
  static constexpr std::string_view kUnknownName = "?";
  static constexpr int kMaxWins = 1000000;

  std::string id;
  std::string name{kUnknownName};
  int subname = 0;
  int avatar = 0;
  std::array<int, 4> warriors{-1, -1, -1, -1};
  std::array<int, 4> spells{-1, -1, -1, -1};
  PlayerStateType state = PlayerStateType::IN_LOBBY;
  int numWins = 0;
  std::string message;  // as sent: compared with the last one shown
  std::optional<int> messageIcon;
  std::string pingCode;
};

PlayerCard ReadPlayerCard(const net::PlayerRecord& player, const LobbyCatalogs& catalogs);

// "12,-1,40,3" read as four slots: a part that is not an id that `isKnown`
// accepts reads -1, missing parts read -1, parts past the fourth are ignored.
template <class IsKnown>
std::array<int, 4> ReadIdList(std::string_view text, IsKnown&& isKnown);

// The icon index of a "playerMessage" value (the text before the first
// "-"), when it names an icon of the catalog.
std::optional<int> ReadMessageIcon(std::string_view message, const OnlineAssets* onlineAssets);

// The host's lobby values, checked.
struct LobbyValues {
  static constexpr int kMaxWorld = 100000;
  static constexpr int kNumBackgrounds = 6;
  static constexpr int kMinGameDistance = 1050;
  static constexpr int kMaxGameDistance = 1999;
  static constexpr int kDefaultGameDistance = 1500;

  int world = 0;
  int background = 0;
  int distance = kDefaultGameDistance;
  std::string relayCode{LobbyKeys::VALUE_NO_RELAY_CODE};
};

LobbyValues ReadLobbyValues(const net::Lobby& lobby);

// ---- template definition ----

template <class IsKnown>
std::array<int, 4> ReadIdList(std::string_view text, IsKnown&& isKnown) {
  std::array<int, 4> ids{-1, -1, -1, -1};
  size_t slot = 0;
  while (slot < ids.size()) {
    const size_t comma = text.find(',');
    const std::string_view part = text.substr(0, comma);
    const std::optional<int> id = ParseIntegerText(part);
    if (id && *id != -1 && isKnown(*id)) ids[slot] = *id;
    ++slot;
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return ids;
}
