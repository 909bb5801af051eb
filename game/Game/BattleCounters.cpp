/*
 * Tallies the units killed and summoned in a fight by kind, then passes the tallies to the
 * challenge events when it ends. Both unit events share CountKind, which gets the four counters to
 * change by reference.
 */
#include "Game/BattleCounters.h"

#include "Utils/EventListenersChallenges.h"

namespace {

// The counters are all plain ints, so a swapped argument would still compile; keep the order
// total, infantry, ranged, epic.
void CountKind(Unit::UnitType type, int& total, int& infantry, int& ranged, int& epic) {
  ++total;
  switch (type) {
    case Unit::UnitType::Infantry: ++infantry; break;
    case Unit::UnitType::Ranged: ++ranged; break;
    case Unit::UnitType::Epic: ++epic; break;
  }
}

}  // namespace

void BattleCounters::UnitKilledEvent(Unit::UnitType type) {
  CountKind(type, totalUnitsKilled, infantryUnitsKilled, rangedUnitsKilled, epicUnitsKilled);
}

void BattleCounters::UnitInvokedEvent(Unit::UnitType type) {
  CountKind(type, totalUnitsInvoked, infantryUnitsInvoked, rangedUnitsInvoked, epicUnitsInvoked);
}

// Reporting leaves the counts as they are, so a second call without ResetCounters sends them
// again.
void BattleCounters::ReportCounts(int coinPacks, std::optional<int> cardPickups) const {
  using EL = EventListenersChallenges;
  EL::EL_InvokeUnits(totalUnitsInvoked);
  EL::EL_InvokeInfantryUnits(infantryUnitsInvoked);
  EL::EL_InvokeRangedUnits(rangedUnitsInvoked);
  EL::EL_InvokeEpicUnits(epicUnitsInvoked);
  EL::EL_KillUnits(totalUnitsKilled);
  EL::EL_KillInfantryUnits(infantryUnitsKilled);
  EL::EL_KillRangedUnits(rangedUnitsKilled);
  EL::EL_KillEpicUnits(epicUnitsKilled);
  EL::EL_CollectCoinsOnBattle(coinPacks);
  // A given count of 0 is still reported; an absent one skips the event.
  if (cardPickups) EL::EL_CollectCardsOnBattle(*cardPickups);
  EL::EL_InvokeSpells(usedSpells);
  EL::EL_UpgradeMana(usedMana);
  EL::EL_UseTimeElixir(usedTimeElixir);
  EL::EL_UseHealthElixir(usedHealthElixir);
}
