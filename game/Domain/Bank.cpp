/*
 * Works out the chest's coins on demand instead of counting them up. The stored state is an amount
 * banked at a date; GetAccumulated adds the whole ticks since then at the current income and caps
 * the sum. Level-ups and collections settle that amount and date together. Until
 * partialCollectionDate is set, the bank reads 0.
 */
#include "Domain/Bank.h"

#include <eng/log.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Domain/Challenges.h"
#include "Domain/CoinMath.h"
#include "Utils/EventListenersChallenges.h"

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

float Bank::TicksSince(const Now& now, const std::optional<DateTime>& date) {
  if (!now || !date) return 0;
  const float seconds = float((*now - *date).TotalSeconds());
  // A game time before the date (the device clock was set back) counts no ticks.
  return std::max(0.0f, std::floor(seconds / float(SECONDS_PER_TICK)));
}

float Bank::GetDifSecondsPartial(const Now& now) const {
  return TicksSince(now, partialCollectionDate);
}
float Bank::GetDifSecondsLast(const Now& now) const {
  return TicksSince(now, lastCollectionDate);
}

int Bank::GetAccumulated(const Now& now) const {
  if (!now || !partialCollectionDate) return 0;
  // At income level 3 a tick pays 8: 62 seconds are 12 ticks, so 96 coins join the banked amount.
  // The sum is capped as a double before the cast, so a long absence cannot overflow the int.
  const float earned = std::floor(GetDifSecondsPartial(now) * float(GetIncome()));
  const double total = std::min(double(partialAccumulated) + double(earned), double(GetCapacity()));
  // The bank never holds less than what it had banked.
  return std::max(partialAccumulated, int(total));
}

namespace {

bool LevelUp(Bank& bank, const Bank::Now& now, int& coins, Challenges& challenges, int& level, int price,
             ChallengeTypes challenge) {
  if (!now) {
    // Without the clock the bank reads 0: banking now would lose its coins.
    eng::Debug::LogError("Bank: level-up refused, the game clock is not set");
    return false;
  }
  if (coins < price || level >= Bank::MAX_LEVEL) return false;
  // Settled before the level rises below, or the past ticks would be paid at the new income. The
  // date moves to now with it, or those ticks would count twice; a tick already begun starts over.
  bank.partialAccumulated = bank.GetAccumulated(now);
  bank.partialCollectionDate = now;
  CoinMath::AddTo(coins, -std::int64_t(price));
  challenges.EventListener(challenge, 1);
  ++level;
  return true;
}

}  // namespace

bool Bank::IncomeLevelUp(const Now& now, int& coins, Challenges& challenges) {
  return LevelUp(*this, now, coins, challenges, levelIncome, GetIncomePrice(), ChallengeTypes::UPGRADE_INCOME_BANK);
}

bool Bank::CapacityLevelUp(const Now& now, int& coins, Challenges& challenges) {
  if (!LevelUp(*this, now, coins, challenges, levelCapacity, GetCapacityPrice(), ChallengeTypes::UPGRADE_CAPACITY_BANK))
    return false;
  if (onUpdateBankText) onUpdateBankText();
  return true;
}

bool Bank::CollectAccumulated(bool collectDouble, const Now& now, int& coins) {
  if (!now) {
    eng::Debug::LogError("Bank: collection refused, the game clock is not set");
    return false;
  }
  const int amount = CoinMath::Saturate(std::int64_t(GetAccumulated(now)) * (collectDouble ? 2 : 1));
  CoinMath::AddTo(coins, amount);
  EventListenersChallenges::EL_CollectMoneyBank(1);
  if (collectDouble) EventListenersChallenges::EL_CollectDoubleMoneyBank(1);
  EventListenersChallenges::EL_CollectCoins(amount);
  partialAccumulated = 0;
  partialCollectionDate = now;
  // Unlike partialCollectionDate, this date is left alone by level-ups, so GetDifSecondsLast
  // counts from the last payout.
  lastCollectionDate = now;
  return true;
}

void Bank::CheckInitBank(const Now& serverTime) {
  // A bank already started keeps its dates, so calling this again cannot wipe what has
  // accumulated.
  if (!serverTime || partialCollectionDate) return;
  partialCollectionDate = serverTime;
  lastCollectionDate = serverTime;
}
