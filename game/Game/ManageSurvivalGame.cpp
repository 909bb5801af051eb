#include "Game/ManageSurvivalGame.h"

#include "Utils/EventListenersChallenges.h"

// The run itself is built around these entry points.
void ManageSurvivalGame::DeactiveObjectsOnScene(bool) {}
void ManageSurvivalGame::ReviveWave() {}
void ManageSurvivalGame::Button_Next() {}
void ManageSurvivalGame::Button_Exit() {}

// Every wave end, won or lost, counts as one survival run played.
void ManageSurvivalGame::NotifyChallenges(bool, int coinPacks) {
  using EL = EventListenersChallenges;
  EL::EL_PlayAbyss(1);
  EL::EL_InvokeUnits(totalUnitsInvoked);
  EL::EL_InvokeInfantryUnits(infantryUnitsInvoked);
  EL::EL_InvokeRangedUnits(rangedUnitsInvoked);
  EL::EL_InvokeEpicUnits(epicUnitsInvoked);
  EL::EL_KillUnits(totalUnitsKilled);
  EL::EL_KillInfantryUnits(infantryUnitsKilled);
  EL::EL_KillRangedUnits(rangedUnitsKilled);
  EL::EL_KillEpicUnits(epicUnitsKilled);
  EL::EL_CollectCoinsOnBattle(coinPacks);
  EL::EL_InvokeSpells(usedSpells);
  EL::EL_UpgradeMana(usedMana);
  EL::EL_UseTimeElixir(usedTimeElixir);
  EL::EL_UseHealthElixir(usedHealthElixir);
}
