#pragma once
#include <string>

#include "Domain/AttrTypes.h"

struct Equipment;

// One fortress of the fortress catalog: read-only data authored in
// data/fortresses.json. The player's upgrade levels live in
// EstadoJuego::fortressAttributes[id]; reads give 0/false when there is no
// game state or no saved record for this id.
class Fortress {
 public:
  // Highest level of each attribute.
  static constexpr int MAX_LEVEL = 6;

  int id = 0;
  // The fortress's name; the fortress screen shows the picture object named so.
  std::string fortressName;
  int baseHealth = 0;
  int baseDefense = 0;
  int baseMana = 0;
  int basePrice = 0;
  // Spanish and English display names and descriptions.
  std::string fortressNameES;
  std::string fortressNameEN;
  std::string descriptionES;
  std::string descriptionEN;

  int GetActualLevel(FortressAttrTypes attr) const;
  int GetBaseValue(FortressAttrTypes attr) const;
  // The price of one upgrade: basePrice at every level.
  int GetActualPrice(FortressAttrTypes attr) const;
  // base + k x the saved level (k: health 20, defense 1, mana 15).
  int GetActualPropertyValue(FortressAttrTypes attr) const;
  // base + k x the given level.
  int GetActualPropertyEnemyValue(FortressAttrTypes attr, int level) const;
  static int Step(FortressAttrTypes attr);
  // All three levels at 6.
  bool IsFull() const;
  // Each pays basePrice and raises its level when the coins suffice and the
  // level is at most 5, counts a fortress upgrade and saves; false and nothing
  // changed otherwise.
  bool UpgradeHealth(Equipment& equipment) const;
  bool UpgradeDefense(Equipment& equipment) const;
  bool UpgradeMana(Equipment& equipment) const;

 private:
  bool Upgrade(Equipment& equipment, FortressAttrTypes attr) const;
};
