/*
 * Moves a shot from its launch point to its target and applies its arrival effect once.
 * SetProjectile or SetProjectileShotGun must come before Start, which reads the target and the
 * side to fix both end points in the parent's local space. Update then takes one step per frame
 * from GetNextPos, turns the shot along it and calls Arrived at the end; the skull barrel is
 * carried by its rigidbody instead and ends by height. objetiveReached keeps Update idle after
 * arrival, because an OVERLAP shot stays alive until its coroutine destroys it.
 */
#include "Game/Projectile.h"

#include <cmath>
#include <string_view>

#include "Game/BattleServices.h"
#include "Game/BattleState.h"
#include "Game/DisplayFortress.h"
#include "Game/DisplayUnit.h"
#include "Game/ManageGame.h"

namespace {

// substr cuts its length to what is there, so a name shorter than the prefix simply compares
// unequal.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

float SqrDistance(eng::Vector3 a, eng::Vector3 b) {
  const eng::Vector3 d = a - b;
  return d.x * d.x + d.y * d.y + d.z * d.z;
}

// Null when the chain of parents ends before `levels` steps; SpawnAt then creates its effect with
// a null parent.
eng::GameObject* Ancestor(eng::GameObject* g, int levels) {
  for (int i = 0; i < levels && g; ++i) g = g->parent();
  return g;
}

void SpawnAt(const std::string& key, eng::Vector3 position, eng::GameObject* parent) {
  if (key.empty() || !eng::Templates::Has(key)) return;
  if (eng::GameObject* fx = eng::Instantiate(key, parent)) fx->transform().SetPosition(position);
}

constexpr float kBarrelFloor = -0.8f;  // world height below which the barrel has landed
constexpr float kBarrelLaunchUp = 3.f;  // upward speed of the thrown barrel (world units / s)

}  // namespace

void Projectile::SetProjectile(eng::GameObject* sourceObject, eng::GameObject* targetObject, bool player, int dmg) {
  // Arrived hands this unit to TakeDamage, not the `damage` number, so the source decides what a
  // direct hit carries.
  source = sourceObject ? sourceObject->GetComponent<DisplayUnit>() : nullptr;
  target = targetObject;
  isPlayer = player;
  damage = dmg;
}

void Projectile::SetProjectileShotGun(eng::GameObject* sourceObject, eng::GameObject* targetObject, bool player,
                                      int offsetIndex) {
  // Goes first with damage 0: a pellet's hit also reports only its source unit.
  SetProjectile(sourceObject, targetObject, player, 0);
  isShotgun = true;
  shotgunOffsetIndex = offsetIndex;
}

eng::Collider2D* Projectile::Collider() const { return GetComponent<eng::Collider2D>(); }

void Projectile::Awake() {
  if (!myRT) myRT = GetComponent<eng::RectTransform>();
}

// Without a parent, local and world space are the same, so the point is returned as it is.
eng::Vector3 Projectile::GetMyLocalPositionTarget(eng::Vector3 point) const {
  eng::GameObject* parent = gameObject()->parent();
  return parent ? parent->transform().InverseTransformPoint(point) : point;
}

// Needs a live target; both callers check it first. Pellet 0 aims at (6, 30) from the target's
// point, pellet 2 at the point itself, and an index outside the table adds no offset.
eng::Vector3 Projectile::TargetLocalPoint() const {
  eng::Vector3 p = GetMyLocalPositionTarget(target->transform().position());
  if (isShotgun && shotgunOffsetIndex >= 0 && shotgunOffsetIndex < int(shotgunOffsetPositionsRT.size()))
    p = p + shotgunOffsetPositionsRT[size_t(shotgunOffsetIndex)];
  return p;
}

// The end point depends on the range class, not on how far the target is: LONG gives 150 / 15 = 10
// world units, SHORT 20 / 10 = 2. The target supplies only the direction, and one standing on the
// start gives a zero direction, so the shot ends where it began.
eng::Vector3 Projectile::GetTargetPosEnemiesOnTheWay() const {
  if (!target) return startPos;
  eng::Vector3 d = target->transform().position() - startPos;
  const float len = d.magnitude();
  eng::Vector3 dir = len < 1e-5f ? eng::Vector3{} : d * (1.f / len);
  const float reach = float(int(attackDistance));
  float length;
  switch (attackDistance) {
    case AttackDistanceType::LONG: length = reach / 15.f; break;
    case AttackDistanceType::MIDDLE: length = reach / 12.f; break;
    default: length = reach / 10.f; break;
  }
  return startPos + dir * length;
}

void Projectile::EnsureFieldPixelSpace() {
  eng::GameObject* parent = gameObject()->parent();
  if (!parent) return;
  const eng::Vector3 have = parent->transform().lossyScale();
  const eng::Vector3 want{isPlayer ? kFieldPixel : -kFieldPixel, kFieldPixel, 1};
  auto close = [](float a, float b) { return std::fabs(a - b) <= std::fabs(b) * 1e-3f; };
  if (close(have.x, want.x) && close(have.y, want.y)) return;
  // A flattened parent cannot be scaled back to field pixels; the divisions below would be by
  // zero.
  if (have.x == 0 || have.y == 0) return;
  const char* name = isPlayer ? "ShotSpacePlayer" : "ShotSpaceEnemy";
  // Found by name first, so shots of one side under the same parent share a single space. Under a
  // parent of scale 1 it gets 1/60, with x negative for the enemy.
  eng::GameObject* space = parent->FindChild(name);
  if (!space) {
    space = eng::GameObject::Create(name, parent);
    space->transform().SetLocalPosition({});
    space->transform().SetLocalScale({want.x / have.x, want.y / have.y, 1});
  }
  // Read before the move, since the new parent and scale would shift the shot; it is put back at
  // this world position afterwards.
  const eng::Vector3 at = transform().position();
  gameObject()->SetParent(space, false);
  transform().SetLocalScale({1, 1, 1});
  transform().SetPosition(at);
}

void Projectile::Start() {
  // Must come before startPosRT is read: a change of parent changes every local coordinate used by
  // the flight.
  EnsureFieldPixelSpace();
  startPos = transform().position();
  startPosRT = transform().localPosition();
  currentSpeed = float(int(speed));
  const int arcValue = int(arcHeight);
  // Negative arc values stand for fractions: -2 becomes 0.5 and -4 becomes 0.25, while 2 stays 2
  // and 0 flies straight.
  currentArcHeight = arcValue < 0 ? -1.f / float(arcValue) : float(arcValue);

  BattleState::PlaySfx(originSFX, originSFXVolume);
  SpawnAt(projectileOriginVFX, transform().position(), Ancestor(gameObject(), 3));

  if (StartsWith(gameObject()->name, "SkullBombBarrel")) {
    isSkullBombBarrel = true;
    transform().Rotate(isPlayer ? -45.f : 45.f);
    // Thrown up and forward so that it comes down about where the target stands.
    if (auto* body = GetComponent<eng::Rigidbody2D>(); body && target) {
      const float g = std::fabs(eng::Physics2D::gravity().y * body->gravityScale);
      const eng::Vector3 to = target->transform().position();
      const float drop = std::max(0.f, startPos.y - to.y);
      const float vy = kBarrelLaunchUp;
      // Time until the barrel, thrown up at vy, has fallen `drop` below its start. With g = 10 and
      // drop = 0.8 it is (3 + 5) / 10 = 0.8 s, so a target 4 units ahead needs 5 units / s. A
      // higher target counts as drop 0, and without gravity 1 s is assumed.
      const float t = g > 0 ? (vy + std::sqrt(vy * vy + 2 * g * drop)) / g : 1.f;
      body->velocity = {(to.x - startPos.x) / std::max(t, 0.05f), vy};
    }
    // The barrel uses none of the target points below; Update watches only its height.
    return;
  }

  if (target) {
    if (affectedType == AffectedType::ENEMIES_ON_THE_WAY)
      targetPosRT = GetMyLocalPositionTarget(GetTargetPosEnemiesOnTheWay());
    else
      targetPosRT = TargetLocalPoint();
  }
  prevTargetPosRT = targetPosRT;

  if (!target) {
    // Nothing to fly to: the shot is removed at the end of this frame. A
    // catapult fireball still ends its spell, so the card never hangs.
    objetiveReached = true;
    if (StartsWith(gameObject()->name, "Catapult")) BattleServices::DeactiveFireCatapult(isPlayer);
    eng::Destroy(gameObject());
    return;
  }

  // A shot starting within 1.5 local units of its target has no flight to show and hits at once.
  // Shots that damage on the way are left out, as they must travel to touch anything.
  if (affectedType != AffectedType::ENEMIES_ON_THE_WAY && eng::Vector3::Distance(startPosRT, targetPosRT) < 1.5f)
    Arrived();
}

// One step along the path: x moves at a fixed pace and never passes the target, and y is worked
// out from x.
eng::Vector3 Projectile::GetNextPos() {
  const eng::Vector3 cur = transform().localPosition();
  x0 = startPosRT.x;
  x1 = targetPosRT.x;
  dist = x1 - x0;
  const float maxStep = currentSpeed * frameScale_;
  const float dx = x1 - cur.x;
  nextX = std::fabs(dx) <= maxStep ? x1 : cur.x + (dx > 0 ? maxStep : -maxStep);
  // A target straight above or below the start has no horizontal span: the
  // shot then goes to the target point at once instead of dividing by zero.
  const bool noSpan = std::fabs(dist) < kMinHorizontalSpan;
  float t = noSpan ? 1.f : (nextX - x0) / dist;
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  // Height on the straight line from start to target; the arc is added on top.
  baseY = startPosRT.y + (targetPosRT.y - startPosRT.y) * t;
  if (affectedType == AffectedType::ENEMIES_ON_THE_WAY && startPosRT.y > targetPosRT.y) {
    // A target lower than the start does not pull this shot down: it flies level, and the flag
    // makes Update compare the end at the start's height.
    baseY = startPosRT.y;
    straightEnemiesOnTheWay = true;
  }
  // A parabola that is 0 at both ends and peaks at 20 times currentArcHeight, whatever the
  // distance. From x 0 to 100 with arc 1, the middle gives 50 * 20 * -50 / (100 * -25) = 20.
  arc = noSpan ? 0.f : (nextX - x0) * (currentArcHeight * 20.f) * (nextX - x1) / (dist * (dist * -0.25f));
  return {nextX, baseY + arc, cur.z};
}

void Projectile::Update() {
  if (objetiveReached) return;
  // 1 at 60 frames per second and 2 at 30, so speed 12 covers the same ground per second at either
  // rate.
  frameScale_ = eng::Time::deltaTime() * 60.f;
  if (isSkullBombBarrel) {
    if (transform().position().y < kBarrelFloor) Arrived();
    return;
  }
  prevTargetPosRT = targetPosRT;
  // Follows a moving target; once the target is gone, the last point stays and the shot finishes
  // its flight there.
  if (affectedType != AffectedType::ENEMIES_ON_THE_WAY && target) targetPosRT = TargetLocalPoint();
  nextPos = GetNextPos();
  const eng::Vector3 cur = transform().localPosition();
  const float dx = nextPos.x - cur.x, dy = nextPos.y - cur.y;
  // A zero step has no direction, so the last angle is kept.
  if (dx != 0 || dy != 0) transform().SetLocalEulerZ(std::atan2(dy, dx) * 180.f / 3.14159265358979f);
  transform().SetLocalPosition(nextPos);
  // Local x grows towards the enemy, so being beyond the target's x also counts as arrival, as
  // when the target has stepped back behind the shot.
  const bool reached =
      SqrDistance(nextPos, targetPosRT) < 1e-10f || nextPos.x > targetPosRT.x ||
      (straightEnemiesOnTheWay && SqrDistance(nextPos, {targetPosRT.x, startPosRT.y, targetPosRT.z}) < 1e-10f);
  if (reached) Arrived();
}

void Projectile::Arrived() {
  objetiveReached = true;
  // A VERYSHORT shot shows its hit effect at the launch point instead of where it ended.
  const eng::Vector3 at = attackDistance == AttackDistanceType::VERYSHORT ? startPos : transform().position();
  SpawnAt(projectileHitVFX, at, Ancestor(gameObject(), 3));
  BattleState::PlaySfx(hitSFX, hitSFXVolume);

  switch (affectedType) {
    case AffectedType::TARGET:
      if (target) {
        if (auto* u = target->GetComponentInParent<DisplayUnit>(true))
          u->TakeDamage(source.get());
        else if (auto* f = target->GetComponentInParent<DisplayFortress>(true))
          f->TakeDamage(source.get());
      }
      eng::Destroy(gameObject());
      break;
    case AffectedType::ENEMIES_ON_THE_WAY:
      eng::Destroy(gameObject());
      break;
    case AffectedType::OVERLAP:
      // The body stops and no longer falls, so the damage area stays where the shot landed.
      if (auto* body = GetComponent<eng::Rigidbody2D>()) {
        body->bodyType = eng::RigidbodyType2D::Kinematic;
        body->velocity = {};
      }
      StartCoroutine(OverlapAndDestroy());
      break;
  }
}

eng::Routine Projectile::OverlapAndDestroy() {
  if (auto* c = Collider()) c->SetEnabled(true);
  co_await eng::WaitForSeconds{kOverlapSeconds};
  if (auto* c = Collider()) c->SetEnabled(false);
  // The catapult's spell is ended only after its damage area has closed, and before the object
  // goes.
  if (StartsWith(gameObject()->name, "Catapult")) BattleServices::DeactiveFireCatapult(isPlayer);
  eng::Destroy(gameObject());
}
