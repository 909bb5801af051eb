/*
 * Counts the hourly ad videos and times the two boosts. Nothing ticks: the count and the batch
 * start are stored, and each question adds the whole hours gone by then. ShowAd changes both when
 * a video is paid.
 */
#include "Domain/AdShop.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "Domain/CoinMath.h"
#include "Utils/EventListenersChallenges.h"

namespace {

TimeSpan TimeLeft(const AdShop::Now& now, DateTime purchase, int minutes) {
  if (!now) return TimeSpan();
  return (purchase + TimeSpan::FromMinutes(minutes)) - *now;
}

}  // namespace

int AdShop::GetDifTime(const Now& now) {
  if (!now) return 0;
  difTime = *now - startBatchAdsDate;
  const double hours = std::fabs(std::trunc(difTime.TotalHours()));
  return CoinMath::Saturate(std::int64_t(std::min(hours, double(CoinMath::MAX))));
}

int AdShop::GetAvailableAds(const Now& now) {
  return std::min(CoinMath::Add(availableAds, GetDifTime(now)), TOTAL_ADS);
}

TimeSpan AdShop::GetTimeToNextAd(const Now& now) {
  if (!now) return TimeSpan();
  // If the batch started 2 h 20 min ago, this is 2, the next video is due at 3 hours and 40
  // minutes are left.
  const int hours = GetDifTime(now);
  return (startBatchAdsDate + TimeSpan::FromHours(double(hours) + 1)) - *now;
}

void AdShop::ShowAd(const Now& now, int& adsCoins) {
  // A full batch restarts its hours from now. Otherwise the start stays: with 2 stored and 1 hour
  // gone, 3 are available, and after the video 1 + 1 = 2.
  if (now && GetAvailableAds(now) >= TOTAL_ADS) {
    availableAds = TOTAL_ADS;
    startBatchAdsDate = *now;
  }
  availableAds -= 1;
  CoinMath::AddTo(adsCoins, ADS_COINS_PER_VIDEO);
  EventListenersChallenges::EL_AdsWatchVideo(1);
}

TimeSpan AdShop::TimeToFinishDoubleCoins(const Now& now) const {
  return TimeLeft(now, lastPurchaseDoubleCoins, DOUBLE_COINS_DURATION);
}

TimeSpan AdShop::TimeToFinishDoubleExp(const Now& now) const {
  return TimeLeft(now, lastPurchaseDoubleExp, DOUBLE_EXP_DURATION);
}

bool AdShop::IsEquippedDoubleCoins(const Now& now) const {
  return now && TimeToFinishDoubleCoins(now).TotalSeconds() > 0;
}

bool AdShop::IsEquippedDoubleExp(const Now& now) const {
  return now && TimeToFinishDoubleExp(now).TotalSeconds() > 0;
}
