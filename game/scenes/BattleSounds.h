#pragma once
#include <string>
#include <vector>

class DisplayUnit;
class ManageGameCards;
class Projectile;
class RainObject;
class RainSpawner;
class Unit;

// The battle's sounds, chosen from what a thing is rather than written out
// one by one. Every key named here is described in data/audio/battle_units.json
// or data/audio/battle_spells.json.
//
// A unit sounds like its kind, found from its catalog entry:
//   kind       catalog entry
//   "flyer"    a flying unit (any role)
//   "siege"    role "siege"
//   "magic"    role "sorcerer"
//   "kamikaze" role "kamikaze"
//   "ranged"   roles "ranged" and "shotgun"
//   "heavy"    role "melee" of unit type "Epic"
//   "melee"    every other (foot soldiers, the sorcerer's minions)
// Each kind has a small family of attacks, blows and deaths; a unit takes the
// member its catalog id points at, so a crowd of different units does not
// sound as one, and the same unit always sounds the same. Nothing here draws
// from a random stream.
namespace BattleSounds {

std::string KindOf(const Unit& unit);

// The attack, blow, death and (flyers) entrance clips of a unit, by its kind.
void SetUnitSounds(DisplayUnit& du, const Unit& unit);
// The launch and arrival clips of a shot, by its art key (an unknown key is
// left silent).
void SetShotSounds(Projectile& p, const std::string& shotSprite);
// A rain drop's landing, by the drop's art key.
void SetRainDropSound(RainObject& r, const std::string& dropSprite);
// The spawner's falling sound, by the drop template it spawns.
void SetRainSpawnerSound(RainSpawner& s);
// The card sounds of the battle's card manager.
void SetCardSounds(ManageGameCards& cards);

// Every key the functions above can name (tests check each is described).
std::vector<std::string> AllKeys();

}  // namespace BattleSounds
