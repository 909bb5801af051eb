/*
 * Finds targets and counts units in a list of fighting objects. Enter looks up an object's parts
 * once, and the queries then read them through the entry, skipping entries whose object is gone.
 * Distances stay squared throughout, so a range limit passed in is a squared one too.
 */
#include "Game/BattleField.h"

#include <algorithm>
#include <string_view>

#include "Game/DisplayFortress.h"
#include "Game/DisplayUnit.h"

namespace BattleField {

namespace {

// A text shorter than the prefix simply compares unequal, as substr stops at the end.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

float SquaredDistance(eng::Vector3 a, eng::Vector3 b) {
  const eng::Vector3 d = a - b;
  return d.x * d.x + d.y * d.y + d.z * d.z;
}

}  // namespace

OnField Enter(eng::GameObject* obj) {
  if (!obj) return {};
  return {obj, obj->GetComponent<DisplayUnit>(), obj->GetComponent<DisplayFortress>()};
}

// Erasing keeps the order of the rest, which NearestEnemy relies on to settle ties.
bool Remove(Field& field, const eng::GameObject* obj) {
  const auto it = std::find_if(field.begin(), field.end(), [obj](const OnField& e) { return e.get() == obj; });
  if (it == field.end()) return false;
  field.erase(it);
  return true;
}

eng::GameObject* NearestEnemy(const Field& field, eng::GameObject* source, bool sourceIsPlayer,
                              float maxAttackDistance) {
  if (!source) return nullptr;
  const eng::Vector3 from = source->transform().position();
  struct Candidate {
    eng::GameObject* obj;
    const DisplayUnit* unit;
    float d2;
  };
  // The nearest kept one: the first of the closest, as a search of the kept list would find it.
  bool found = false;
  Candidate best{};
  const bool sorcerer = StartsWith(source->name, "BillySorcerer");
  const bool bombBarrel = StartsWith(source->name, "SkullBombBarrel");
  for (const OnField& entry : field) {
    eng::GameObject* obj = entry.get();
    if (!obj || obj == source) continue;
    const DisplayUnit* unit = entry.unit.get();
    const DisplayFortress* fortress = unit ? nullptr : entry.fortress.get();
    // A unit part decides the side when there is one, else the fortress part; an object with
    // neither is skipped.
    if (unit ? unit->playerUnit == sourceIsPlayer : (!fortress || fortress->playerFortress == sourceIsPlayer)) continue;
    const eng::Vector3 at = obj->transform().position();
    // An object at exactly the source's x is not ahead and drops out.
    if (sourceIsPlayer ? !(at.x > from.x) : !(at.x < from.x)) continue;
    const float d2 = SquaredDistance(at, from);
    // With -1 the name rules below are skipped along with the range.
    if (maxAttackDistance != -1) {
      // A limit of 10 reaches about 3.16 units.
      if (!(d2 < maxAttackDistance)) continue;
      if (maxAttackDistance == 10 || sorcerer) {
        if (unit && unit->unit.flyingUnit) continue;
      } else if (bombBarrel) {
        if (fortress && !(d2 < 13)) continue;
        // For a player source at x = 1, a ground unit at x = 1.3 stays (0.3 ahead), while one at x
        // = 1.5 drops out; a flying unit there stays if its squared distance is below 1.2.
        if (unit && !((unit->unit.flyingUnit && d2 < 1.2f) || (at.x - from.x < 0.4f))) continue;
      }
    }
    // The strict comparison keeps the earlier entry on a tie.
    if (!found || d2 < best.d2) best = {obj, unit, d2};
    found = true;
  }
  if (!found) return nullptr;
  // The distance was measured to the unit itself; its arrival point just replaces it in the
  // result.
  if (best.unit) {
    if (eng::GameObject* point = best.unit->projectileArrivalPoint.get()) return point;
  }
  return best.obj;
}

// Keep these tests equal to those in Units, whose size this must match.
int CountUnits(const Field& field, bool playerUnits) {
  int n = 0;
  for (const OnField& entry : field) {
    if (!entry.get()) continue;
    if (const DisplayUnit* u = entry.unit.get(); u && u->playerUnit == playerUnits) ++n;
  }
  return n;
}

std::vector<eng::GameObject*> Units(const Field& field, bool playerUnits) {
  std::vector<eng::GameObject*> out;
  for (const OnField& entry : field) {
    eng::GameObject* obj = entry.get();
    if (!obj) continue;
    if (const DisplayUnit* u = entry.unit.get(); u && u->playerUnit == playerUnits) out.push_back(obj);
  }
  return out;
}

}  // namespace BattleField
