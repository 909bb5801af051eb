#pragma once
// The bots' nicknames, authored in data/bot_names.json: gamer tags a player
// would believe in either language. Two lists: `names`, every nickname once,
// and `twice`, a few of those names that come up twice as often.
//
//   {"names": ["LoboGris", "Nightfang", ...], "twice": ["Nightfang", ...]}
//
// The load's check holds the file to these rules: every name is a gamer tag
// (MIN_LENGTH..MAX_LENGTH characters of ASCII letters, digits, "_" and "-"),
// no name is listed twice in `names` (letter case ignored), every entry of
// `twice` is one of the names and is given once, and at least MIN_NAMES
// names are authored.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Domain/Nickname.h"

struct BotNames {
  static constexpr const char* FILE_NAME = "bot_names.json";
  static constexpr int MIN_LENGTH = 4;
  static constexpr int MAX_LENGTH = Nickname::MAX_LENGTH;
  static constexpr std::size_t MIN_NAMES = 300;

  std::vector<std::string> names;
  std::vector<std::string> twice;

  // The list a bot's name is drawn from: `names` in file order, then `twice`.
  std::vector<std::string> Entries() const;
  // MIN_LENGTH..MAX_LENGTH characters, each an ASCII letter, digit, "_" or "-".
  static bool IsGamerTag(std::string_view name);
};
