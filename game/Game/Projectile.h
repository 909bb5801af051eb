#pragma once
#include <array>
#include <string>

#include <eng/core.h>
#include <eng/physics2d.h>
#include <eng/ui.h>

class DisplayUnit;

// A shot: a ranged unit's arrow or pellet, the suicide unit's barrel, the fire
// catapult's fireball. It flies along a parabola in its parent's local space
// (whose x axis points towards the enemy) and on arrival damages its target
// (TARGET), opens a short damage area (OVERLAP) or, flying straight, damages
// what it touches on the way (ENEMIES_ON_THE_WAY). On a unit's own template a
// switched-off Projectile only carries the unit's range class and shotgun flag.
class Projectile final : public eng::Component {
 public:
  enum class AffectedType { TARGET = 0, OVERLAP = 1, ENEMIES_ON_THE_WAY = 2 };
  enum class DamageType { ALL = 0, FIRE = 1 };
  enum class AttackDistanceType { ANY_DISTANCE = -1, VERYSHORT = 10, SUICIDE = 12, SHORT = 20, MIDDLE = 100, LONG = 150 };
  enum class SpeedType { VERY_SLOW = 4, SLOW = 8, NORMAL = 12, FAST = 18, VERY_FAST = 25 };
  enum class ArcType { VERY_VERY_ARC = 4, VERY_ARC = 2, ARC = 1, SLIGHTLY_ARC = -2, VERY_SLIGHTLY_ARC = -4, STRAIGHT = 0 };

  AffectedType affectedType = AffectedType::TARGET;
  DamageType damageType = DamageType::ALL;
  AttackDistanceType attackDistance = AttackDistanceType::MIDDLE;
  SpeedType speed = SpeedType::NORMAL;
  float currentSpeed = 0;
  ArcType arcHeight = ArcType::ARC;
  float currentArcHeight = 0;
  bool reverseX = false;
  std::string projectileHitVFX;     // template key; empty = none
  std::string projectileOriginVFX;  // template key; empty = none
  std::string originSFX, hitSFX;    // clip keys; empty = none
  float originSFXVolume = 0.4f;
  float hitSFXVolume = 0.4f;
  bool isPlayer = false;
  int damage = 0;
  eng::Ref<DisplayUnit> source;
  eng::Ref<eng::GameObject> target;
  eng::Vector3 startPos{}, startPosRT{};
  eng::Vector3 targetPosRT{}, prevTargetPosRT{};
  eng::Ref<eng::RectTransform> myRT;
  float x0 = 0, x1 = 0, dist = 0, nextX = 0, baseY = 0, arc = 0;
  eng::Vector3 nextPos{};
  bool objetiveReached = false;
  bool isShotgun = false;
  bool isSkullBombBarrel = false;
  bool straightEnemiesOnTheWay = false;
  int shotgunOffsetIndex = 0;
  static constexpr std::array<eng::Vector3, 5> shotgunOffsetPositionsRT{
      eng::Vector3{6, 30, 0}, eng::Vector3{12, 15, 0}, eng::Vector3{0, 0, 0}, eng::Vector3{0, -15, 0},
      eng::Vector3{18, -30, 0}};

  // Shots fly in field pixels: this many world units per local unit, with the
  // local x axis pointing towards the enemy (mirrored for the enemy's shots).
  static constexpr float kFieldPixel = 1.f / 60.f;
  // Seconds the collider of an OVERLAP shot stays on at arrival.
  static constexpr float kOverlapSeconds = 0.1f;
  // Horizontal spans shorter than this count as none in the flight formula.
  static constexpr float kMinHorizontalSpan = 1e-4f;

  // Aims the shot; called before it is activated. The projectile keeps the
  // DisplayUnit of `source` (none when it has none, as for the catapult).
  void SetProjectile(eng::GameObject* source, eng::GameObject* target, bool isPlayer, int damage);
  void SetProjectileShotGun(eng::GameObject* source, eng::GameObject* target, bool isPlayer, int shotgunOffsetIndex);

  void Arrived();
  eng::Vector3 GetNextPos();
  eng::Vector3 GetTargetPosEnemiesOnTheWay() const;
  // A world point in the local space of this projectile's parent.
  eng::Vector3 GetMyLocalPositionTarget(eng::Vector3 point) const;
  // The shot's own collider (switched by OVERLAP arrivals), or null.
  eng::Collider2D* Collider() const;

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  eng::Routine OverlapAndDestroy();
  eng::Vector3 TargetLocalPoint() const;
  // A shot created under a parent of another scale or facing (the catapult's
  // summoning point) moves into a field-pixel space under that parent first.
  void EnsureFieldPixelSpace();
  float frameScale_ = 1;  // this frame's time in 1/60 s
};
