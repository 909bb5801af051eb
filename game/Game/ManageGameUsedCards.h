#pragma once
#include <eng/per_run.h>

class Level;
class SurvivalLevel;
class Card;

// The spell-card modifiers in effect, summed per side. The registry is
// class-wide: a battle (or a survival run) constructs one ManageGameUsedCards,
// which replaces both sides' records with fresh ones; everything else reads
// and writes through the static operations. isPlayer true selects the
// player's record, false the enemy's.
class ManageGameUsedCards {
 public:
  // One side's modifiers. Every value starts at zero / false.
  struct UsedCardsPropsValues {
    const Level* currentLevel = nullptr;                  // the campaign level (null in survival)
    const SurvivalLevel* currentSurvivalLevel = nullptr;  // the run's first wave (null in the campaign)
    int burningSpiritDamage = 0;
    float burningSpiritDuration = 0;
    int toxicAtmosphereDamage = 0;
    float toxicAtmosphereDuration = 0;
    int frozenSpiritDamage = 0;
    float frozenSpiritDuration = 0;
    float extraSpeed = 0;
    float extraCritProb = 0;
    float extraDefense = 0;
    float extraFireAttack = 0;
    float extraFireDefense = 0;
    float extraPoisonAttack = 0;
    float extraPoisonDefense = 0;
    float extraHealthBySecond = 0;
    float extraManaSpeed = 0;
    bool ghostGuardEnabled = false;
    float extraProbEnemyDropCoin = 0;
    float extraProbEnemyDropCard = 0;
    int extraUnitsToInstantiate = 0;
    bool silenceEnabled = false;
    float extraReflexPercentage = 0;
    float extraReduceEnemyDefense = 0;
    float extraReduceEnemyDamage = 0;
    float extraReduceEnemySpeed = 0;
    float extraRegenerationSpeed = 0;
    int fireCatapultDamage = 0;
  };

  static inline eng::PerRun<UsedCardsPropsValues> cardsPlayer;
  static inline eng::PerRun<UsedCardsPropsValues> cardsEnemy;

  // Campaign battle: both records anew, holding the level.
  explicit ManageGameUsedCards(const Level* currentLevel);
  // Survival run: both records anew, holding the first wave; the enemy starts
  // with its Ghost Guard up.
  explicit ManageGameUsedCards(const SurvivalLevel* currentLevel);

  static UsedCardsPropsValues& Side(bool isPlayer) { return isPlayer ? cardsPlayer : cardsEnemy; }

  // The level at which the enemy plays the card of that slot: the survival
  // run's first-wave levels, else the campaign level's levels of the current
  // lap; 0 when there is no level or the slot is out of range.
  static int GetEnemyCardLevel(int slotIndex);
  // The amount / duration of a card for a side: the player's saved level, or
  // the enemy's level of that slot. 0 for no card.
  static int CardAmount(int slotIndex, const Card* card, bool isPlayer);
  static float CardDuration(int slotIndex, const Card* card, bool isPlayer);

  // --- getters ---
  static int GetBurningSpiritDamage(bool isPlayer) { return Side(isPlayer).burningSpiritDamage; }
  static float GetBurningSpiritDuration(bool isPlayer) { return Side(isPlayer).burningSpiritDuration; }
  static int GetToxicAtmosphereDamage(bool isPlayer) { return Side(isPlayer).toxicAtmosphereDamage; }
  static float GetToxicAtmosphereDuration(bool isPlayer) { return Side(isPlayer).toxicAtmosphereDuration; }
  static int GetFrozenSpiritDamage(bool isPlayer) { return Side(isPlayer).frozenSpiritDamage; }
  static float GetFrozenSpiritDuration(bool isPlayer) { return Side(isPlayer).frozenSpiritDuration; }
  static float GetExtraSpeed(bool isPlayer) { return Side(isPlayer).extraSpeed; }
  static float GetExtraCritProb(bool isPlayer) { return Side(isPlayer).extraCritProb; }
  static float GetExtraDefense(bool isPlayer) { return Side(isPlayer).extraDefense; }
  static float GetExtraFireAttack(bool isPlayer) { return Side(isPlayer).extraFireAttack; }
  static float GetExtraFireDefense(bool isPlayer) { return Side(isPlayer).extraFireDefense; }
  static float GetExtraPoisonAttack(bool isPlayer) { return Side(isPlayer).extraPoisonAttack; }
  static float GetExtraPoisonDefense(bool isPlayer) { return Side(isPlayer).extraPoisonDefense; }
  static float GetExtraHealthBySecond(bool isPlayer) { return Side(isPlayer).extraHealthBySecond; }
  static float GetExtraManaSpeed(bool isPlayer) { return Side(isPlayer).extraManaSpeed; }
  static bool GetGhostGuardEnabled(bool isPlayer) { return Side(isPlayer).ghostGuardEnabled; }
  static float GetExtraProbEnemyDropCoin(bool isPlayer) { return Side(isPlayer).extraProbEnemyDropCoin; }
  static float GetExtraProbEnemyDropCard(bool isPlayer) { return Side(isPlayer).extraProbEnemyDropCard; }
  static int GetExtraUnitsToInstantiate(bool isPlayer) { return Side(isPlayer).extraUnitsToInstantiate; }
  static bool GetSilenceEnabled(bool isPlayer) { return Side(isPlayer).silenceEnabled; }
  static float GetExtraReflexPercentage(bool isPlayer) { return Side(isPlayer).extraReflexPercentage; }
  static float GetExtraReduceEnemyDefense(bool isPlayer) { return Side(isPlayer).extraReduceEnemyDefense; }
  static float GetExtraReduceEnemyDamage(bool isPlayer) { return Side(isPlayer).extraReduceEnemyDamage; }
  static float GetExtraReduceEnemySpeed(bool isPlayer) { return Side(isPlayer).extraReduceEnemySpeed; }
  static float GetExtraRegenerationSpeed(bool isPlayer) { return Side(isPlayer).extraRegenerationSpeed; }
  static int GetFireCatapultDamage(bool isPlayer) { return Side(isPlayer).fireCatapultDamage; }

  // --- absolute setters: the card's amount or duration; a null card stores 0 ---
  static void SetBurningSpiritDamage(int slotIndex, const Card* card, bool isPlayer);
  static void SetBurningSpiritDuration(int slotIndex, const Card* card, bool isPlayer);
  static void SetToxicAtmosphereDamage(int slotIndex, const Card* card, bool isPlayer);
  static void SetToxicAtmosphereDuration(int slotIndex, const Card* card, bool isPlayer);
  static void SetFrozenSpiritDamage(int slotIndex, const Card* card, bool isPlayer);
  static void SetFrozenSpiritDuration(int slotIndex, const Card* card, bool isPlayer);
  static void SetFireCatapultDamage(int slotIndex, const Card* card, bool isPlayer);

  // --- flags ---
  static void SetGhostGuardEnabled(bool isPlayer, bool enable) { Side(isPlayer).ghostGuardEnabled = enable; }
  static void SetSilenceEnabled(bool isPlayer, bool enable) { Side(isPlayer).silenceEnabled = enable; }

  // --- running sums: the card's amount added (enable) or taken away ---
  static void SetExtraSpeed(int slotIndex, const Card* card, bool isPlayer, bool enable);
  static void SetExtraCritProb(int slotIndex, const Card* card, bool isPlayer, bool enable);
  static void SetExtraDefense(int slotIndex, const Card* card, bool isPlayer, bool enable);
  static void SetExtraFireAttack(int slotIndex, const Card* card, bool isPlayer, bool enable);
  static void SetExtraFireDefense(int slotIndex, const Card* card, bool isPlayer, bool enable);
  static void SetExtraPoisonAttack(int slotIndex, const Card* card, bool isPlayer, bool enable);
  static void SetExtraPoisonDefense(int slotIndex, const Card* card, bool isPlayer, bool enable);
  static void SetExtraHealthBySecond(int slotIndex, const Card* card, bool isPlayer, bool enable);
  static void SetExtraManaSpeed(int slotIndex, const Card* card, bool isPlayer, bool enable);
  static void SetExtraProbEnemyDropCoin(int slotIndex, const Card* card, bool isPlayer, bool enable);
  static void SetExtraProbEnemyDropCard(int slotIndex, const Card* card, bool isPlayer, bool enable);
  static void SetExtraUnitsToInstantiate(int slotIndex, const Card* card, bool isPlayer, bool enable);
  static void SetExtraReflexPercentage(int slotIndex, const Card* card, bool isPlayer, bool enable);
  static void SetExtraReduceEnemyDefense(int slotIndex, const Card* card, bool isPlayer, bool enable);
  static void SetExtraReduceEnemyDamage(int slotIndex, const Card* card, bool isPlayer, bool enable);
  static void SetExtraReduceEnemySpeed(int slotIndex, const Card* card, bool isPlayer, bool enable);
  static void SetExtraRegenerationSpeed(int slotIndex, const Card* card, bool isPlayer, bool enable);
};
