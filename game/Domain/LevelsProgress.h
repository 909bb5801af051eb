#pragma once
#include <vector>

// The campaign position: the level being played, the highest unlocked level,
// completed laps, and the mini-game stops played in the current lap.
struct LevelsProgress {
  static constexpr int NUM_OPENED_CHESTS = 72;  // spin-wheel stops: 4 per world
  static constexpr int NUM_KNIVES_PLAYED = 90;  // knife-game stops: 5 per world

  int indexCurrentGameLevel = 0;
  int indexLastLevel = 0;
  int laps = 0;
  std::vector<bool> openedChests = std::vector<bool>(NUM_OPENED_CHESTS, false);
  std::vector<bool> knivesPlayed = std::vector<bool>(NUM_KNIVES_PLAYED, false);

  bool operator==(const LevelsProgress&) const = default;
};
