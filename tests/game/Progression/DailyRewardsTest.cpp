/*
 * Checks how the first clock reading of a run moves the daily reward track: the day count, the
 * slots it opens and the claims it keeps. The count starts at 0 and the slots from 0 up to it are
 * open, so a count of 1 opens slots 0 and 1. Claims are made between runs, and each run then keeps
 * or clears them.
 */
#include "ProgressionFixture.h"

namespace {

using DailyRewardsTest = ProgressionTest;

// Runs on the given dates (one first clock reading each) and the count after each.
struct Visits {
  const char* what;
  std::vector<DateTime> runs;
  std::vector<int> counts;
};

TEST_F(DailyRewardsTest, ConsecutiveDaysAndRestarts) {
  const auto day = [](int d, int h = 12, int m = 0) { return DateTime::Utc(2024, 5, d, h, m); };
  const Visits cases[] = {
      {"the first day", {day(1)}, {0}},
      {"two runs the same day count once", {day(1, 8), day(1, 22)}, {0, 0}},
      {"23:59 and 00:01 are one day apart", {day(1, 23, 59), day(2, 0, 1)}, {0, 1}},
      {"a gap of two days starts over", {day(1), day(2), day(4)}, {0, 1, 0}},
      {"seven consecutive days", {day(1), day(2), day(3), day(4), day(5), day(6), day(7)}, {0, 1, 2, 3, 4, 5, 6}},
      {"the eighth day starts over",
       {day(1), day(2), day(3), day(4), day(5), day(6), day(7), day(8), day(9)},
       {0, 1, 2, 3, 4, 5, 6, 0, 1}},
      {"a clock set back changes nothing", {day(3), day(4), day(2), day(5)}, {0, 1, 1, 2}},
  };
  for (const Visits& v : cases) {
    // A fresh track for each case, so the last date of the case before cannot affect the first
    // count.
    state->dailyRewards = DailyRewards();
    for (std::size_t i = 0; i < v.runs.size(); ++i) {
      state->dailyRewards.ObtainReward(0);  // a claim survives only within the track
      NewRunAt(v.runs[i]);
      // In the set-back case the run on day 2 leaves both count and last date alone, so day 5 is
      // still one day after day 4 and gives 2.
      EXPECT_EQ(state->dailyRewards.concurrentDays, v.counts[i]) << v.what << ", run " << i;
      // A second run on the same date can also count 0 without being a restart, so the dates must
      // differ before cleared claims are expected.
      if (i > 0 && v.counts[i] == 0 && v.runs[i].Date() != v.runs[i - 1].Date()) {
        EXPECT_FALSE(state->dailyRewards.IsObtained(0)) << v.what << ": claims cleared at the restart";
      }
    }
  }
}

TEST_F(DailyRewardsTest, OpenSlotsAndTheMarker) {
  NewRunAt(DateTime::Utc(2024, 5, 1, 9));
  // A reference, not a copy, so the checks after the next run see the roll-over made on the state.
  DailyRewards& rewards = state->dailyRewards;
  // The 09:00 reading is stored as midnight, so gaps are counted in calendar days and not in spans
  // of 24 hours.
  EXPECT_EQ(rewards.lastConnectionDate, DateTime::Utc(2024, 5, 1));
  EXPECT_TRUE(rewards.IsAvailable(0));
  EXPECT_FALSE(rewards.IsAvailable(1));
  EXPECT_TRUE(rewards.ActiveAdviceIco());
  rewards.ObtainReward(0);
  EXPECT_TRUE(rewards.IsObtained(0));
  EXPECT_FALSE(rewards.ActiveAdviceIco());
  EXPECT_EQ(state->saveRequests, 1);  // claiming does not save by itself

  // Day 2 without claiming day 1: both slots are open.
  rewards.obtained.fill(false);
  NewRunAt(DateTime::Utc(2024, 5, 2, 9));
  EXPECT_TRUE(rewards.IsAvailable(0) && rewards.IsAvailable(1));
  EXPECT_FALSE(rewards.IsAvailable(2));
  rewards.ObtainReward(1);
  EXPECT_TRUE(rewards.ActiveAdviceIco());  // slot 0 still waits
  rewards.ObtainReward(0);
  EXPECT_FALSE(rewards.ActiveAdviceIco());

  // Out-of-range slots are never open; their kind is an error.
  EXPECT_FALSE(rewards.IsAvailable(-1) || rewards.IsAvailable(7) || rewards.IsObtained(7));
  // Claiming outside the seven slots must return without throwing, unlike asking for the kind of
  // such a slot.
  rewards.ObtainReward(9);
  EXPECT_THROW(rewards.GetRewardType(7), std::out_of_range);
}

TEST_F(DailyRewardsTest, TheSlots) {
  const DailyRewards rewards;
  const std::pair<PrizeTypes, int> slots[] = {
      {PrizeTypes::COINS, 5000},  {PrizeTypes::UNIT_CARD, 2}, {PrizeTypes::COINS, 10000}, {PrizeTypes::UNIT_CARD, 3},
      {PrizeTypes::COINS, 20000}, {PrizeTypes::UNIT_CARD, 4}, {PrizeTypes::CHEST, 1}};
  for (int i = 0; i < DailyRewards::NUM_DAYS; ++i) {
    EXPECT_EQ(rewards.GetRewardType(i), slots[i].first) << i;
    EXPECT_EQ(rewards.GetRewardAmount(i), slots[i].second) << i;
  }
  EXPECT_FALSE(rewards.lastConnectionDate);
  EXPECT_EQ(rewards.concurrentDays, 0);
}

}  // namespace
