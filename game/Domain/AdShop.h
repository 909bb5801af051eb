#pragma once
#include <optional>

#include "Domain/DateTime.h"

// The ad shop's hourly videos and its two 10-minute boosts. At most 5 videos
// are available; after the first video of a batch one comes back every whole
// hour. Times are game-clock times: every question takes `now`, the game
// clock's reading (EstadoJuego::GetCurrentTime), none while the clock is unset.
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

  using Now = std::optional<DateTime>;

  // Whole hours between the batch start and now, truncated and made
  // positive; stores the span in difTime. 0 while the clock is unset.
  int GetDifTime(const Now& now);
  // availableAds + GetDifTime(now), at most 5.
  int GetAvailableAds(const Now& now);
  // From now to the batch start + (GetDifTime(now) + 1) hours.
  TimeSpan GetTimeToNextAd(const Now& now);
  // Pays one watched video into `adsCoins`: a full batch starts a new one
  // now; one video fewer, 40 ad coins, the watched-video challenges. The
  // caller saves.
  void ShowAd(const Now& now, int& adsCoins);

  // From now to the purchase time + 10 minutes (negative once over; zero while the clock is unset).
  TimeSpan TimeToFinishDoubleCoins(const Now& now) const;
  TimeSpan TimeToFinishDoubleExp(const Now& now) const;
  // The boost runs: the clock is known and time is left.
  bool IsEquippedDoubleCoins(const Now& now) const;
  bool IsEquippedDoubleExp(const Now& now) const;

  void SetLastPurchaseDoubleCoins(DateTime lastDate) { lastPurchaseDoubleCoins = lastDate; }
  void SetLastPurchaseDoubleExp(DateTime lastDate) { lastPurchaseDoubleExp = lastDate; }
};
