/*
 * Turns a card's authored base values into its figures in play. The player's figures look the
 * saved record up again at each call, so a changed level shows at once, while the Enemy variants
 * take the level from their caller and read no saved state. Unlocking and upgrading write to that
 * same record and then save.
 */
#include "Scriptables/Card.h"

#include "Domain/CardAttributes.h"
#include "Scriptables/CatalogState.h"
#include "Utils/EventListenersChallenges.h"

int Card::GetCollectedCards() const {
  const CardAttributes* a = catalog_state::CardRecord(id);
  return a ? a->collectedCards : 0;
}

int Card::GetActualLevel() const {
  const CardAttributes* a = catalog_state::CardRecord(id);
  return a ? a->currentLevel : 0;
}

int Card::GetActualDuration() const { return baseDuration + GetActualLevel(); }

float Card::GetActualDurationEnemy(int level) const { return static_cast<float>(baseDuration + level); }

int Card::GetActualAmount() const {
  const int level = GetActualLevel();
  // Later tests overwrite this first pick, so their order matters. With baseAmount 10 at level 3,
  // the catapult gives 10 + 75 = 85, a slow-growth card 16 and an ordinary card 25.
  int amount = id == FIRE_CATAPULT_ID ? baseAmount + 25 * level : baseAmount + 5 * level;
  if (id == EXTRA_UNITS_ID) amount = level < MAX_LEVEL ? 1 : 2;
  if (id == SLOW_GROWTH_ID_A || id == SLOW_GROWTH_ID_B) amount = baseAmount + 2 * level;
  return amount;
}

int Card::GetActualAmountEnemy(int level) const {
  if (id == FIRE_CATAPULT_ID) return baseAmount + 25 * level;
  if (id == EXTRA_UNITS_ID) return level < MAX_LEVEL ? 1 : 2;
  return baseAmount + 5 * level;
}

bool Card::ReadyToUnlockOrUpgrade() const {
  return GetCollectedCards() >= CARDS_PER_LEVEL && GetActualLevel() < MAX_LEVEL;
}

bool Card::IsMaxLevelReached() const { return GetActualLevel() >= MAX_LEVEL; }

void Card::Unlock() const {
  if (CardAttributes* a = catalog_state::CardRecord(id)) {
    a->unlocked = true;
    a->collectedCards -= CARDS_PER_LEVEL;
  }
  catalog_state::Save();
}

bool Card::UpgradeLevel() const {
  CardAttributes* a = catalog_state::CardRecord(id);
  if (!a || a->currentLevel >= MAX_LEVEL) return false;
  ++a->currentLevel;
  a->collectedCards -= CARDS_PER_LEVEL;
  EventListenersChallenges::EL_UpgradeSpell(1);
  catalog_state::Save();
  return true;
}
