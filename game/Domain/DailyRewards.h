#pragma once
#include <array>
#include <optional>

#include "Domain/DateTime.h"
#include "Domain/PrizeTypes.h"

// The 7-day login rewards.
struct DailyRewards {
  static constexpr int NUM_DAYS = 7;

  std::optional<DateTime> lastConnectionDate;  // a date without time
  int concurrentDays = 0;
  std::array<bool, NUM_DAYS> obtained{};
  std::array<PrizeTypes, NUM_DAYS> types{PrizeTypes::COINS, PrizeTypes::UNIT_CARD, PrizeTypes::COINS,
                                         PrizeTypes::UNIT_CARD, PrizeTypes::COINS, PrizeTypes::UNIT_CARD,
                                         PrizeTypes::CHEST};
  std::array<int, NUM_DAYS> amount{5000, 2, 10000, 3, 20000, 4, 1};
};
