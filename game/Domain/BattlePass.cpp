/*
 * Turns experience into battle-pass levels and keeps the gated training rooms in line with the
 * season. AddExp pays for levels out of currentExp and tells the challenges, while
 * CheckActualBattlePass goes through Reset when the season text changes. Climbing leaves the rooms
 * as they are, so UnlockAllTrainingRooms has to run afterwards for a new level to open any.
 */
#include "Domain/BattlePass.h"

#include <algorithm>
#include <cstdint>

#include "Domain/CoinMath.h"
#include "Utils/ConstantsDM.h"
#include "Utils/EventListenersChallenges.h"

int BattlePass::StepExp(int level) {
  // The product is taken in 64 bits, so a high level cannot overflow int before Saturate narrows
  // it.
  return CoinMath::Saturate(25 * std::int64_t(level) + 50);
}

int BattlePass::GetTotalLevelExp() const {
  return StepExp(actualLevel);
}

int BattlePass::AddExp(int exp) {
  CoinMath::AddTo(currentExp, exp);
  int gained = 0;
  // From level 0 with nothing saved, 130 experience pays 50, then 75, and stops at level 2 with 5
  // left and gained at 2. The level bound keeps the increment from passing CoinMath::MAX.
  while (currentExp >= StepExp(actualLevel) && actualLevel < CoinMath::MAX) {
    currentExp -= StepExp(actualLevel);
    ++actualLevel;
    ++gained;
  }
  if (gained > 0) EventListenersChallenges::EL_LevelUpBattlePass(gained);
  return gained;
}

void BattlePass::CheckActualBattlePass(const std::optional<std::string>& season, std::vector<TrainingRoom>& rooms) {
  if (!season) return;
  if (!id || *id != *season) Reset(*season, rooms);
}

void BattlePass::Reset(const std::string& newId, std::vector<TrainingRoom>& rooms) {
  id = newId;
  actualLevel = 0;
  currentExp = 0;
  rewards.clear();
  LockAllTrainingRooms(rooms);
}

void BattlePass::LockAllTrainingRooms(std::vector<TrainingRoom>& rooms) const {
  for (TrainingRoom& room : rooms)
    if (room.minBattlePassLevel != 0) room.unlocked = false;
}

void BattlePass::UnlockAllTrainingRooms(std::vector<TrainingRoom>& rooms) const {
  // Rooms above the level keep their state; nothing is locked here.
  for (TrainingRoom& room : rooms)
    if (room.minBattlePassLevel <= actualLevel) room.unlocked = true;
}

bool BattlePass::HasReward(const PrizeBP& reward) const {
  return std::any_of(rewards.begin(), rewards.end(),
                     [&](const PrizeBP& r) { return r.level == reward.level && r.isPremium == reward.isPremium; });
}

void BattlePass::AddReward(const PrizeBP& reward) {
  rewards.push_back(reward);
}

int BattlePass::LevelLastReward() const {
  int last = LAST_FIXED_LEVEL;
  for (const PrizeBP& r : rewards) last = std::max(last, r.level);
  return last;
}

bool BattlePass::ActiveAdviceIco() const {
  const auto reached =
      std::count_if(rewards.begin(), rewards.end(), [&](const PrizeBP& r) { return r.level <= actualLevel; });
  // At level 3, six claims at levels up to 3 turn the advice off.
  return std::int64_t(reached) < 2 * std::int64_t(actualLevel);
}

bool BattlePass::ActiveAdviceIco_Training(const std::vector<TrainingRoom>& rooms,
                                          const std::optional<DateTime>& now) const {
  if (now) {
    const TimeSpan training = TimeSpan::FromHours(ConstantsDM::TRAINING_DURATION_HOURS);
    for (const TrainingRoom& room : rooms)
      if (room.idUnit >= 0 && *now - room.startTime > training) return true;
  }
  for (const TrainingRoom& room : rooms)
    if (!room.unlocked && room.minBattlePassLevel <= actualLevel) return true;
  for (const TrainingRoom& room : rooms)
    if (room.unlocked && room.idUnit < 0) return true;
  return false;
}
