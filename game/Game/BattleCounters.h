#pragma once
#include <optional>

#include "Scriptables/Unit.h"

// The twelve statistics of one fight, kept by the campaign battle's controller
// and by the survival run's (for each wave), and reported to the challenges
// when the fight ends. Kinds other than infantry, ranged and epic count only
// in the totals.
struct BattleCounters {
  int totalUnitsKilled = 0, infantryUnitsKilled = 0, rangedUnitsKilled = 0, epicUnitsKilled = 0;
  int totalUnitsInvoked = 0, infantryUnitsInvoked = 0, rangedUnitsInvoked = 0, epicUnitsInvoked = 0;
  int usedSpells = 0, usedMana = 0, usedTimeElixir = 0, usedHealthElixir = 0;

  // An enemy unit (not a minion) died / a player unit was summoned.
  void UnitKilledEvent(Unit::UnitType type);
  void UnitInvokedEvent(Unit::UnitType type);
  void UsedSpellEvent() { ++usedSpells; }
  void UsedManaEvent() { ++usedMana; }
  void UsedTimeElixirEvent() { ++usedTimeElixir; }
  void UsedHealthElixirEvent() { ++usedHealthElixir; }

  // All twelve back to 0.
  void ResetCounters() { static_cast<BattleCounters&>(*this) = BattleCounters{}; }

  // Reports the counts to the challenge events in their fixed order: units
  // summoned (all, infantry, ranged, epic), enemy units killed (the same),
  // the coin packs picked up, the card pickups collected (only when given:
  // survival has none), spells cast, mana-ball upgrades, time elixirs and
  // health elixirs.
  void ReportCounts(int coinPacks, std::optional<int> cardPickups) const;
};
