#pragma once
#include <vector>

#include <eng/core.h>

class DisplayFortress;
class DisplayUnit;

// The fighting objects of one battlefield and the queries both battle
// controllers (the campaign's ManageGame and survival's ManageSurvivalGame)
// answer over them. The queries read only the list they are given, so the two
// controllers find the same target in the same field.
namespace BattleField {

// One fighting object on the battlefield. Its unit or fortress part is looked
// up once, when it enters (the target queries walk the field every frame): the
// parts are those the object had then, and an entry reads as null parts once
// they are destroyed. It reads as its object (get, ->, bool).
struct OnField {
  eng::Ref<eng::GameObject> object;
  eng::Ref<DisplayUnit> unit;
  eng::Ref<DisplayFortress> fortress;

  eng::GameObject* get() const { return object.get(); }
  eng::GameObject* operator->() const { return object.get(); }
  explicit operator bool() const { return get() != nullptr; }
};
using Field = std::vector<OnField>;

// The entry of `obj` (its parts looked up now); an empty entry for null.
OnField Enter(eng::GameObject* obj);
// Removes the first entry of `obj`; true when there was one.
bool Remove(Field& field, const eng::GameObject* obj);

// The target of `source` (a unit, a shot, a summoning point):
//  1. candidates are the other side's units and fortresses, ahead of the source
//     (x greater for a player source, smaller for an enemy one);
//  2. unless `maxAttackDistance` is -1, a candidate's squared distance must be
//     below it; then with exactly 10, or a source named "BillySorcerer...",
//     flying units drop out; a source named "SkullBombBarrel..." keeps a
//     fortress under 13, a flying unit under 1.2 and any unit whose x minus the
//     source's is below 0.4;
//  3. the nearest (squared distance, ties in field order) wins: a unit as its
//     projectile arrival point (itself without one), a fortress as itself.
// Null when nothing is left, or for a null source.
eng::GameObject* NearestEnemy(const Field& field, eng::GameObject* source, bool sourceIsPlayer,
                              float maxAttackDistance);

// The units of one side on the field (fortresses never), in field order.
std::vector<eng::GameObject*> Units(const Field& field, bool playerUnits);
// Units(field, playerUnits).size(), without building the list.
int CountUnits(const Field& field, bool playerUnits);

}  // namespace BattleField
