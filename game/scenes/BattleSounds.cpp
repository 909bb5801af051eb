/*
 * Turns a unit, shot, rain or card into sound keys by looking it up in small constant tables.
 * KindOf reduces a unit to a kind, the kind selects a row of member counts, and the unit's id
 * selects the member, so unit keys are assembled from parts rather than listed. The setters only
 * write key strings into the objects handed to them; nothing is played here. AllKeys walks the
 * same tables, so a row added to one of them also shows up in its result.
 */
#include "scenes/BattleSounds.h"

#include "Game/DisplayUnit.h"
#include "Game/ManageGameCards.h"
#include "Game/Projectile.h"
#include "Game/RainObject.h"
#include "Game/RainSpawner.h"
#include "Scriptables/Unit.h"
#include "scenes/BattleTemplates.h"

namespace BattleSounds {

namespace {

// How many members each family of a unit kind has.
struct UnitFamily {
  // Also the first part of the key's name: "melee" gives units/melee_attack_1.
  const char* kind;
  // Members are numbered from 1 up to the count. A count of 0 means the kind has no such sound,
  // and Pick then returns an empty key.
  int attacks, blows, deaths;
  bool entrance;  // a sound when it appears
};

// The melee row must stay first, because FamilyOf falls back to it. Raising a count makes Pick and
// AllKeys name a new member, which then needs its own description in the audio data.
constexpr UnitFamily kFamilies[] = {
    {"melee", 3, 3, 2, false}, {"heavy", 3, 3, 2, false},    {"ranged", 3, 0, 2, false}, {"magic", 2, 0, 2, false},
    {"siege", 2, 0, 2, false}, {"kamikaze", 1, 0, 1, false}, {"flyer", 3, 3, 2, true},
};

// An unknown kind gets the melee row. The reference points into the constant table, so it stays
// valid for the whole run.
const UnitFamily& FamilyOf(const std::string& kind) {
  for (const UnitFamily& f : kFamilies)
    if (kind == f.kind) return f;
  return kFamilies[0];
}

std::string Member(const std::string& kind, const char* what, int index) {
  return "units/" + kind + "_" + what + "_" + std::to_string(index);
}

// A member of a family of `count`, picked by the catalog id.
std::string Pick(const std::string& kind, const char* what, int count, int id) {
  // Keeps the modulo below from dividing by zero, as with the blows of a ranged unit.
  if (count <= 0) return {};
  // Ids wrap around the family: with 3 attacks, id 7 gives 1 + 7 % 3 = 2 and id 6 gives 1. The
  // sign is dropped first, since a negative remainder would lead to member 0 or lower.
  return Member(kind, what, 1 + (id < 0 ? -id : id) % count);
}

// Shots by their art key.
struct ShotSounds {
  const char* sprite;
  const char* launch;  // empty: the unit's attack says it
  const char* arrival;
};

const ShotSounds kShots[] = {
    {BattleTemplates::kArrowSprite, "shots/arrow_fly", "shots/arrow_hit"},
    {BattleTemplates::kPelletSprite, "shots/pellet_fly", "shots/pellet_hit"},
    {BattleTemplates::kStoneSprite, "shots/stone_fly", "shots/stone_hit"},
    {BattleTemplates::kBoltSprite, "shots/bolt_fly", "shots/bolt_hit"},
    {BattleTemplates::kBarrelSprite, "", "shots/barrel_blast"},
    {BattleTemplates::kFireballSprite, "spells/fire_catapult", "spells/fire_catapult_blast"},
};

// Rains by their drop: its template key and its art key.
struct RainSounds {
  // Matched against the spawner's rainPrefab, while sprite is matched against the drop's art, so
  // one row serves both rain setters.
  const char* drop;
  const char* sprite;
  const char* falling;  // the spawner's
  const char* landing;  // the drop's
};

const RainSounds kRains[] = {
    {BattleTemplates::kArrowRainDrop, BattleTemplates::kArrowDropSprite, "rain/arrow_fall", "rain/arrow_land"},
    {BattleTemplates::kFireStormDrop, BattleTemplates::kFireDropSprite, "rain/fire_fall", "rain/fire_land"},
};

using Cards = ManageGameCards;
struct CardSound {
  // A pointer to a string member of the card manager, which lets one loop fill fields of different
  // names.
  std::string Cards::*field;
  const char* key;
};

const CardSound kCardSounds[] = {
    {&Cards::silenceSFX, "spells/silence"},
    {&Cards::breathLifeSFX, "spells/breath_of_life"},
    {&Cards::brokenArmorSFX, "spells/broken_armor"},
    {&Cards::burningSpiritSFX, "spells/burning_spirit"},
    {&Cards::burningSpiritVoiceSFX, "spells/burning_spirit_voice"},
    {&Cards::toxicAtmosphereVoiceSFX, "spells/toxic_atmosphere_voice"},
    {&Cards::toxicAtmosphereSFX, "spells/toxic_atmosphere"},
    {&Cards::frozenSpiritSFX, "spells/frozen_spirit"},
    {&Cards::frozenSpiritVoiceSFX, "spells/frozen_spirit_voice"},
    {&Cards::wingedBootsSFX, "spells/winged_boots"},
    {&Cards::demonRageSFX, "spells/demon_rage"},
    {&Cards::drunkBlacksmithSFX, "spells/drunk_blacksmith"},
    {&Cards::flamingBladeSFX, "spells/flaming_blade"},
    {&Cards::snakeBladeVoiceSFX, "spells/snake_blade"},
    {&Cards::ghostGuardSFX, "spells/ghost_guard"},
    {&Cards::ghostGuardVoiceSFX, "spells/ghost_guard_voice"},
    {&Cards::ironDefenseSFX, "spells/iron_defense"},
    {&Cards::fireDefenseSFX, "spells/fire_defense"},
    {&Cards::poisonDefenseSFX, "spells/poison_defense"},
    {&Cards::swampGroundSFX, "spells/swamp_ground"},
    {&Cards::soulMateSFX, "spells/soul_mate"},
    {&Cards::mirrorShieldSFX, "spells/mirror_shield"},
    {&Cards::arrowRainSFX, "spells/arrow_rain"},
    {&Cards::fireStormSFX, "spells/fire_storm"},
    {&Cards::coinsOfCharonSFX, "spells/coins_of_charon"},
    {&Cards::luckyCloverSFX, "spells/lucky_clover"},
    {&Cards::sourceOfManaSFX, "spells/source_of_mana"},
    {&Cards::timeControlSFX, "spells/time_control"},
};

}  // namespace

std::string KindOf(const Unit& unit) {
  // Tested first, so flight outweighs the role: a flying ranged unit is a flyer.
  if (unit.flyingUnit) return "flyer";
  if (unit.role == "siege") return "siege";
  if (unit.role == "sorcerer") return "magic";
  if (unit.role == "kamikaze") return "kamikaze";
  if (unit.role == "ranged" || unit.role == "shotgun") return "ranged";
  // The unit type matters for melee only; an Epic sorcerer has already returned as magic.
  if (unit.role == "melee" && unit.unitType == Unit::UnitType::Epic) return "heavy";
  return "melee";
}

void SetUnitSounds(DisplayUnit& du, const Unit& unit) {
  const std::string kind = KindOf(unit);
  const UnitFamily& f = FamilyOf(kind);
  du.attackSfx = Pick(kind, "attack", f.attacks, unit.id);
  du.hitSfx = Pick(kind, "blow", f.blows, unit.id);
  du.deadSFX = Pick(kind, "death", f.deaths, unit.id);
  // Kinds without an entrance leave initialSfx as it was, unlike the three fields above, which are
  // overwritten even with an empty key.
  if (f.entrance) du.initialSfx = Member(kind, "enter", 1);
}

void SetShotSounds(Projectile& p, const std::string& shotSprite) {
  for (const ShotSounds& s : kShots)
    if (shotSprite == s.sprite) {
      // A sprite that matches no row reaches neither assignment, so both fields keep their earlier
      // values.
      p.originSFX = s.launch;
      p.hitSFX = s.arrival;
    }
}

void SetRainDropSound(RainObject& r, const std::string& dropSprite) {
  for (const RainSounds& s : kRains)
    if (dropSprite == s.sprite) r.hitSfx = s.landing;
}

void SetRainSpawnerSound(RainSpawner& spawner) {
  // rainPrefab has to be set before this call, as it selects the row.
  for (const RainSounds& s : kRains)
    if (spawner.rainPrefab == s.drop) spawner.projectileSound = s.falling;
}

void SetCardSounds(ManageGameCards& cards) {
  // The dot binds tighter than the member pointer operator, so this reads as cards.*(c.field).
  for (const CardSound& c : kCardSounds) cards.*c.field = c.key;
}

std::vector<std::string> AllKeys() {
  std::vector<std::string> keys;
  for (const UnitFamily& f : kFamilies) {
    // Runs from 1 to the count inclusive, the same range Pick can return; melee yields 3 + 3 + 2 =
    // 8 keys over the three loops.
    for (int i = 1; i <= f.attacks; ++i) keys.push_back(Member(f.kind, "attack", i));
    for (int i = 1; i <= f.blows; ++i) keys.push_back(Member(f.kind, "blow", i));
    for (int i = 1; i <= f.deaths; ++i) keys.push_back(Member(f.kind, "death", i));
    if (f.entrance) keys.push_back(Member(f.kind, "enter", 1));
  }
  // The barrel's empty launch entry names no sound, so the check on the first character drops it.
  for (const ShotSounds& s : kShots)
    for (const char* k : {s.launch, s.arrival})
      if (*k) keys.push_back(k);
  for (const RainSounds& s : kRains) {
    keys.push_back(s.falling);
    keys.push_back(s.landing);
  }
  for (const CardSound& c : kCardSounds) keys.push_back(c.key);
  return keys;
}

}  // namespace BattleSounds
