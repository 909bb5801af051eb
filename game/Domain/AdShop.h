#pragma once
#include "Domain/DateTime.h"

// The ad shop's hourly videos and its two 10-minute boosts. At most 5 videos
// are available; after the first video of a batch one comes back every whole
// hour. Times are game-clock times.
struct AdShop {
  static constexpr int TOTAL_ADS = 5;
  static constexpr int DOUBLE_COINS_DURATION = 10;  // minutes
  static constexpr int DOUBLE_EXP_DURATION = 10;    // minutes
  static constexpr int ADS_COINS_PER_VIDEO = 40;

  int availableAds = TOTAL_ADS;  // left of the batch before the hourly refill; may drop below 0
  DateTime startBatchAdsDate;
  TimeSpan difTime;  // span from the batch start to the game time at the last GetDifTime
  DateTime lastPurchaseDoubleCoins;
  DateTime lastPurchaseDoubleExp;

  // Whole hours between the batch start and the game time now, truncated and
  // made positive; stores the span in difTime. 0 while the clock is unset.
  int GetDifTime();
  // availableAds + GetDifTime(), at most 5.
  int GetAvailableAds();
  // From now to the batch start + (GetDifTime() + 1) hours.
  TimeSpan GetTimeToNextAd();
  // Pays one watched video: a full batch starts a new one now; one video
  // fewer, 40 ad coins, the watched-video challenges; saves.
  void ShowAd();

  // From now to the purchase time + 10 minutes (negative once over; zero while the clock is unset).
  TimeSpan TimeToFinishDoubleCoins() const;
  TimeSpan TimeToFinishDoubleExp() const;
  // The boost runs: the clock is known and time is left.
  bool IsEquippedDoubleCoins() const;
  bool IsEquippedDoubleExp() const;

  void SetLastPurchaseDoubleCoins(DateTime lastDate) { lastPurchaseDoubleCoins = lastDate; }
  void SetLastPurchaseDoubleExp(DateTime lastDate) { lastPurchaseDoubleExp = lastDate; }
};
