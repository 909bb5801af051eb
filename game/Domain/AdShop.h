#pragma once
#include "Domain/DateTime.h"

// The ad shop's hourly videos and its two 10-minute boosts.
struct AdShop {
  static constexpr int TOTAL_ADS = 5;
  static constexpr int DOUBLE_COINS_DURATION = 10;  // minutes
  static constexpr int DOUBLE_EXP_DURATION = 10;    // minutes

  int availableAds = TOTAL_ADS;
  DateTime startBatchAdsDate;
  TimeSpan difTime;
  DateTime lastPurchaseDoubleCoins;
  DateTime lastPurchaseDoubleExp;
};
