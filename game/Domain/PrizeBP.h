/*
 * Value record whose equality compares the level, premium flag, type and amount.
 */
#pragma once
#include "Domain/PrizeTypes.h"

// One claimed battle-pass reward.
struct PrizeBP {
  int level = 0;
  bool isPremium = false;
  PrizeTypes type = PrizeTypes::COINS;
  int amount = 0;

  bool operator==(const PrizeBP&) const = default;
};
