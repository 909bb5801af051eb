/*
 * Computes fortress attributes as an authored base plus a fixed step per saved level, and sells
 * the upgrades that raise those levels. Reads and upgrades reach the saved level through the same
 * field lookup, so both agree on which level belongs to an attribute. The three public upgrade
 * methods differ only in the attribute they pass on.
 */
#include "Scriptables/Fortress.h"

#include "Domain/Equipment.h"
#include "Domain/FortressAttributes.h"
#include "Scriptables/CatalogState.h"
#include "Utils/EventListenersChallenges.h"

namespace {

// Returns a pointer into the record so that a caller can read the level or raise it in place; null
// for a value outside the enum.
int* LevelField(FortressAttributes& a, FortressAttrTypes attr) {
  switch (attr) {
    case FortressAttrTypes::HEALTH: return &a.currentHealthLevel;
    case FortressAttrTypes::DEFENSE: return &a.currentDefenseLevel;
    case FortressAttrTypes::MANA: return &a.currentManaLevel;
  }
  return nullptr;
}

}  // namespace

int Fortress::GetActualLevel(FortressAttrTypes attr) const {
  FortressAttributes* a = catalog_state::FortressRecord(id);
  const int* level = a ? LevelField(*a, attr) : nullptr;
  return level ? *level : 0;
}

int Fortress::GetBaseValue(FortressAttrTypes attr) const {
  switch (attr) {
    case FortressAttrTypes::HEALTH: return baseHealth;
    case FortressAttrTypes::DEFENSE: return baseDefense;
    case FortressAttrTypes::MANA: return baseMana;
  }
  return 0;
}

int Fortress::GetActualPrice(FortressAttrTypes /*attr*/) const { return basePrice; }

int Fortress::Step(FortressAttrTypes attr) {
  switch (attr) {
    case FortressAttrTypes::HEALTH: return 20;
    case FortressAttrTypes::DEFENSE: return 1;
    case FortressAttrTypes::MANA: return 15;
  }
  return 0;
}

int Fortress::GetActualPropertyValue(FortressAttrTypes attr) const {
  // For example, a base health of 100 at level 4 gives 100 + 20 x 4 = 180.
  return GetBaseValue(attr) + Step(attr) * GetActualLevel(attr);
}

int Fortress::GetActualPropertyEnemyValue(FortressAttrTypes attr, int level) const {
  return GetBaseValue(attr) + Step(attr) * level;
}

bool Fortress::IsFull() const {
  for (FortressAttrTypes attr : {FortressAttrTypes::HEALTH, FortressAttrTypes::DEFENSE, FortressAttrTypes::MANA}) {
    if (GetActualLevel(attr) != MAX_LEVEL) return false;
  }
  return true;
}

bool Fortress::Upgrade(Equipment& equipment, FortressAttrTypes attr) const {
  FortressAttributes* a = catalog_state::FortressRecord(id);
  int* level = a ? LevelField(*a, attr) : nullptr;
  // Every refusal comes before the first change, so a failed upgrade costs nothing. Coins equal to
  // the price are enough, and the last permitted step is from 5 to 6.
  if (!level || equipment.coins < basePrice || *level > MAX_LEVEL - 1) return false;
  equipment.coins -= basePrice;
  ++*level;
  EventListenersChallenges::EL_UpgradeFortress(1);
  catalog_state::Save();
  return true;
}

bool Fortress::UpgradeHealth(Equipment& equipment) const { return Upgrade(equipment, FortressAttrTypes::HEALTH); }
bool Fortress::UpgradeDefense(Equipment& equipment) const { return Upgrade(equipment, FortressAttrTypes::DEFENSE); }
bool Fortress::UpgradeMana(Equipment& equipment) const { return Upgrade(equipment, FortressAttrTypes::MANA); }
