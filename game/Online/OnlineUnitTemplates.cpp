/*
 * Registers a builder for each unit that has an online template key. The builder assembles the
 * battle unit on the given root, then attaches a DisplayUnitOnline holding the unit's catalog
 * entry.
 */
#include "Online/OnlineUnitTemplates.h"

#include <eng/core.h>

#include "Online/DisplayUnitOnline.h"
#include "Scriptables/Units.h"
#include "scenes/BattleTemplates.h"

namespace OnlineUnitTemplates {

void Register(const Unit& unit) {
  if (unit.unitPrefabOnlineRef.empty()) return;
  // The unit is captured by value, so the builder does not depend on the caller's object staying
  // alive.
  eng::Templates::Register(unit.unitPrefabOnlineRef, unit.name, [unit](eng::GameObject& root) {
    BattleTemplates::BuildUnit(root, unit);
    root.AddComponent<DisplayUnitOnline>()->unit = unit;
  });
}

void RegisterAll(const Units& units) {
  for (const Unit& unit : units.units) Register(unit);
  if (units.unitMinionOne) Register(*units.unitMinionOne);
  if (units.unitMinionTwo) Register(*units.unitMinionTwo);
}

Info Describe(const Unit& unit) { return Info{unit.name, unit.id}; }

}  // namespace OnlineUnitTemplates
