#pragma once
#include <array>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Domain/PrizeBP.h"
#include "content/Problem.h"

// The battle-pass reward track, authored in data/battle_pass.json: a free and
// a premium slot for every level 1 to 100, and one of each at level 101 that
// stands for the endless tail (the screen shows them at the level after the
// last claimed one; the premium tail slot draws its kind at each claim).
// A COINS slot's amount is its coins; other kinds have amount 1.
struct BattlePassTrack {
  static constexpr const char* FILE_NAME = "battle_pass.json";
  static constexpr int FIXED_LEVELS = 100;
  static constexpr int TAIL_LEVEL = FIXED_LEVELS + 1;

  // A label in the two languages; "{amount}" in it stands for the slot amount.
  struct Text {
    std::string es;
    std::string en;
  };

  std::vector<PrizeBP> rewards;  // file order
  // Labels of the slot kinds, indexed by PrizeTypes value (COINS to CHEST).
  std::array<Text, 5> kindTexts{};
  // Label of the premium tail slot, whose kind is drawn at each claim.
  Text surpriseText;

  // The slot of that level and track, or null.
  const PrizeBP* GetReward(int level, bool isPremium) const;
  // The slot's label in the language (0 Spanish, 1 English), amount filled in.
  std::string SlotText(const PrizeBP& reward, int language) const;

  // Reads the parsed file into `out`; missing and mistyped fields, unknown
  // keys and unknown kinds are problems.
  static void Load(const nlohmann::json& root, BattlePassTrack& out, Content::Problems& problems);
  // The rules of the track: levels 1 to 101 only, exactly one free and one
  // premium slot per level, a known kind (never DEATH_CARD), amount at least 1
  // (exactly 1 for kinds other than coins), every label present in both
  // languages and the coin label showing its amount.
  static void Check(const BattlePassTrack& track, Content::Problems& problems);
  // Reads, parses, loads and checks the file; false when any problem was found.
  static bool LoadFile(const std::filesystem::path& path, BattlePassTrack& out, Content::Problems& problems);
};
