#include "Domain/AdShop.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "Domain/CoinMath.h"
#include "Managers/EstadoJuego.h"
#include "Utils/EventListenersChallenges.h"

namespace {

std::optional<DateTime> Now() {
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  return state ? state->GetCurrentTime() : std::nullopt;
}

TimeSpan TimeLeft(DateTime purchase, int minutes) {
  const std::optional<DateTime> now = Now();
  if (!now) return TimeSpan();
  return (purchase + TimeSpan::FromMinutes(minutes)) - *now;
}

}  // namespace

int AdShop::GetDifTime() {
  const std::optional<DateTime> now = Now();
  if (!now) return 0;
  difTime = *now - startBatchAdsDate;
  const double hours = std::fabs(std::trunc(difTime.TotalHours()));
  return CoinMath::Saturate(std::int64_t(std::min(hours, double(CoinMath::MAX))));
}

int AdShop::GetAvailableAds() {
  return std::min(CoinMath::Add(availableAds, GetDifTime()), TOTAL_ADS);
}

TimeSpan AdShop::GetTimeToNextAd() {
  const std::optional<DateTime> now = Now();
  if (!now) return TimeSpan();
  const int hours = GetDifTime();
  return (startBatchAdsDate + TimeSpan::FromHours(double(hours) + 1)) - *now;
}

void AdShop::ShowAd() {
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (!state) return;
  if (const std::optional<DateTime> now = state->GetCurrentTime(); now && GetAvailableAds() >= TOTAL_ADS) {
    availableAds = TOTAL_ADS;
    startBatchAdsDate = *now;
  }
  availableAds -= 1;
  CoinMath::AddTo(state->equipment.adsCoins, ADS_COINS_PER_VIDEO);
  EventListenersChallenges::EL_AdsWatchVideo(1);
  state->Guardar();
}

TimeSpan AdShop::TimeToFinishDoubleCoins() const {
  return TimeLeft(lastPurchaseDoubleCoins, DOUBLE_COINS_DURATION);
}
TimeSpan AdShop::TimeToFinishDoubleExp() const {
  return TimeLeft(lastPurchaseDoubleExp, DOUBLE_EXP_DURATION);
}

bool AdShop::IsEquippedDoubleCoins() const {
  return Now() && TimeToFinishDoubleCoins().TotalSeconds() > 0;
}
bool AdShop::IsEquippedDoubleExp() const {
  return Now() && TimeToFinishDoubleExp().TotalSeconds() > 0;
}
