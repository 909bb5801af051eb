#include "Domain/Bank.h"

#include <eng/log.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Domain/Challenges.h"
#include "Domain/CoinMath.h"
#include "Managers/EstadoJuego.h"
#include "Utils/EventListenersChallenges.h"

namespace {

std::optional<DateTime> Now() {
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  return state ? state->GetCurrentTime() : std::nullopt;
}

}  // namespace

int Bank::GetIncome() const {
  return CoinMath::Saturate(2 * std::int64_t(levelIncome) + BASE_INCOME);
}
int Bank::GetIncomePrice() const {
  return CoinMath::Saturate(500 * std::int64_t(levelIncome) + BASE_PRICE);
}
int Bank::GetCapacity() const {
  return CoinMath::Saturate(1000 * std::int64_t(levelCapacity) + BASE_CAPACITY);
}
int Bank::GetCapacityPrice() const {
  return CoinMath::Saturate(1000 * std::int64_t(levelCapacity) + BASE_PRICE);
}

float Bank::TicksSince(const std::optional<DateTime>& date) {
  const std::optional<DateTime> now = Now();
  if (!now || !date) return 0;
  const float seconds = float((*now - *date).TotalSeconds());
  // A game time before the date (the device clock was set back) counts no ticks.
  return std::max(0.0f, std::floor(seconds / float(SECONDS_PER_TICK)));
}

float Bank::GetDifSecondsPartial() const {
  return TicksSince(partialCollectionDate);
}
float Bank::GetDifSecondsLast() const {
  return TicksSince(lastCollectionDate);
}

int Bank::GetAccumulated() const {
  if (!Now() || !partialCollectionDate) return 0;
  const float earned = std::floor(GetDifSecondsPartial() * float(GetIncome()));
  const double total = std::min(double(partialAccumulated) + double(earned), double(GetCapacity()));
  // The bank never holds less than what it had banked.
  return std::max(partialAccumulated, int(total));
}

namespace {

bool LevelUp(Bank& bank, int& level, int price, ChallengeTypes challenge) {
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (!state) return false;
  const std::optional<DateTime> now = state->GetCurrentTime();
  if (!now) {
    // Without the clock the bank reads 0: banking now would lose its coins.
    eng::Debug::LogError("Bank: level-up refused, the game clock is not set");
    return false;
  }
  if (state->equipment.coins < price || level >= Bank::MAX_LEVEL) return false;
  bank.partialAccumulated = bank.GetAccumulated();
  bank.partialCollectionDate = now;
  CoinMath::AddTo(state->equipment.coins, -std::int64_t(price));
  state->challenges.EventListener(challenge, 1);
  ++level;
  return true;
}

}  // namespace

bool Bank::IncomeLevelUp() {
  return LevelUp(*this, levelIncome, GetIncomePrice(), ChallengeTypes::UPGRADE_INCOME_BANK);
}

bool Bank::CapacityLevelUp() {
  if (!LevelUp(*this, levelCapacity, GetCapacityPrice(), ChallengeTypes::UPGRADE_CAPACITY_BANK)) return false;
  if (onUpdateBankText) onUpdateBankText();
  return true;
}

void Bank::CollectAccumulated(bool collectDouble) {
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (!state) return;
  const std::optional<DateTime> now = state->GetCurrentTime();
  if (!now) {
    eng::Debug::LogError("Bank: collection refused, the game clock is not set");
    return;
  }
  const int amount = CoinMath::Saturate(std::int64_t(GetAccumulated()) * (collectDouble ? 2 : 1));
  CoinMath::AddTo(state->equipment.coins, amount);
  EventListenersChallenges::EL_CollectMoneyBank(1);
  if (collectDouble) EventListenersChallenges::EL_CollectDoubleMoneyBank(1);
  EventListenersChallenges::EL_CollectCoins(amount);
  partialAccumulated = 0;
  partialCollectionDate = now;
  lastCollectionDate = now;
  state->Guardar();
}

void Bank::CheckInitBank() {
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (!state || !state->serverTime || partialCollectionDate) return;
  partialCollectionDate = state->serverTime;
  lastCollectionDate = state->serverTime;
}
