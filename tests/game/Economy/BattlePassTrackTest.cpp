// The authored reward track (data/battle_pass.json) as the battle pass screen
// lays it out: every level from 1 to 100 has a free and a premium slot, the
// prizes grow with the level, and the tail slot above 100 goes on paying.
#include <gtest/gtest.h>

#include <filesystem>

#include "Domain/BattlePassTrack.h"

namespace {

class BattlePassTrackTest : public testing::Test {
 protected:
  void SetUp() override {
    Content::Problems problems;
    ASSERT_TRUE(BattlePassTrack::LoadFile(std::filesystem::path(VELLMORA_TEST_DATA_DIR) / BattlePassTrack::FILE_NAME,
                                          track, problems));
  }
  BattlePassTrack track;
};

TEST_F(BattlePassTrackTest, CoinSlotsNeverPayLessThanAnEarlierOneOfTheirTrack) {
  for (const bool premium : {false, true}) {
    SCOPED_TRACE(premium ? "premium" : "free");
    int best = 0, coinSlots = 0;
    for (int level = 1; level <= BattlePassTrack::FIXED_LEVELS; ++level) {
      const PrizeBP* slot = track.GetReward(level, premium);
      ASSERT_NE(slot, nullptr) << level;
      if (slot->type != PrizeTypes::COINS) continue;
      ++coinSlots;
      EXPECT_GE(slot->amount, best) << "level " << level;
      best = std::max(best, slot->amount);
    }
    EXPECT_GE(coinSlots, 20);
  }
}

TEST_F(BattlePassTrackTest, PremiumCoinsOutpayFreeCoinsOfTheSameLevel) {
  int compared = 0;
  for (int level = 1; level <= BattlePassTrack::FIXED_LEVELS; ++level) {
    const PrizeBP* free = track.GetReward(level, false);
    const PrizeBP* premium = track.GetReward(level, true);
    ASSERT_TRUE(free && premium) << level;
    if (free->type != PrizeTypes::COINS || premium->type != PrizeTypes::COINS) continue;
    ++compared;
    EXPECT_GT(premium->amount, free->amount) << "level " << level;
  }
  EXPECT_GT(compared, 10);
}

TEST_F(BattlePassTrackTest, EveryTenthLevelHoldsAChestOnBothTracks) {
  for (int level = 10; level <= BattlePassTrack::FIXED_LEVELS; level += 10)
    for (const bool premium : {false, true}) {
      SCOPED_TRACE(testing::Message() << level << (premium ? " premium" : " free"));
      ASSERT_NE(track.GetReward(level, premium), nullptr);
      EXPECT_EQ(track.GetReward(level, premium)->type, PrizeTypes::CHEST);
    }
}

TEST_F(BattlePassTrackTest, TheTailPaysCoinsOnTheFreeTrackAndASurpriseOnThePremiumOne) {
  const PrizeBP* free = track.GetReward(BattlePassTrack::TAIL_LEVEL, false);
  const PrizeBP* premium = track.GetReward(BattlePassTrack::TAIL_LEVEL, true);
  ASSERT_TRUE(free && premium);
  EXPECT_EQ(free->type, PrizeTypes::COINS);
  EXPECT_GE(free->amount, track.GetReward(1, false)->amount);
  // The premium tail draws a unit card, a spell card or a relic at each claim;
  // its authored kind is one of them.
  EXPECT_TRUE(premium->type == PrizeTypes::UNIT_CARD || premium->type == PrizeTypes::SPELL_CARD ||
              premium->type == PrizeTypes::RELICS);
  EXPECT_EQ(track.SlotText(*premium, 1), track.surpriseText.en);
}

}  // namespace
