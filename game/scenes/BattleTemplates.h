#pragma once
#include <memory>
#include <string>

#include <eng/animation.h>

#include "Game/Projectile.h"

class Unit;
class Units;

// The battle's templates: one per unit (under the unit's `unitPrefabRef`, named
// after the unit so the name rules of the battle hold), the shots of the ranged
// units, the suicide unit's barrel, the catapult's fireball and the two rains.
//
// A unit template, as the battle expects it:
//   <unit.name>            DisplayUnit, a trigger box collider (feet at the origin)
//     "Body"
//       "Animator"         eng::Animator ("Walk", "Hit", "Idle", "Death"), SpriteRenderer,
//                          RedirectorUnitAttack (the attack events); scaled by kUnitDrawScale
//         "SideBanner"     SpriteRenderer: the side's banner (SideLook)
//     "Canvas"             world-space canvas
//       "HealthBar"        filled image
//     "BurningStatus", "FrozenStatus", "PoisonedStatus", "StunnedStatus"   icons, hidden
//     "ArrivalPoint"       where enemy shots aim (mid-body)
//     "ThrowPoint", "ThrowPoint2"   shooters only: parents of shots, scaled to field pixels
// The body's SpriteRenderer (art key unitPrefabRef) is on sorting layer "Units",
// status icons, shots and drops on "Effects". A unit's icoPrefabRef is also
// registered: the army button's picture (a UI image of that art key).
// Shooters (roles ranged, shotgun, siege, sorcerer, kamikaze) also carry a
// switched-off Projectile with their range class and shotgun flag.
namespace BattleTemplates {

// World units per field pixel. Units are built in world units (one unit tall,
// feet at the origin); their throw points are scaled to field pixels, the space
// shots fly in (speeds in local units per 1/60 s).
inline constexpr float kFieldScale = Projectile::kFieldPixel;

// Height of a unit's body in world units (collider and arrival point follow it).
inline constexpr float kUnitHeight = 1.f;
// The drawing of a unit is this many times its body: a common unit stands
// about 2 world units (over 100 px at 1920x1080) while its collider, arrival
// point and throw points keep the body's size. Only the "Animator" child is
// scaled; its feet stay on the ground.
inline constexpr float kUnitDrawScale = 2.2f;
// Height above the feet of the top of a common unit's drawing.
inline constexpr float kDrawnHeight = kUnitHeight * kUnitDrawScale * 0.9f;

// Template keys of the shared shots and drops.
inline constexpr const char* kArrow = "projectiles/Arrow";
inline constexpr const char* kPellet = "projectiles/Pellet";
inline constexpr const char* kSiegeStone = "projectiles/SiegeStone";
inline constexpr const char* kSorcererBolt = "projectiles/SorcererBolt";
inline constexpr const char* kBarrel = "projectiles/SkullBombBarrel";
inline constexpr const char* kCatapultFireball = "projectiles/CatapultFireball";
inline constexpr const char* kArrowRainDrop = "rain/ArrowRain";
inline constexpr const char* kFireStormDrop = "rain/FireStorm";
// Template keys of the canvas pickups and floating texts.
inline constexpr const char* kGameCoin = "pickups/GameCoin";
inline constexpr const char* kGotCoinEffect = "pickups/GotCoinEffect";
inline constexpr const char* kGameText = "pickups/GameText";
inline constexpr const char* kGameCard = "pickups/GameCard";
inline constexpr const char* kGotCardEffect = "pickups/GotCardEffect";

// Art keys of the shots and drops (shots are drawn in field pixels, drops in world units).
inline constexpr const char* kArrowSprite = "projectiles/arrow";
inline constexpr const char* kPelletSprite = "projectiles/pellet";
inline constexpr const char* kStoneSprite = "projectiles/stone";
inline constexpr const char* kBoltSprite = "projectiles/bolt";
inline constexpr const char* kBarrelSprite = "projectiles/barrel";
inline constexpr const char* kFireballSprite = "projectiles/fireball";
inline constexpr const char* kArrowDropSprite = "rain/arrow";
inline constexpr const char* kFireDropSprite = "rain/fireball";
inline constexpr const char* kCoinPickupSprite = "battle/coin_pickup";
inline constexpr const char* kCoinSparkleSprite = "battle/coin_sparkle";
inline constexpr const char* kCardPickupSprite = "battle/card_pickup";
inline constexpr const char* kCardSparkleSprite = "battle/card_sparkle";
// Seconds a floating text shows (its animation's length).
inline constexpr float kGameTextLength = 1.f;

// The animator states every unit shares; the "Hit" event times depend on the role.
std::shared_ptr<const eng::AnimatorController> UnitController(const std::string& role);

// Range class and shot of a role ("ranged", "shotgun", ...); melee roles have none.
bool IsShooterRole(const std::string& role);
Projectile::AttackDistanceType RangeOf(const std::string& role);
std::string ShotOf(const std::string& role);

// Builds a unit's template content on `root` (used by the registered builders
// and by tests that want one unit without the registry).
void BuildUnit(eng::GameObject& root, const Unit& unit);

// Registers the template of one unit under its unitPrefabRef.
void RegisterUnit(const Unit& unit);
// Every unit of the catalog and the two minions.
void RegisterUnits(const Units& units);
// The shots, the barrel, the fireball and the rain drops.
void RegisterProjectiles();
// The coin pickup (a GameCoin image of kCoinPickupSprite on the battle
// canvas) and the card pickup (a GameCard image of kCardPickupSprite), their
// pick-up effects and the floating text ("GameText" object with a
// child "Text": label, GameText and an animator whose state "Float" ends with
// the event "Deactive").
void RegisterPickups();
// All of the above.
void RegisterAll(const Units& units);

}  // namespace BattleTemplates

namespace scenes {
// Registers every battle template from the current content (Content::Current(),
// else the game state's unit catalog). Safe to call again.
void RegisterBattleTemplates();
}  // namespace scenes
