#pragma once

// The kinds of prizes.
enum class PrizeTypes : int { DEATH_CARD = -1, COINS = 0, UNIT_CARD = 1, SPELL_CARD = 2, RELICS = 3, CHEST = 4 };

// Where a prize comes from.
enum class PrizeOriginTypes : int { ORACLES = 0, BATTLE_PASS = 1, DAILY_REWARDS = 2, ON_GAME = 3, SHOP = 4 };
