/*
 * Joins a unit's fixed catalog values with the player's saved progress for it. Reads and changes
 * fetch the saved record by the unit's id, and two helpers turn an attribute into a pointer to its
 * level inside that record, so reading and raising a level share one mapping. Battle values are
 * computed on demand from base, step and levels, so they follow a level change without being
 * stored. The changing operations finish by saving, and a missing record makes reads fall back to
 * zero or false.
 */
#include "Scriptables/Unit.h"

#include "Domain/Equipment.h"
#include "Domain/UnitAttributes.h"
#include "Managers/EstadoJuego.h"
#include "Scriptables/CatalogState.h"
#include "Utils/EventListenersChallenges.h"

namespace {

// Returns the address of the level inside the record, so writing through it changes the player's
// progress directly. Null is left for a value outside the four attributes, and callers must test
// for it.
int* UpgradeLevelField(UnitAttributes& a, UnitAttrTypes attr) {
  switch (attr) {
    case UnitAttrTypes::HEALTH: return &a.currentHealthLevel;
    case UnitAttrTypes::ATTACK: return &a.currentAttackLevel;
    case UnitAttrTypes::DEFENSE: return &a.currentDefenseLevel;
    case UnitAttrTypes::SPEED: return &a.currentSpeedLevel;
  }
  return nullptr;
}

// Training levels are counted apart from upgrade levels: they have no cap here and cost no coins
// in this class.
int* TrainingLevelField(UnitAttributes& a, UnitAttrTypes attr) {
  switch (attr) {
    case UnitAttrTypes::HEALTH: return &a.currentTrainingHealthLevel;
    case UnitAttrTypes::ATTACK: return &a.currentTrainingAttackLevel;
    case UnitAttrTypes::DEFENSE: return &a.currentTrainingDefenseLevel;
    case UnitAttrTypes::SPEED: return &a.currentTrainingSpeedLevel;
  }
  return nullptr;
}

}  // namespace

int Unit::GetCollectedCards() const {
  const UnitAttributes* a = catalog_state::UnitRecord(id);
  return a ? a->collectedCards : 0;
}

bool Unit::IsUnlocked() const {
  const UnitAttributes* a = catalog_state::UnitRecord(id);
  return a && a->unlocked;
}

int Unit::GetActualLevel(UnitAttrTypes attr) const {
  UnitAttributes* a = catalog_state::UnitRecord(id);
  const int* level = a ? UpgradeLevelField(*a, attr) : nullptr;
  return level ? *level : 0;
}

int Unit::GetActualTrainingLevel(UnitAttrTypes attr) const {
  UnitAttributes* a = catalog_state::UnitRecord(id);
  const int* level = a ? TrainingLevelField(*a, attr) : nullptr;
  return level ? *level : 0;
}

int Unit::GetBaseValue(UnitAttrTypes attr) const {
  switch (attr) {
    case UnitAttrTypes::HEALTH: return baseHealth;
    case UnitAttrTypes::ATTACK: return baseAttack;
    case UnitAttrTypes::DEFENSE: return baseDefense;
    case UnitAttrTypes::SPEED: return baseSpeed;
  }
  return 0;
}

int Unit::GetActualPrice(UnitAttrTypes /*attr*/) const { return basePrice; }

// Turns false again once the unit is unlocked, even though its cards are kept.
bool Unit::ReadyToUnlock() const { return !IsUnlocked() && GetCollectedCards() >= necessaryCards; }

int Unit::PlayerStep(UnitType type, UnitAttrTypes attr) {
  const bool epic = type == UnitType::Epic;
  switch (attr) {
    case UnitAttrTypes::HEALTH: return epic ? 100 : 10;
    case UnitAttrTypes::ATTACK: return epic ? 10 : 5;
    case UnitAttrTypes::DEFENSE: return 2;
    case UnitAttrTypes::SPEED: return 1;
  }
  return 0;
}

// Enemy steps are at least as large as the player's: an epic enemy gains 180 health per level
// against 100 for the player.
int Unit::EnemyStep(UnitType type, UnitAttrTypes attr) {
  const bool epic = type == UnitType::Epic;
  switch (attr) {
    case UnitAttrTypes::HEALTH: return epic ? 180 : 15;
    case UnitAttrTypes::ATTACK: return epic ? 18 : 8;
    case UnitAttrTypes::DEFENSE: return 4;
    case UnitAttrTypes::SPEED: return 1;
  }
  return 0;
}

// Both kinds of level weigh the same. An infantry unit with base health 200, upgrade level 3 and
// training level 2 gets 200 + 10 x 5 = 250.
int Unit::GetActualPropertyValue(UnitAttrTypes attr) const {
  return GetBaseValue(attr) + PlayerStep(unitType, attr) * (GetActualLevel(attr) + GetActualTrainingLevel(attr));
}

int Unit::GetActualPropertyEnemyValue(UnitAttrTypes attr, int actualLevel) const {
  return GetBaseValue(attr) + EnemyStep(unitType, attr) * actualLevel;
}

// Matching relics add up: 100 with two relics of the asked type and amount 15 gives 130. Null
// relics and other types add nothing.
float Unit::GetActualPropertyRelicValue(float value, Relic::RelicType relicType, const Relic* relic1,
                                        const Relic* relic2) const {
  for (const Relic* relic : {relic1, relic2}) {
    if (relic && relic->relicType == relicType) value += static_cast<float>(relic->amount);
  }
  return value;
}

// The first match in list order wins. The state keeps ownership of the relic, so the pointer must
// not be deleted or outlive it.
Relic* Unit::GetRelic(int slot) const {
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (!state) return nullptr;
  for (const auto& relic : state->relics) {
    if (relic && relic->unitID == id && relic->slot == slot) return relic.get();
  }
  return nullptr;
}

bool Unit::UpgradeAttr(Equipment& equipment, UnitAttrTypes attr) const {
  UnitAttributes* a = catalog_state::UnitRecord(id);
  int* level = a ? UpgradeLevelField(*a, attr) : nullptr;
  // All refusals come before the coins are touched. Level 5 still passes and becomes 6, the
  // maximum; level 6 is refused.
  if (!level || equipment.coins < basePrice || *level > MAX_LEVEL - 1) return false;
  equipment.coins -= basePrice;
  ++*level;
  EventListenersChallenges::EL_UpgradeUnit(1);
  catalog_state::Save();
  return true;
}

// Unlike the paying overload, this one checks neither coins nor MAX_LEVEL, so the caller decides
// whether the raise is allowed.
void Unit::UpgradeAttr(UnitAttrTypes attr) const {
  UnitAttributes* a = catalog_state::UnitRecord(id);
  if (int* level = a ? UpgradeLevelField(*a, attr) : nullptr) ++*level;
  catalog_state::Save();
}

void Unit::UpgradeTrainingAttr(std::optional<UnitAttrTypes> attr) const {
  if (attr) {
    UnitAttributes* a = catalog_state::UnitRecord(id);
    if (int* level = a ? TrainingLevelField(*a, *attr) : nullptr) ++*level;
  }
  // Both events are counted even when no attribute was given or no record was found.
  EventListenersChallenges::EL_UpgradeUnit(1);
  EventListenersChallenges::EL_UpgradeTraining(1);
  catalog_state::Save();
}

void Unit::Unlock() const {
  if (UnitAttributes* a = catalog_state::UnitRecord(id)) a->unlocked = true;
  catalog_state::Save();
}
