#pragma once
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "Scriptables/Level.h"
#include <eng/per_run.h>

struct LevelsProgress;

// The campaign catalog (EstadoJuego::levels): 18 worlds of 26 levels in order
// (index = world x 26 + level in world; every 26th level is the world's boss),
// and the operations that read and advance the player's campaign position,
// EstadoJuego::levelsProgress. With no game state the reads give 0 / false /
// none and the changes do nothing. No operation saves: their callers do.
//
// The campaign map shows one world at a time as 35 stops: the 26 level stops,
// four spin-wheel stops and five knife-game stops at the positions listed here.
//
// The levels hold pointers into the unit, card and fortress catalogs they were
// loaded with, so a catalog is moved, never copied.
class Levels {
 public:
  static constexpr int MAP_STOPS_PER_WORLD = 35;
  // Battle backgrounds the levels and survival waves may name (0 to 5).
  static constexpr int NUM_BACKGROUNDS = 6;

  std::vector<Level> levels;
  std::vector<int> spinWheelsLevelsIndex{6, 13, 20, 27};
  std::vector<int> knivesLevelsIndex{3, 10, 17, 24, 31};
  // Authored with the campaign: one bonus battle per world (index = world) and
  // the first-run tutorial battle.
  std::vector<Level> bonusLevels;
  std::optional<Level> tutorialLevel;

  Levels() = default;
  Levels(Levels&&) = default;
  Levels& operator=(Levels&&) = default;
  Levels(const Levels&) = delete;
  Levels& operator=(const Levels&) = delete;

  // The level at indexCurrentGameLevel; none when that index is outside the list.
  const Level* GetCurrentGameLevel() const;
  // indexCurrentGameLevel = levelIndex.
  static void SetCurrentGameLevel(int levelIndex);
  // indexCurrentGameLevel + 1, or 0 after the last level of the list.
  void LoadNextGameLevel() const;
  // indexLastLevel: the highest unlocked level.
  static int GetIndexOfLastLevelSuccess();
  // The world of the highest unlocked level (indexLastLevel / 26); with
  // `total`, plus 18 per completed lap.
  static int GetProgressWorld(bool total);
  // The campaign index of level stop `indexButton` (0..25) of the current world.
  static int GetIndexOfLevelButton(int indexButton);
  // Whether map position `indexButton` is a world's last stop (the boss).
  static bool IsFinalLevelButton(int indexButton);

  bool IsSpinWheelButton(int position) const;
  bool IsKnivesButton(int position) const;
  // The played flag of that stop in the current world (false for a position
  // that is no such stop).
  bool IsSpinWheelPlayed(int position) const;
  bool IsKnivesPlayed(int position) const;
  // Marks that stop of the current world as played.
  void PlaySpinWheel(int position) const;
  void PlayKnives(int position) const;
  // Every spin-wheel / knife-game flag of the lap back to unplayed.
  static void ResetSpinWheels();
  static void ResetKnives();

  // The campaign step after a won battle: unlocks the next level when the
  // highest unlocked one was won, and starts a new lap when the last level of
  // the list was won. Bonus battles and the first-run battle change nothing.
  void CheckProgressOnSuccessLevel() const;

  // Which flag of LevelsProgress::openedChests / knivesPlayed belongs to map
  // position `position` of world `world`; -1 when the position is no such stop.
  int SpinWheelFlagIndex(int world, int position) const;
  int KnivesFlagIndex(int world, int position) const;

  // Receives the analytics events logged here (the analytics service plugs in):
  // "full_lap" with the integer parameter "next_lap" = the new lap count.
  static inline eng::PerRun<std::function<void(std::string_view event, std::string_view param, int value)>> onLogEvent;

 private:
  static LevelsProgress* Progress();
};
