#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Domain/Challenges.h"
#include <eng/per_run.h>

// Turns one game event into progress for every challenge tier that counts it:
// each operation forwards its amount, unchanged, in a fixed order, to
// Challenges::EventListener of the game state's book (so nothing counts while
// the game clock is unset). None saves; the caller does. The most recent calls
// are kept in `calls` for inspection.
class EventListenersChallenges {
 public:
  static void EL_CollectCoins(int amount);
  static void EL_KillUnits(int amount);
  static void EL_KillInfantryUnits(int amount);
  static void EL_KillRangedUnits(int amount);
  static void EL_KillEpicUnits(int amount);
  static void EL_InvokeUnits(int amount);
  static void EL_InvokeInfantryUnits(int amount);
  static void EL_InvokeRangedUnits(int amount);
  static void EL_InvokeEpicUnits(int amount);
  static void EL_InvokeSpells(int amount);
  static void EL_UpgradeUnit(int amount);
  static void EL_UpgradeTraining(int amount);
  static void EL_UpgradeFortress(int amount);
  static void EL_UpgradeSpell(int amount);
  static void EL_UpgradeMana(int amount);
  static void EL_CollectMoneyBank(int amount);
  static void EL_CollectDoubleMoneyBank(int amount);
  static void EL_CollectCoinsOnBattle(int amount);
  static void EL_CollectCardsOnBattle(int amount);
  static void EL_WinBattles(int amount);
  static void EL_WinBattlesWithouthSpells(int amount);
  static void EL_WinBattlesOnTime(int amount);
  static void EL_WinBattlesWithouthDamage(int amount);
  static void EL_AdsWatchVideo(int amount);
  static void EL_AdsSpendsCoins(int amount);
  static void EL_LevelUpBattlePass(int amount);
  static void EL_OpenChests(int amount);
  static void EL_SpinWheel(int amount);
  static void EL_PlayKnives(int amount);
  static void EL_PlayOnline(int amount);
  static void EL_UseTimeElixir(int amount);
  static void EL_UseHealthElixir(int amount);
  static void EL_PlayAbyss(int amount);
  static void EL_DefeatWave(int amount);

  struct Call {
    std::string operation;
    int amount;
    bool operator==(const Call&) const = default;
  };
  static constexpr std::size_t MAX_CALLS = 4096;  // the oldest half is dropped beyond this
  static inline eng::PerRun<std::vector<Call>> calls;

  // The challenge kinds an operation feeds, in order (empty for an unknown name).
  static const std::vector<ChallengeTypes>& TypesFed(std::string_view operation);
  // Every operation name, in table order.
  static std::vector<std::string> Operations();

 private:
  static void Forward(const char* operation, int amount);
};
