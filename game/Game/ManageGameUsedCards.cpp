/*
 * Works out how strong a spell card is for the side that plays it and stores that in the side's
 * shared record. Constructing the object resets both records and stores the level, so it has to
 * happen before any setter runs. Each setter then goes through CardAmount or CardDuration, which
 * use the player's own card values or look up the enemy's card level by slot. Some setters
 * overwrite their field, while others add to a running sum and later subtract from it.
 */
#include "Game/ManageGameUsedCards.h"

#include "Managers/EstadoJuego.h"
#include "Scriptables/Card.h"
#include "Scriptables/Level.h"
#include "Scriptables/SurvivalLevel.h"

// The fresh records must be assigned before the level pointers, because the assignment would wipe
// them. It also clears the survival pointer, so at most one kind of level is set at a time.
ManageGameUsedCards::ManageGameUsedCards(const Level* currentLevel) {
  cardsPlayer = UsedCardsPropsValues{};
  cardsEnemy = UsedCardsPropsValues{};
  cardsPlayer.currentLevel = currentLevel;
  cardsEnemy.currentLevel = currentLevel;
}

ManageGameUsedCards::ManageGameUsedCards(const SurvivalLevel* currentLevel) {
  cardsPlayer = UsedCardsPropsValues{};
  cardsEnemy = UsedCardsPropsValues{};
  cardsPlayer.currentSurvivalLevel = currentLevel;
  cardsEnemy.currentSurvivalLevel = currentLevel;
  cardsEnemy.ghostGuardEnabled = true;
}

// A slot outside the range yields 0 before any level table is indexed.
int ManageGameUsedCards::GetEnemyCardLevel(int slotIndex) {
  if (slotIndex < 0 || slotIndex >= Level::NUM_SLOTS) return 0;
  if (const SurvivalLevel* s = cardsEnemy.currentSurvivalLevel) return s->enemyCardsLevels[size_t(slotIndex)];
  const Level* level = cardsEnemy.currentLevel;
  if (!level) return 0;
  // Any nonzero lap count selects the second table, so laps 1 and 5 read the same levels. Without
  // an EstadoJuego instance the first table is used.
  const bool lap = EstadoJuego::estadoJuego && EstadoJuego::estadoJuego->levelsProgress.laps != 0;
  return lap ? level->enemyCardsLevels_lap2[size_t(slotIndex)] : level->enemyCardsLevels[size_t(slotIndex)];
}

// The slot matters only for the enemy; for the player it is ignored.
int ManageGameUsedCards::CardAmount(int slotIndex, const Card* card, bool isPlayer) {
  if (!card) return 0;
  return isPlayer ? card->GetActualAmount() : card->GetActualAmountEnemy(GetEnemyCardLevel(slotIndex));
}

float ManageGameUsedCards::CardDuration(int slotIndex, const Card* card, bool isPlayer) {
  if (!card) return 0;
  return isPlayer ? float(card->GetActualDuration()) : card->GetActualDurationEnemy(GetEnemyCardLevel(slotIndex));
}

// Overwrites instead of adding: amounts 10 and then 15 leave 15, and a null card puts the field
// back to 0.
void ManageGameUsedCards::SetBurningSpiritDamage(int slotIndex, const Card* card, bool isPlayer) {
  Side(isPlayer).burningSpiritDamage = CardAmount(slotIndex, card, isPlayer);
}
void ManageGameUsedCards::SetBurningSpiritDuration(int slotIndex, const Card* card, bool isPlayer) {
  Side(isPlayer).burningSpiritDuration = CardDuration(slotIndex, card, isPlayer);
}
void ManageGameUsedCards::SetToxicAtmosphereDamage(int slotIndex, const Card* card, bool isPlayer) {
  Side(isPlayer).toxicAtmosphereDamage = CardAmount(slotIndex, card, isPlayer);
}
void ManageGameUsedCards::SetToxicAtmosphereDuration(int slotIndex, const Card* card, bool isPlayer) {
  Side(isPlayer).toxicAtmosphereDuration = CardDuration(slotIndex, card, isPlayer);
}
void ManageGameUsedCards::SetFrozenSpiritDamage(int slotIndex, const Card* card, bool isPlayer) {
  Side(isPlayer).frozenSpiritDamage = CardAmount(slotIndex, card, isPlayer);
}
void ManageGameUsedCards::SetFrozenSpiritDuration(int slotIndex, const Card* card, bool isPlayer) {
  Side(isPlayer).frozenSpiritDuration = CardDuration(slotIndex, card, isPlayer);
}
void ManageGameUsedCards::SetFireCatapultDamage(int slotIndex, const Card* card, bool isPlayer) {
  Side(isPlayer).fireCatapultDamage = CardAmount(slotIndex, card, isPlayer);
}

namespace {
// Adds or takes away the card's amount on one float modifier.
template <class T>
void Sum(T& field, int slotIndex, const Card* card, bool isPlayer, bool enable) {
  // The amount is looked up afresh on each call, so a disable cancels its enable only if the card
  // still gives the same amount. Adding 5 and later taking away 7 would leave -2.
  const T amount = T(ManageGameUsedCards::CardAmount(slotIndex, card, isPlayer));
  field = enable ? field + amount : field - amount;
}
}  // namespace

// The field's own type picks T in Sum, so the same macro serves int and float modifiers. Each
// Setter name needs a matching static declaration in the class.
#define VELLMORA_RUNNING_SUM(Setter, field)                                                       \
  void ManageGameUsedCards::Setter(int slotIndex, const Card* card, bool isPlayer, bool enable) { \
    Sum(Side(isPlayer).field, slotIndex, card, isPlayer, enable);                                 \
  }

VELLMORA_RUNNING_SUM(SetExtraSpeed, extraSpeed)
VELLMORA_RUNNING_SUM(SetExtraCritProb, extraCritProb)
VELLMORA_RUNNING_SUM(SetExtraDefense, extraDefense)
VELLMORA_RUNNING_SUM(SetExtraFireAttack, extraFireAttack)
VELLMORA_RUNNING_SUM(SetExtraFireDefense, extraFireDefense)
VELLMORA_RUNNING_SUM(SetExtraPoisonAttack, extraPoisonAttack)
VELLMORA_RUNNING_SUM(SetExtraPoisonDefense, extraPoisonDefense)
VELLMORA_RUNNING_SUM(SetExtraHealthBySecond, extraHealthBySecond)
VELLMORA_RUNNING_SUM(SetExtraManaSpeed, extraManaSpeed)
VELLMORA_RUNNING_SUM(SetExtraProbEnemyDropCoin, extraProbEnemyDropCoin)
VELLMORA_RUNNING_SUM(SetExtraProbEnemyDropCard, extraProbEnemyDropCard)
VELLMORA_RUNNING_SUM(SetExtraUnitsToInstantiate, extraUnitsToInstantiate)
VELLMORA_RUNNING_SUM(SetExtraReflexPercentage, extraReflexPercentage)
VELLMORA_RUNNING_SUM(SetExtraReduceEnemyDefense, extraReduceEnemyDefense)
VELLMORA_RUNNING_SUM(SetExtraReduceEnemyDamage, extraReduceEnemyDamage)
VELLMORA_RUNNING_SUM(SetExtraReduceEnemySpeed, extraReduceEnemySpeed)
VELLMORA_RUNNING_SUM(SetExtraRegenerationSpeed, extraRegenerationSpeed)

#undef VELLMORA_RUNNING_SUM
