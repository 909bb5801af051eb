#pragma once
#include <optional>
#include <string>

#include "Domain/AttrTypes.h"
#include "Domain/Relic.h"

struct Equipment;

// One warrior of the unit catalog: read-only data authored in data/units.json.
// The player's progress with it lives in EstadoJuego::unitAttributes[id]; the
// operations below join the two. Reads of progress give 0/false when there is
// no game state or no saved record for this id.
class Unit {
 public:
  enum class UnitType { Infantry = 1, Ranged = 2, Epic = 3 };

  // Highest upgrade level of each attribute.
  static constexpr int MAX_LEVEL = 6;

  // The asset name: the battle template is named after it ("BillySorcerer",
  // "SkullBombBarrel", "Onager") and some battle rules test it.
  std::string name;
  int id = 0;
  UnitType unitType = UnitType::Infantry;
  int minWorldToReward = 0;
  int necessaryCards = 10;
  bool flyingUnit = false;
  int baseHealth = 0;
  int baseAttack = 0;
  int multipleAttack = 0;
  int baseDefense = 0;
  int baseSpeed = 0;
  int manaCost = 0;
  float critProb = 0;
  int basePrice = 0;
  float reloadTime = 0;
  float poisonDefense = 0;
  float fireDefense = 0;
  float frozenDefense = 0;
  float fireDamage = 0;
  float poisonDamage = 0;
  float frozenDamage = 0;
  float stuntProb = 0;
  float stuntDefense = 0;
  int damageReflectPercentage = 0;
  // Asset keys of the frozen-look picture, the battle template, the networked
  // template, the army-button icon and the prize card.
  std::string frozenImageRef;
  std::string unitPrefabRef;
  std::string unitPrefabOnlineRef;
  std::string icoPrefabRef;
  std::string prizePrefab;
  // Spanish and English description.
  std::string unitDescription;
  std::string unitDescriptionEN;
  // Spanish and English display name.
  std::string unitName;
  std::string unitNameEN;
  // How the battle template behaves: "melee", "ranged", "shotgun", "kamikaze",
  // "sorcerer", "siege" or "minion" (the template builders read it).
  std::string role;

  // --- saved progress (UnitAttributes at index id) ---
  int GetCollectedCards() const;
  bool IsUnlocked() const;
  int GetActualLevel(UnitAttrTypes attr) const;
  int GetActualTrainingLevel(UnitAttrTypes attr) const;
  int GetBaseValue(UnitAttrTypes attr) const;
  // The price of one upgrade: basePrice at every level.
  int GetActualPrice(UnitAttrTypes attr) const;
  bool ReadyToUnlock() const;

  // --- values ---
  // The player's value: base + k x (upgrade level + training level).
  int GetActualPropertyValue(UnitAttrTypes attr) const;
  // An enemy's value at a level set by the level design: base + k x level.
  int GetActualPropertyEnemyValue(UnitAttrTypes attr, int actualLevel) const;
  // value plus the amount of each given relic of the given type.
  float GetActualPropertyRelicValue(float value, Relic::RelicType relicType, const Relic* relic1,
                                    const Relic* relic2) const;
  // The player's relic attached to this unit in relic slot `slot`, or none.
  Relic* GetRelic(int slot) const;

  // Growth per level of an attribute (player and enemy columns).
  static int PlayerStep(UnitType type, UnitAttrTypes attr);
  static int EnemyStep(UnitType type, UnitAttrTypes attr);

  // --- changes (each saves) ---
  // Pays basePrice and raises the attribute's upgrade level when the coins
  // suffice and the level is at most 5; false and nothing changed otherwise.
  bool UpgradeAttr(Equipment& equipment, UnitAttrTypes attr) const;
  // Raises the upgrade level of attr by 1.
  void UpgradeAttr(UnitAttrTypes attr) const;
  // Collecting a finished training: raises the training level of attr (when
  // given) and counts one unit upgrade and one training upgrade.
  void UpgradeTrainingAttr(std::optional<UnitAttrTypes> attr) const;
  // Marks the unit owned; the collected cards stay.
  void Unlock() const;
};
