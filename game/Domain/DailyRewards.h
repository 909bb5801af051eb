#pragma once
#include <array>
#include <optional>

#include "Domain/DateTime.h"
#include "Domain/PrizeTypes.h"

// The 7-day login rewards: slot i (day i + 1) opens on the (i + 1)-th
// consecutive day and can be claimed once. A missed day, or the day after the
// seventh, starts the track over.
struct DailyRewards {
  static constexpr int NUM_DAYS = 7;

  std::optional<DateTime> lastConnectionDate;  // a date without time
  int concurrentDays = 0;                      // consecutive days after the first, 0 to 6
  std::array<bool, NUM_DAYS> obtained{};
  std::array<PrizeTypes, NUM_DAYS> types{PrizeTypes::COINS,     PrizeTypes::UNIT_CARD, PrizeTypes::COINS,
                                         PrizeTypes::UNIT_CARD, PrizeTypes::COINS,     PrizeTypes::UNIT_CARD,
                                         PrizeTypes::CHEST};
  std::array<int, NUM_DAYS> amount{5000, 2, 10000, 3, 20000, 4, 1};

  // Counts the calendar day (UTC) of the clock's first reading, `serverTime`:
  // the same day (or an earlier one) changes nothing, the next day counts one
  // more, any other day or the eighth consecutive one starts the track over.
  // Nothing while the clock is unset (none).
  void CheckConcurrentDays(const std::optional<DateTime>& serverTime);

  // The slot's kind and amount; std::out_of_range for an index outside 0..6.
  PrizeTypes GetRewardType(int rewardIndex) const;
  int GetRewardAmount(int rewardIndex) const;
  // concurrentDays has reached the slot (false outside 0..6).
  bool IsAvailable(int rewardIndex) const;
  // The slot was claimed in this track (false outside 0..6).
  bool IsObtained(int rewardIndex) const;
  // Marks the slot claimed; grants nothing, does not save (nothing outside 0..6).
  void ObtainReward(int rewardIndex);
  // Some open slot is not claimed.
  bool ActiveAdviceIco() const;

 private:
  static bool InRange(int rewardIndex) { return rewardIndex >= 0 && rewardIndex < NUM_DAYS; }
  void RestartTrack();
};
