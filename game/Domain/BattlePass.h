#pragma once
#include <optional>
#include <string>
#include <vector>

#include "Domain/DateTime.h"
#include "Domain/PrizeBP.h"
#include "Domain/TrainingRoom.h"

// The battle pass of the current season and the rewards claimed in it.
// Experience raises the level without limit; the step from level n to n + 1
// costs 25 n + 50. Every season (at the first clock reading of a run) the pass
// starts over at level 0 and the training rooms it gates are locked again.
// Nothing here saves: the callers save the game state. The rooms and the
// clock are handed in by the caller (the game state's trainingRooms and
// GetCurrentTime).
struct BattlePass {
  // Claimed slots above this level stand for the track's endless tail.
  static constexpr int LAST_FIXED_LEVEL = 100;

  std::optional<std::string> id;  // season number text of the last reset; none in a new pass
  int actualLevel = 0;
  int currentExp = 0;
  std::vector<PrizeBP> rewards;  // claimed this season, in claim order

  int GetCurrentExp() const { return currentExp; }
  int GetActualLevel() const { return actualLevel; }
  // The cost of the current step: 25 x actualLevel + 50.
  int GetTotalLevelExp() const;
  // The cost of the step from `level` to `level` + 1.
  static int StepExp(int level);

  // Adds experience and climbs as many levels as it pays for, the rest carrying
  // over; reports the levels gained (when at least 1) to the challenges and
  // returns their number.
  int AddExp(int exp);

  // Starts over when `season`, the season of the clock's first reading,
  // differs from `id`. Nothing while the clock is unset (no season).
  void CheckActualBattlePass(const std::optional<std::string>& season, std::vector<TrainingRoom>& rooms);
  // id = newId, level and experience 0, no rewards, pass-gated rooms locked.
  void Reset(const std::string& newId, std::vector<TrainingRoom>& rooms);

  // Every training room that needs a battle-pass level (minBattlePassLevel not 0) locked.
  void LockAllTrainingRooms(std::vector<TrainingRoom>& rooms) const;
  // Every training room whose minBattlePassLevel is at most the level unlocked.
  void UnlockAllTrainingRooms(std::vector<TrainingRoom>& rooms) const;

  // A claimed reward has the same level and track.
  bool HasReward(const PrizeBP& reward) const;
  // Appends a claimed reward (the screen asks HasReward first).
  void AddReward(const PrizeBP& reward);
  // The highest claimed level, at least 100.
  int LevelLastReward() const;

  // Rewards of reached levels wait: fewer than 2 x actualLevel claimed rewards
  // are at or below the level (a free and a premium one per level from 1).
  bool ActiveAdviceIco() const;
  // A training has run more than 3 hours by `now`, the game clock's reading
  // (none while it is unset); or a locked room's level is reached; or an
  // unlocked room is free.
  bool ActiveAdviceIco_Training(const std::vector<TrainingRoom>& rooms, const std::optional<DateTime>& now) const;
};
