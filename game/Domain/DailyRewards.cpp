/*
 * Advances a seven-slot reward track by calendar day and answers which slots are open or claimed.
 * CheckConcurrentDays moves the day counter that IsAvailable compares with a slot index, while
 * ObtainReward sets the flags that IsObtained reads. RestartTrack clears both together, so a new
 * track never starts with old claims.
 */
#include "Domain/DailyRewards.h"

#include <cmath>

void DailyRewards::CheckConcurrentDays(const std::optional<DateTime>& serverTime) {
  if (!serverTime) return;
  const DateTime today = serverTime->Date();
  if (!lastConnectionDate) {
    lastConnectionDate = today;
    RestartTrack();
    return;
  }
  const double days = std::floor((today - lastConnectionDate->Date()).TotalDays());
  if (days <= 0) return;  // the same day, or the clock went back
  lastConnectionDate = today;
  if (days == 1) {
    ++concurrentDays;
    // On the day after the last slot the count goes from 6 to 7, which no slot matches, so control
    // falls through to the restart.
    if (concurrentDays != NUM_DAYS) return;
  }
  RestartTrack();
}

void DailyRewards::RestartTrack() {
  concurrentDays = 0;
  obtained.fill(false);
}

PrizeTypes DailyRewards::GetRewardType(int rewardIndex) const {
  return types.at(std::size_t(rewardIndex));
}
int DailyRewards::GetRewardAmount(int rewardIndex) const {
  return amount.at(std::size_t(rewardIndex));
}

bool DailyRewards::IsAvailable(int rewardIndex) const {
  return InRange(rewardIndex) && concurrentDays >= rewardIndex;
}

bool DailyRewards::IsObtained(int rewardIndex) const {
  return InRange(rewardIndex) && obtained[std::size_t(rewardIndex)];
}

void DailyRewards::ObtainReward(int rewardIndex) {
  if (InRange(rewardIndex)) obtained[std::size_t(rewardIndex)] = true;
}

bool DailyRewards::ActiveAdviceIco() const {
  for (int i = 0; i < NUM_DAYS; ++i)
    if (IsAvailable(i) && !IsObtained(i)) return true;
  return false;
}
