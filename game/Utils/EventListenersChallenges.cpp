/*
 * Maps each game event to the challenge kinds it advances and passes the event's amount to every
 * one of them. The public EL_ methods hold no logic: each hands its own name to Forward, which
 * logs the call, looks the name up in one constant table and calls the challenge book once per
 * kind found. The name is the only link between a method and its row, so both spellings must match
 * letter for letter. A name with no row still lands in the log but moves no challenge.
 */
#include "Utils/EventListenersChallenges.h"

#include <utility>

#include "Managers/EstadoJuego.h"

namespace {

using T = ChallengeTypes;

// Rows pair an operation's name with the kinds it feeds; no kind stands in two rows, so one call
// never advances a kind twice. Both orders matter: rows give the order of Operations, and kinds
// within a row the order in which the challenges hear of the event.
const std::vector<std::pair<std::string, std::vector<ChallengeTypes>>>& Table() {
  // Built on the first call and never changed afterwards, which lets TypesFed hand out references
  // into it.
  static const std::vector<std::pair<std::string, std::vector<ChallengeTypes>>> table{
    {"EL_CollectCoins", {T::COLLECT_50000_COINS, T::COLLECT_60000_COINS, T::COLLECT_70000_COINS, T::COLLECT_80000_COINS, T::COLLECT_250000_COINS, T::COLLECT_400000_COINS}},
    {"EL_KillUnits", {T::KILL_25_UNITS, T::KILL_50_UNITS, T::KILL_100_UNITS, T::KILL_400_UNITS, T::KILL_500_UNITS, T::KILL_600_UNITS}},
    {"EL_KillInfantryUnits", {T::KILL_20_INFANTRY_UNITS, T::KILL_50_INFANTRY_UNITS, T::KILL_200_INFANTRY_UNITS, T::KILL_300_INFANTRY_UNITS}},
    {"EL_KillRangedUnits", {T::KILL_20_RANGED_UNITS, T::KILL_50_RANGED_UNITS, T::KILL_200_RANGED_UNITS, T::KILL_300_RANGED_UNITS}},
    {"EL_KillEpicUnits", {T::KILL_10_EPIC_UNITS, T::KILL_20_EPIC_UNITS, T::KILL_100_EPIC_UNITS, T::KILL_200_EPIC_UNITS}},
    {"EL_InvokeUnits", {T::INVOKE_100_UNITS, T::INVOKE_500_UNITS}},
    {"EL_InvokeInfantryUnits", {T::INVOKE_50_INFANTRY_UNITS, T::INVOKE_300_INFANTRY_UNITS}},
    {"EL_InvokeRangedUnits", {T::INVOKE_50_RANGED_UNITS, T::INVOKE_300_RANGED_UNITS}},
    {"EL_InvokeEpicUnits", {T::INVOKE_50_EPIC_UNITS, T::INVOKE_200_EPIC_UNITS}},
    {"EL_InvokeSpells", {T::INVOKE_20_SPELLS, T::INVOKE_50_SPELLS, T::INVOKE_200_SPELLS, T::INVOKE_300_SPELLS}},
    {"EL_UpgradeUnit", {T::UPGRADE_UNIT, T::UPGRADE_UNIT_1, T::UPGRADE_UNIT_3, T::UPGRADE_UNIT_10, T::UPGRADE_UNIT_20}},
    {"EL_UpgradeTraining", {T::UPGRADE_TRAINING, T::UPGRADE_TRAINING_2, T::UPGRADE_TRAINING_3, T::UPGRADE_TRAINING_10, T::UPGRADE_TRAINING_15}},
    {"EL_UpgradeFortress", {T::UPGRADE_FORTRESS, T::UPGRADE_FORTRESS_2, T::UPGRADE_FORTRESS_6, T::UPGRADE_FORTRESS_10}},
    {"EL_UpgradeSpell", {T::UPGRADE_SPELL, T::UPGRADE_SPELL_2, T::UPGRADE_SPELL_6}},
    {"EL_UpgradeMana", {T::UPGRADE_MANA, T::UPGRADE_MANA_50, T::UPGRADE_MANA_300}},
    {"EL_CollectMoneyBank", {T::COLLECT_MONEY_BANK, T::COLLECT_MONEY_BANK_3, T::COLLECT_MONEY_BANK_20}},
    {"EL_CollectDoubleMoneyBank", {T::COLLECT_DOUBLE_MONEY_BANK_2, T::COLLECT_DOUBLE_MONEY_BANK_10}},
    {"EL_CollectCoinsOnBattle", {T::COLLECT_COINS_ON_BATTLE, T::COLLECT_COINS_ON_BATTLE_50, T::COLLECT_COINS_ON_BATTLE_250}},
    {"EL_CollectCardsOnBattle", {T::COLLECT_CARDS_ON_BATTLE, T::COLLECT_CARDS_ON_BATTLE_20, T::COLLECT_CARDS_ON_BATTLE_50, T::COLLECT_CARDS_ON_BATTLE_100}},
    {"EL_WinBattles", {T::WIN_20_BATTLES, T::WIN_100_BATTLES}},
    {"EL_WinBattlesWithouthSpells", {T::WIN_3_BATTLES_WITHOUT_SPELLS, T::WIN_10_BATTLES_WITHOUT_SPELLS, T::WIN_50_BATTLES_WITHOUT_SPELLS}},
    {"EL_WinBattlesOnTime", {T::WIN_3_BATTLES_ON_TIME, T::WIN_10_BATTLES_ON_TIME, T::WIN_50_BATTLES_ON_TIME}},
    {"EL_WinBattlesWithouthDamage", {T::WIN_3_BATTLES_WITHOUTH_DAMAGE, T::WIN_10_BATTLES_WITHOUTH_DAMAGE, T::WIN_50_BATTLES_WITHOUTH_DAMAGE}},
    {"EL_AdsWatchVideo", {T::ADS_WATCH_VIDEO, T::ADS_WATCH_VIDEO_10}},
    {"EL_AdsSpendsCoins", {T::ADS_SPEND_100_COINS, T::ADS_SPEND_500_COINS}},
    {"EL_LevelUpBattlePass", {T::LEVEL_UP_BATTLE_PASS, T::LEVEL_UP_BATTLE_PASS_5, T::LEVEL_UP_BATTLE_PASS_20, T::LEVEL_UP_BATTLE_PASS_50}},
    {"EL_OpenChests", {T::OPEN_3_CHESTS, T::OPEN_10_CHESTS, T::OPEN_20_CHESTS}},
    {"EL_SpinWheel", {T::SPIN_THE_WHEEL_6, T::SPIN_THE_WHEEL_30}},
    {"EL_PlayKnives", {T::PLAY_KNIVES_3, T::PLAY_KNIVES_15}},
    {"EL_PlayOnline", {T::PLAY_ONLINE_5, T::PLAY_ONLINE_10, T::PLAY_ONLINE_50, T::PLAY_ONLINE_100}},
    {"EL_UseTimeElixir", {T::USE_TIME_ELIXIR, T::USE_TIME_ELIXIR_5}},
    {"EL_UseHealthElixir", {T::USE_HEALTH_ELIXIR, T::USE_HEALTH_ELIXIR_5}},
    {"EL_PlayAbyss", {T::PLAY_ABYSS, T::PLAY_ABYSS_10}},
    {"EL_DefeatWave", {T::DEFEAT_WAVE, T::DEFEAT_WAVE_2, T::DEFEAT_WAVE_5, T::DEFEAT_WAVE_10}},
  };
  return table;
}

}  // namespace

// Scans the rows from the top and compares the text of the names, not their addresses. The result
// refers to static storage, so a caller may keep it without copying.
const std::vector<ChallengeTypes>& EventListenersChallenges::TypesFed(std::string_view operation) {
  // An unknown name needs a list that outlives the call, as the result is a reference.
  static const std::vector<ChallengeTypes> none;
  for (const auto& [name, types] : Table())
    if (name == operation) return types;
  return none;
}

// Copies the names, so the caller may change the result without touching the table.
std::vector<std::string> EventListenersChallenges::Operations() {
  std::vector<std::string> out;
  for (const auto& entry : Table()) out.push_back(entry.first);
  return out;
}

// Every EL_ method ends here. EL_KillUnits(3), for example, adds one log entry and then makes six
// EventListener calls, each with 3, because its row holds six kinds. The amount isn't checked, so
// zero and negative values go through as they are.
void EventListenersChallenges::Forward(const char* operation, int amount) {
  // Dropping half at once keeps the shift of the vector rare: at 4096 entries the oldest 2048 go,
  // the new one makes 2049, and the next 2047 calls need no erase.
  if (calls.size() >= MAX_CALLS) calls.erase(calls.begin(), calls.begin() + std::ptrdiff_t(MAX_CALLS / 2));
  // Logged before the state is looked up, so a call made with no game state shows in the log too.
  calls.push_back({operation, amount});
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (!state) return;
  for (ChallengeTypes type : TypesFed(operation)) state->challenges.EventListener(type, amount);
}

// clang-format off
void EventListenersChallenges::EL_CollectCoins(int amount) { Forward("EL_CollectCoins", amount); }
// Infantry, ranged and epic kills have rows of their own, so an infantry kill that should count in
// both places needs this call and EL_KillInfantryUnits.
void EventListenersChallenges::EL_KillUnits(int amount) { Forward("EL_KillUnits", amount); }
void EventListenersChallenges::EL_KillInfantryUnits(int amount) { Forward("EL_KillInfantryUnits", amount); }
void EventListenersChallenges::EL_KillRangedUnits(int amount) { Forward("EL_KillRangedUnits", amount); }
void EventListenersChallenges::EL_KillEpicUnits(int amount) { Forward("EL_KillEpicUnits", amount); }
// Split like the kills: this feeds INVOKE_100_UNITS and INVOKE_500_UNITS, and none of the
// infantry, ranged or epic kinds.
void EventListenersChallenges::EL_InvokeUnits(int amount) { Forward("EL_InvokeUnits", amount); }
void EventListenersChallenges::EL_InvokeInfantryUnits(int amount) { Forward("EL_InvokeInfantryUnits", amount); }
void EventListenersChallenges::EL_InvokeRangedUnits(int amount) { Forward("EL_InvokeRangedUnits", amount); }
void EventListenersChallenges::EL_InvokeEpicUnits(int amount) { Forward("EL_InvokeEpicUnits", amount); }
void EventListenersChallenges::EL_InvokeSpells(int amount) { Forward("EL_InvokeSpells", amount); }
void EventListenersChallenges::EL_UpgradeUnit(int amount) { Forward("EL_UpgradeUnit", amount); }
void EventListenersChallenges::EL_UpgradeTraining(int amount) { Forward("EL_UpgradeTraining", amount); }
void EventListenersChallenges::EL_UpgradeFortress(int amount) { Forward("EL_UpgradeFortress", amount); }
void EventListenersChallenges::EL_UpgradeSpell(int amount) { Forward("EL_UpgradeSpell", amount); }
void EventListenersChallenges::EL_UpgradeMana(int amount) { Forward("EL_UpgradeMana", amount); }
void EventListenersChallenges::EL_CollectMoneyBank(int amount) { Forward("EL_CollectMoneyBank", amount); }
// Doesn't feed the COLLECT_MONEY_BANK kinds; those advance only through EL_CollectMoneyBank.
void EventListenersChallenges::EL_CollectDoubleMoneyBank(int amount) { Forward("EL_CollectDoubleMoneyBank", amount); }
void EventListenersChallenges::EL_CollectCoinsOnBattle(int amount) { Forward("EL_CollectCoinsOnBattle", amount); }
void EventListenersChallenges::EL_CollectCardsOnBattle(int amount) { Forward("EL_CollectCardsOnBattle", amount); }
// Reaches the two plain win kinds; wins without spells, on time or without damage each take a
// further call.
void EventListenersChallenges::EL_WinBattles(int amount) { Forward("EL_WinBattles", amount); }
// The spelling Withouth is part of the lookup key; changing it here alone would silently stop this
// progress.
void EventListenersChallenges::EL_WinBattlesWithouthSpells(int amount) { Forward("EL_WinBattlesWithouthSpells", amount); }
void EventListenersChallenges::EL_WinBattlesOnTime(int amount) { Forward("EL_WinBattlesOnTime", amount); }
void EventListenersChallenges::EL_WinBattlesWithouthDamage(int amount) { Forward("EL_WinBattlesWithouthDamage", amount); }
void EventListenersChallenges::EL_AdsWatchVideo(int amount) { Forward("EL_AdsWatchVideo", amount); }
void EventListenersChallenges::EL_AdsSpendsCoins(int amount) { Forward("EL_AdsSpendsCoins", amount); }
void EventListenersChallenges::EL_LevelUpBattlePass(int amount) { Forward("EL_LevelUpBattlePass", amount); }
void EventListenersChallenges::EL_OpenChests(int amount) { Forward("EL_OpenChests", amount); }
void EventListenersChallenges::EL_SpinWheel(int amount) { Forward("EL_SpinWheel", amount); }
void EventListenersChallenges::EL_PlayKnives(int amount) { Forward("EL_PlayKnives", amount); }
void EventListenersChallenges::EL_PlayOnline(int amount) { Forward("EL_PlayOnline", amount); }
void EventListenersChallenges::EL_UseTimeElixir(int amount) { Forward("EL_UseTimeElixir", amount); }
void EventListenersChallenges::EL_UseHealthElixir(int amount) { Forward("EL_UseHealthElixir", amount); }
void EventListenersChallenges::EL_PlayAbyss(int amount) { Forward("EL_PlayAbyss", amount); }
void EventListenersChallenges::EL_DefeatWave(int amount) { Forward("EL_DefeatWave", amount); }
// clang-format on
