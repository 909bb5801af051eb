/*
 * Checks the rewarded-video shop and its timed boosts against a clock the tests move by hand.
 * SetUp fixes one clock reading, At() shifts real time relative to it, and Now() passes the
 * resulting moment to the shop. The videos on offer are the stored count plus the whole hours
 * since the batch began, capped at five, so the tests vary these two inputs and compare the sum.
 */
#include "ProgressionFixture.h"

namespace {

using T = ChallengeTypes;

// The clock is read at 10:00; At(h, m) lets real time run to that hour of the day.
class AdShopTest : public ProgressionTest {
 protected:
  void SetUp() override {
    ProgressionTest::SetUp();
    // Set after the base SetUp and before ReadClock(), so that the reading comes out as 10:00 and
    // At() has a serverTime to measure from.
    device = DateTime::Utc(2024, 5, 1, 10);
    ReadClock();
  }
  void At(int hour, int minute = 0, int second = 0) {
    const TimeSpan sinceReading = DateTime::Utc(2024, 5, 1, hour, minute, second) - *state->serverTime;
    realtime = state->realtimeSinceGetDate + sinceReading.TotalSeconds();
  }
  AdShop& shop() { return state->adShop; }
  AdShop::Now Now() const { return state->GetCurrentTime(); }
  void Watch(int videos) {
    for (int i = 0; i < videos; ++i) shop().ShowAd(Now(), state->equipment.adsCoins);
  }
};

TEST_F(AdShopTest, VideosComeBackOnePerHourAfterABatch) {
  EXPECT_EQ(shop().GetAvailableAds(Now()), 5);  // a new record: the batch lies in the far past
  Watch(5);
  const std::pair<int, int> cases[] = {{10, 0}, {11, 1}, {12, 2}, {14, 4}, {15, 5}, {23, 5}};
  for (const auto& [hour, available] : cases) {
    At(hour);
    EXPECT_EQ(shop().GetAvailableAds(Now()), available) << hour << ":00";
  }
  At(10, 59, 59);
  EXPECT_EQ(shop().GetAvailableAds(Now()), 0);
  EXPECT_EQ(shop().GetTimeToNextAd(Now()), TimeSpan::FromSeconds(1));
}

TEST_F(AdShopTest, AVideoWithFewerThanFiveAvailableKeepsTheBatchRunning) {
  Watch(5);
  At(11, 30);
  ASSERT_EQ(shop().GetAvailableAds(Now()), 1);
  Watch(1);
  // The stored count may go below zero because the hours already passed stay in the sum: at 11:59
  // it gives -1 + 1 = 0, at 12:00 -1 + 2 = 1, and at 16:00 -1 + 6 = 5.
  EXPECT_EQ(shop().availableAds, -1);
  const std::pair<std::pair<int, int>, int> cases[] = {{{11, 59}, 0}, {{12, 0}, 1}, {{16, 0}, 5}};
  for (const auto& [time, available] : cases) {
    At(time.first, time.second);
    EXPECT_EQ(shop().GetAvailableAds(Now()), available) << time.first << ":" << time.second;
  }
  At(12, 15);
  EXPECT_EQ(shop().GetTimeToNextAd(Now()), TimeSpan::FromMinutes(45));
  // The field keeps the whole span since the batch start, 10:00 to 12:15, not the part of an hour
  // that is left over.
  EXPECT_EQ(shop().difTime, TimeSpan::FromHours(2.25));

  At(16, 10);
  Watch(1);  // all five were there: a new batch starts now
  EXPECT_EQ(shop().startBatchAdsDate, DateTime::Utc(2024, 5, 1, 16, 10));
  EXPECT_EQ(shop().GetAvailableAds(Now()), 4);
  At(17, 9);
  EXPECT_EQ(shop().GetAvailableAds(Now()), 4);
  At(17, 10);
  EXPECT_EQ(shop().GetAvailableAds(Now()), 5);
}

TEST_F(AdShopTest, EachVideoPaysFortyAdCoinsAndCountsOnce) {
  const int saves = state->saveRequests;
  Watch(3);
  EXPECT_EQ(state->equipment.adsCoins, 120);
  EXPECT_EQ(AllProgress(), (std::map<T, int>{{T::ADS_WATCH_VIDEO, 3}, {T::ADS_WATCH_VIDEO_10, 3}}));
  EXPECT_EQ(state->saveRequests, saves);  // the shop is a record: its caller saves

  // Forty more coins would pass the maximum by 30, so the balance has to stop there.
  state->equipment.adsCoins = CoinMath::MAX - 10;
  Watch(1);
  EXPECT_EQ(state->equipment.adsCoins, CoinMath::MAX);
}

TEST_F(AdShopTest, BoostsRunForTenMinutes) {
  shop().SetLastPurchaseDoubleCoins(DateTime::Utc(2024, 5, 1, 10));
  shop().SetLastPurchaseDoubleExp(DateTime::Utc(2024, 5, 1, 10, 5));
  struct Case {
    int minute, second;
    bool coins, exp;
  };
  // The end of a boost is exclusive: coins bought at 10:00 stop at 10:10:00 sharp. A moment before
  // the purchase still counts as running, as the exp boost bought at 10:05 shows at 10:00.
  const Case cases[] = {
      {0, 0, true, true}, {9, 59, true, true}, {10, 0, false, true}, {14, 59, false, true}, {15, 0, false, false}};
  for (const Case& c : cases) {
    At(10, c.minute, c.second);
    EXPECT_EQ(shop().IsEquippedDoubleCoins(Now()), c.coins) << c.minute << ":" << c.second;
    EXPECT_EQ(shop().IsEquippedDoubleExp(Now()), c.exp) << c.minute << ":" << c.second;
  }
  // The remaining time is not clamped at zero: two minutes after the end it reads minus two.
  At(10, 12);
  EXPECT_EQ(shop().TimeToFinishDoubleCoins(Now()), -TimeSpan::FromMinutes(2));
  EXPECT_EQ(shop().TimeToFinishDoubleExp(Now()), TimeSpan::FromMinutes(3));

  // A new record has no boost; without the clock no boost runs.
  EXPECT_FALSE(AdShop().IsEquippedDoubleCoins(Now()));
  // This must come before the reset, since At() dereferences serverTime. The boost would count as
  // running at 10:01, so the false below comes from the missing clock.
  At(10, 1);
  state->serverTime.reset();
  EXPECT_FALSE(shop().IsEquippedDoubleExp(Now()));
}

TEST_F(AdShopTest, AClockSetBackCountsTheHoursAsPassed) {
  // With a stored count of zero, the result is the hour difference alone, taken without its sign.
  shop().availableAds = 0;
  shop().startBatchAdsDate = DateTime::Utc(2024, 5, 1, 13);  // three hours after the clock's now
  EXPECT_EQ(shop().GetDifTime(Now()), 3);
  EXPECT_EQ(shop().GetAvailableAds(Now()), 3);
}

}  // namespace
