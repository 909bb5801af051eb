#pragma once
// The online unit templates: one per catalog unit and minion, registered with
// eng::Templates under the unit's unitPrefabOnlineRef and named after the unit
// (so the minions' templates are named "MinionOne" and "MinionTwo").
//
// An online unit is the single-player unit body (BattleTemplates::BuildUnit)
// with a DisplayUnitOnline carrying its catalog entry on the root. Like every
// template they are kept across engine resets; registering again replaces.
#include <string>

class Unit;
class Units;

namespace OnlineUnitTemplates {

// What the network id derivation reads of a template.
struct Info {
  std::string name;  // the template object's name
  int unitId = 0;    // the catalog id of its DisplayUnitOnline's unit
};

void Register(const Unit& unit);
// Every unit of the catalog and the two minions.
void RegisterAll(const Units& units);
// The name and unit id of the template Register makes for `unit`.
Info Describe(const Unit& unit);

}  // namespace OnlineUnitTemplates
