/*
 * Runs one unit's life on the field, from its stats through walking, targeting, attacking and
 * statuses to its death. EnableUnit reads the stats and then StartUnit launches the long-running
 * coroutines; contacts and the nearest-enemy search pick a target, CheckAttack starts swings and
 * DoDamage delivers them. Damage of any kind meets in UpdateHealthAndShowText, whose RefreshHealth
 * starts Die at zero. Statuses work in two steps: a roll sets a flag, then
 * CheckElementalDamageAffected starts the matching routine, which clears the flag when it ends.
 */
#include "Game/DisplayUnit.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <eng/render.h>

#include "Game/BattleServices.h"
#include "Game/BattleState.h"
#include "Game/DisplayFortress.h"
#include "Game/ManageGame.h"
#include "Game/ManageGameCardsDrop.h"
#include "Game/ManageGameCoins.h"
#include "Game/ManageGameTexts.h"
#include "Game/ManageGameUsedCards.h"
#include "Game/Projectile.h"
#include "Game/RainObject.h"
#include "Game/SideLook.h"
#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Utils/Utils.h"

using UC = ManageGameUsedCards;

namespace {

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Rounds up, so a fraction of a point counts as a whole one: 7.2 becomes 8.
int Ceil(float v) { return int(std::ceil(v)); }

// The caster flag of a spirit message: a bus notification's boxed bool, or a
// bool handed over directly.
bool CasterFlag(const std::any& arg) {
  // CheckCardsInUse skips this and calls the handlers directly; here a message that carries no
  // bool reads as false, the enemy's cast.
  if (const bool* b = std::any_cast<bool>(&arg)) return *b;
  return Notification::From(arg).DataOr(false);
}

}  // namespace

// ===================================================================== set-up

void DisplayUnit::Awake() {
  // Prepares the handlers only. The bus is joined in StartUnit, when the stats that the spell
  // rolls need have been read.
  RegisterMessage(Msg::UseCard_BurningSpirit, [this](const std::any& a) { UseCard_BurningSpirit(CasterFlag(a)); });
  RegisterMessage(Msg::UseCard_ToxicAtmosphere,
                  [this](const std::any& a) { UseCard_ToxicAtmosphere(CasterFlag(a)); });
  RegisterMessage(Msg::UseCard_FrozenSpirit, [this](const std::any& a) { UseCard_FrozenSpirit(CasterFlag(a)); });
}

void DisplayUnit::OnDestroy() {
  effects_.Release();
  // A unit that was never started has not joined the bus and has nothing to leave.
  if (!observing_) return;
  if (auto* bus = NotificationCenter::DefaultCenter(false)) {
    bus->RemoveObserver(this, Msg::UseCard_BurningSpirit);
    bus->RemoveObserver(this, Msg::UseCard_ToxicAtmosphere);
    bus->RemoveObserver(this, Msg::UseCard_FrozenSpirit);
  }
  observing_ = false;
}

// The stats must come first: StartUnit may at once apply a spell, which uses the defenses. Side,
// level and unit data have to be set before this call.
void DisplayUnit::EnableUnit() {
  GetRuntimeValues();
  if (unit.flyingUnit) StartCoroutine(SetPositionFlyingUnit());
  StartUnit();
}

void DisplayUnit::GetRuntimeValues() {
  if (playerUnit)
    GetPlayerRuntimeValues();
  else
    GetEnemyRuntimeValues();
  // Taken after the side's own calculation, as the full value for the bar, the healing cap and the
  // one-third mark.
  totalHealth = runtimeHealth;
}

// The four basic values come from the unit's own progress; the elemental and stun values are then
// adjusted by the relics in slots 0 and 1.
void DisplayUnit::GetPlayerRuntimeValues() {
  runtimeHealth = float(unit.GetActualPropertyValue(UnitAttrTypes::HEALTH));
  runtimeAttack = unit.GetActualPropertyValue(UnitAttrTypes::ATTACK);
  runtimeDefense = unit.GetActualPropertyValue(UnitAttrTypes::DEFENSE);
  runtimeSpeed = unit.GetActualPropertyValue(UnitAttrTypes::SPEED);
  const Relic* relic1 = unit.GetRelic(0);
  const Relic* relic2 = unit.GetRelic(1);
  auto withRelics = [&](float value, Relic::RelicType type) {
    return unit.GetActualPropertyRelicValue(value, type, relic1, relic2);
  };
  runtimeFireDamage = withRelics(unit.fireDamage, Relic::RelicType::FIRE);
  runtimeFireDefense = withRelics(unit.fireDefense, Relic::RelicType::FIRE_DEFENSE);
  runtimeFrozenDamage = withRelics(unit.frozenDamage, Relic::RelicType::FROZEN);
  runtimeFrozenDefense = withRelics(unit.frozenDefense, Relic::RelicType::FROZEN_DEFENSE);
  runtimePoisonDamage = withRelics(unit.poisonDamage, Relic::RelicType::POISON);
  runtimePoisonDefense = withRelics(unit.poisonDefense, Relic::RelicType::POISON_DEFENSE);
  runtimeStuntProb = withRelics(unit.stuntProb, Relic::RelicType::STUNT);
  runtimeStuntDefense = withRelics(unit.stuntDefense, Relic::RelicType::STUNT_DEFENSE);
}

// Level scales the four basic values. Elemental and stun values are taken from the unit as they
// stand, without relics.
void DisplayUnit::GetEnemyRuntimeValues() {
  runtimeHealth = float(unit.GetActualPropertyEnemyValue(UnitAttrTypes::HEALTH, enemyArmyLevel));
  runtimeAttack = unit.GetActualPropertyEnemyValue(UnitAttrTypes::ATTACK, enemyArmyLevel);
  runtimeDefense = unit.GetActualPropertyEnemyValue(UnitAttrTypes::DEFENSE, enemyArmyLevel);
  runtimeSpeed = unit.GetActualPropertyEnemyValue(UnitAttrTypes::SPEED, enemyArmyLevel);
  runtimeFireDamage = unit.fireDamage;
  runtimeFireDefense = unit.fireDefense;
  runtimeFrozenDamage = unit.frozenDamage;
  runtimeFrozenDefense = unit.frozenDefense;
  runtimePoisonDamage = unit.poisonDamage;
  runtimePoisonDefense = unit.poisonDefense;
  runtimeStuntProb = unit.stuntProb;
  runtimeStuntDefense = unit.stuntDefense;
}

void DisplayUnit::StartUnit() {
  eng::GameObject* self = gameObject();
  // 1. Health bar and status icons.
  for (eng::GameObject* g : self->FindAllWithPrefix("HealthBar"))
    if (g->name == "HealthBar") {
      // The search is by prefix, so it can also return longer names; the bar is the one named
      // exactly so.
      healthBarImage = g->GetComponent<eng::Image>();
      break;
    }
  auto icon = [&](std::string_view prefix) -> eng::GameObject* {
    auto all = self->FindAllWithPrefix(prefix);
    return all.empty() ? nullptr : all.front();
  };
  // The icons are looked up before the spells are checked, because a status started there shows
  // its icon right away. A missing icon stays null and is simply not shown.
  burningStatus = icon("BurningStatus");
  frozenStatus = icon("FrozenStatus");
  poisonedStatus = icon("PoisonedStatus");
  stunnedStatus = icon("StunnedStatus");
  SideLook::Paint(*self, playerUnit);
  // Read after the painting, so that the colour restored later is the one this side really wears.
  if (healthBarImage) healthBarColor = healthBarImage->color;
  if (!myRT) myRT = self->GetComponent<eng::RectTransform>();
  // From here on FixedUpdate and the trigger handler act; before this they return at once.
  started_ = true;

  // 2. Spirits already cast against this side.
  CheckCardsInUse();

  // 3. Spirits cast from now on.
  if (auto* bus = NotificationCenter::DefaultCenter()) {
    // Joined after the check for spells in force, so an earlier cast is picked up there and a
    // later one through the bus.
    bus->AddObserver(this, Msg::UseCard_BurningSpirit);
    bus->AddObserver(this, Msg::UseCard_ToxicAtmosphere);
    bus->AddObserver(this, Msg::UseCard_FrozenSpirit);
    observing_ = true;
  }

  // 4-7.
  SetWalkDirection();
  StartCoroutine(RegenerateHealth());
  // Such a unit has a search that starts its attack directly, so it runs no timed attack loop.
  if (IsKamikaze()) {
    StartCoroutine(CheckNearestEnemyKamikaze());
  } else {
    checkAttackCoroutine = StartCoroutine(CheckAttack());
    // Units without a projectile find their targets by touch instead.
    if (projectile) StartCoroutine(CheckNearestEnemy());
  }
  BattleState::PlaySfx(initialSfx, initialSfxVolume);
}

void DisplayUnit::SetWalkDirection() {
  // A mirrored unit walks left. The scale must be set before the unit is started, since the
  // direction is not read again.
  if (transform().localScale().x < 0) walkDirection = -1;
}

// Spells of the other side are the ones that hurt, hence the reversed flag. A damage above 0 means
// the spell is in force, so units summoned late are hit too.
void DisplayUnit::CheckCardsInUse() {
  const bool caster = !playerUnit;
  if (UC::GetBurningSpiritDamage(caster) > 0) UseCard_BurningSpirit(caster);
  if (UC::GetToxicAtmosphereDamage(caster) > 0) UseCard_ToxicAtmosphere(caster);
  if (UC::GetFrozenSpiritDamage(caster) > 0) UseCard_FrozenSpirit(caster);
}

// Lifts a flying unit into place in two moves. The collider is off meanwhile, so it neither
// touches nor is touched until it arrives.
eng::Routine DisplayUnit::SetPositionFlyingUnit() {
  auto* collider = GetComponent<eng::Collider2D>();
  if (collider) collider->SetEnabled(false);
  constexpr float kSpeed = 150;  // field pixels per second
  // A tween: the local position goes from `from` to `to` at a steady speed,
  // set afresh every frame (walking meanwhile does not push it off course).
  auto moveLocal = [this](eng::Vector3 from, eng::Vector3 to, eng::Vector3 px) -> eng::Routine {
    // The endpoints are passed by value and the lambda lives in the waiting outer routine, so both
    // outlast the suspensions.
    const eng::Vector3 d = to - from;
    // Converts back to field pixels, so that the speed is the same under any parent scale. The
    // first move spans 20 by 39 pixels, about 43.8, and takes about 0.29 seconds; the second,
    // about 120.4, takes 0.8.
    const eng::Vector3 inPixels{px.x != 0 ? d.x / px.x : 0, px.y != 0 ? d.y / px.y : 0, 0};
    const float duration = inPixels.magnitude() / kSpeed;
    float elapsed = 0;
    transform().SetLocalPosition(from);
    while (elapsed < duration) {
      co_await eng::NextFrame{};
      elapsed += eng::Time::deltaTime();
      const float t = duration > 0 ? std::min(1.f, elapsed / duration) : 1.f;
      transform().SetLocalPosition(from + (to - from) * t);
    }
    // Lands exactly on the goal, whatever the length of the last frame.
    transform().SetLocalPosition(to);
  };
  // The moves are given in field pixels; the unit's parent may be in world
  // units or already in field pixels.
  eng::Vector3 px{1, 1, 1};
  if (eng::GameObject* parent = gameObject()->parent()) {
    // Turns one field pixel into the parent's local units. A scale of 0 keeps the factor at 1 and
    // so avoids a division by zero.
    const eng::Vector3 s = parent->transform().lossyScale();
    if (s.x != 0) px.x = Projectile::kFieldPixel / std::fabs(s.x);
    if (s.y != 0) px.y = Projectile::kFieldPixel / std::fabs(s.y);
  }
  const eng::Vector3 p = transform().localPosition();
  // Starts 25 pixels below the summoning spot and ends 14 above it.
  co_await moveLocal({p.x, p.y - 25 * px.y, p.z}, {p.x - 20 * px.x, p.y + 14 * px.y, p.z}, px);
  const eng::Vector3 q = transform().localPosition();
  co_await moveLocal(q, {q.x - 10 * px.x, q.y + 120 * px.y, q.z}, px);
  if (collider) collider->SetEnabled(true);
}

// ========================================================= movement and attack

bool DisplayUnit::IsGameFinished() { return BattleState::IsBattleFinished(); }

// Told by the object's name, so renaming the template would turn the unit into an ordinary
// attacker.
bool DisplayUnit::IsKamikaze() const { return StartsWith(gameObject()->name, "SkullBombBarrel"); }

// The bonus and the slowdown multiply. Speed 20 with 50 percent extra is 30, and a 50 percent
// slowdown then leaves 15, not 20.
float DisplayUnit::ModifiedSpeed() const {
  float s = float(runtimeSpeed) + float(runtimeSpeed) * UC::GetExtraSpeed(playerUnit) / 100.f;
  s = s - s * UC::GetExtraReduceEnemySpeed(!playerUnit) / 100.f;
  return s;
}

// Walks only while nothing holds the unit: a target, the fortress, a status or the battle's end.
void DisplayUnit::FixedUpdate() {
  if (!started_ || isDead || hasNearestEnemy) return;
  if (HasDirectEnemy() || fortressEnemy || isStunned || IsGameFinished() || isFrozen) return;
  // The floor keeps a fully slowed unit creeping forward instead of stopping or walking backwards.
  currentSpeedMove = std::max(ModifiedSpeed(), 0.01f);
  // A swing that has begun plays out before the unit walks on.
  if (anim && anim->IsInState("Hit")) return;
  eng::Vector3 pos = transform().position();
  pos.x += currentSpeedMove * FIXED_SPEED * float(walkDirection);
  transform().SetPosition(pos);
  if (anim && !anim->IsInState("Walk")) anim->Play("Walk");
}

void DisplayUnit::OnTriggerEnter2D(eng::Collider2D* other) {
  if (!other || !started_) return;
  eng::GameObject* go = other->gameObject();
  auto* otherUnit = go->GetComponent<DisplayUnit>();
  // Enemy shots and rain drops hurt melee and ranged units alike. (A unit's own
  // template carries a switched-off Projectile for its range: that is no shot.)
  if (!otherUnit) {
    if (auto* p = go->GetComponent<Projectile>(); p && p->isPlayer != playerUnit) {
      TakeDamageFromProjectile(p);
      return;
    }
    if (auto* r = go->GetComponent<RainObject>(); r && r->isPlayer != playerUnit) {
      TakeDamageFromRainObject(r);
      return;
    }
  }
  // What follows is targeting by touch; ranged units choose theirs in CheckNearestEnemy.
  if (!IsMelee()) return;
  if (otherUnit && otherUnit->playerUnit != playerUnit) {
    // One opponent at a time. The running coroutine counts as well, since its target is not set
    // until its delay is over; later arrivals wait in order of contact.
    if (HasDirectEnemy() || directEnemyCoroutine.IsRunning())
      allNearbyEnemies.emplace_back(go);
    else
      directEnemyCoroutine = StartCoroutine(DirectEnemyCoroutine(other));
    return;
  }
  // A fortress may be noted while a unit is being fought; DoDamage turns to it when no direct
  // enemy is left.
  if (auto* f = go->GetComponent<DisplayFortress>(); f && f->playerFortress != playerUnit)
    StartCoroutine(FortressCoroutine(other));
}

void DisplayUnit::OnTriggerExit2D(eng::Collider2D* other) {
  if (!other || !IsMelee()) return;
  // Compared by identity: the leaving enemy may already read as destroyed.
  if (!directEnemyObject_ || other->gameObject() != directEnemyObject_) return;
  // Both records of the enemy are cleared before the next is chosen. If no one is waiting they
  // stay empty, and the unit is free to walk again.
  directEnemy.reset();
  directEnemyObject_ = nullptr;
  GetNextDirectEnemy();
  if (directEnemy) ResetAttackStatus();
}

// A dead unit may stay around for a few seconds tagged Finish while its shots fly on; it no longer
// counts as an opponent.
bool DisplayUnit::HasDirectEnemy() const { return directEnemy && !directEnemy->CompareTag("Finish"); }

// The plain pointer serves the comparison in OnTriggerExit2D and is not followed, because its
// object may be gone by then.
void DisplayUnit::SetDirectEnemy(eng::GameObject* enemy) {
  directEnemy = enemy;
  directEnemyObject_ = enemy;
}

void DisplayUnit::GetNextDirectEnemy() {
  // Enemies that died while waiting are dropped first, so the front entry is one that can still be
  // fought.
  std::erase_if(allNearbyEnemies, [](const eng::Ref<eng::GameObject>& g) { return !g || g->isBeingDestroyed(); });
  if (allNearbyEnemies.empty()) return;
  SetDirectEnemy(allNearbyEnemies.front().get());
  allNearbyEnemies.erase(allNearbyEnemies.begin());
}

eng::Routine DisplayUnit::DirectEnemyCoroutine(eng::Ref<eng::Collider2D> contact) {
  co_await eng::WaitForSeconds{eng::Random::Range(0.f, 0.15f)};
  // The delay is up to 0.15 seconds, long enough for the enemy to vanish.
  if (contact && !contact->gameObject()->isBeingDestroyed()) {
    SetDirectEnemy(contact->gameObject());
    // The first target ever restarts the attack loop at once, whatever the animation. Later ones
    // do so only from the walk, see ResetAttackStatus.
    if (initialStatus) {
      initialStatus = false;
      RestartAttack();
    } else {
      ResetAttackStatus();
    }
  }
  // Cleared even when the contact is gone, otherwise this handle would go on standing for a
  // finished approach.
  directEnemyCoroutine = eng::Coroutine{};
}

eng::Routine DisplayUnit::FortressCoroutine(eng::Ref<eng::Collider2D> contact) {
  co_await eng::WaitForSeconds{eng::Random::Range(0.f, 0.15f)};
  if (contact) fortressEnemy = contact->gameObject();
  ResetAttackStatus();
}

// The old loop is stopped first, so two never swing side by side. The new one strikes before its
// first wait, which gives an immediate blow.
void DisplayUnit::RestartAttack() {
  if (checkAttackCoroutine.IsRunning()) StopCoroutine(checkAttackCoroutine);
  checkAttackCoroutine = StartCoroutine(CheckAttack());
}

void DisplayUnit::ResetAttackStatus() {
  // Restarting outside the walk could cut into a swing or skip the pause after it.
  if (anim && anim->IsInState("Walk")) RestartAttack();
}

eng::Routine DisplayUnit::CheckAttack() {
  while (true) {
    const bool melee = IsMelee();
    // Melee units need a touching enemy or fortress; nearestEnemy is what the search finds for
    // ranged ones.
    if (!isDead && !IsGameFinished() &&
        ((melee && HasDirectEnemy()) || (melee && !HasDirectEnemy() && fortressEnemy) || nearestEnemy)) {
      // This starts the swing; the damage itself is dealt in DoDamage.
      if (anim) anim->Play("Hit");
      BattleState::PlaySfx(attackSfx, attackSfxVolume);
    }
    // Read anew each round, so a haste or slowing card shows from the next pause on. Speed 2 waits
    // half of FIXED_SPEED_ATTACK; the floor of 1 prevents a division by zero and caps this part of
    // the wait.
    currentSpeedAttack = std::max(ModifiedSpeed(), 1.f);
    co_await eng::WaitForSeconds{FIXED_SPEED_ATTACK / currentSpeedAttack};
    // Up to half a second of chance keeps units summoned together from striking in step.
    co_await eng::WaitForSeconds{eng::Random::Range(0.f, 0.5f)};
  }
}

eng::GameObject* DisplayUnit::QueryNearestEnemy() const {
  if (!projectile) return nullptr;
  // The range is cut to a whole number: 3.7 searches as 3.
  return BattleServices::GetTheNearestEnemy(gameObject(), playerUnit, float(int(projectile->attackDistance)));
}

eng::Routine DisplayUnit::CheckNearestEnemy() {
  while (!IsGameFinished()) {
    previousNearestEnemy = nearestEnemy;
    nearestEnemy = QueryNearestEnemy();
    // FixedUpdate stands still while this is set, so it must follow the search result every time.
    hasNearestEnemy = bool(nearestEnemy);
    // Finding, switching and losing a target all count as a change.
    const bool changed = (!previousNearestEnemy && nearestEnemy) ||
                         (previousNearestEnemy && previousNearestEnemy.get() != nearestEnemy.get());
    if (changed) {
      if (initialStatus) {
        initialStatus = false;
        RestartAttack();
      } else {
        ResetAttackStatus();
      }
    }
    co_await eng::WaitForSeconds{_waitTime_01};
  }
}

// Leaves hasNearestEnemy alone, so finding an enemy does not stop the walk by itself; the Hit
// animation does that in FixedUpdate.
eng::Routine DisplayUnit::CheckNearestEnemyKamikaze() {
  while (!IsGameFinished()) {
    nearestEnemy = QueryNearestEnemy();
    if (nearestEnemy) KamikazeAttack();
    co_await eng::WaitForSeconds{_waitTime_006};
  }
}

void DisplayUnit::KamikazeAttack() {
  if (anim) anim->Play("Hit");
  BattleState::PlaySfx(attackSfx, attackSfxVolume);
}

void DisplayUnit::DoDamage() {
  if (!IsMelee()) {
    // A shotgun fires five projectiles at once, numbered 0 to 4 so that they can be told apart
    // when set up.
    if (projectile->isShotgun)
      for (int i = 0; i < 5; ++i) ThrowProjectile(i);
    else
      ThrowProjectile(0);
    return;
  }
  eng::GameObject* hitObject = nullptr;
  // A unit in contact shields the fortress behind it: the fortress is struck when no direct enemy
  // is left.
  if (!IsGameFinished() && HasDirectEnemy()) {
    hitObject = directEnemy.get();
    if (auto* u = hitObject->GetComponent<DisplayUnit>()) u->TakeDamage(this);
  } else if (!IsGameFinished() && fortressEnemy) {
    hitObject = fortressEnemy.get();
    if (auto* f = hitObject->GetComponent<DisplayFortress>()) f->TakeDamage(this);
  }
  BattleState::PlaySfx(hitSfx, hitSfxVolume);
  // The blow may have destroyed its target, whose position would then be unreadable.
  if (hitObject && !hitObject->IsDestroyed()) {
    eng::GameObject* parent = gameObject()->parent();
    SpawnEffect(hitEffect, hitObject->transform().position() + eng::Vector3{0, 1, 0}, parent ? parent->parent() : nullptr);
  }
}

// The shot is made under the throw point, which WaitProjectilesAndDestroy keeps alive for it. It
// learns its shooter, target and side before it is switched on, so that it never flies without
// them.
void DisplayUnit::ThrowProjectile(int shotgunOffsetIndex) {
  if (projectilePrefab.empty() || !projectileThrowPoint) return;
  eng::GameObject* shot = eng::Instantiate(projectilePrefab, projectileThrowPoint.get());
  if (!shot) return;
  if (auto* p = shot->GetComponent<Projectile>()) {
    if (projectile && projectile->isShotgun)
      p->SetProjectileShotGun(gameObject(), nearestEnemy.get(), playerUnit, shotgunOffsetIndex);
    else
      p->SetProjectile(gameObject(), nearestEnemy.get(), playerUnit, 0);
  }
  shot->SetActive(true);
}

// The second throw point takes whichever template it is given and fires it as a single shot, even
// for shotgun units.
void DisplayUnit::ThrowProjectile2(const std::string& projectileTemplate) {
  if (projectileTemplate.empty() || !projectileThrowPoint2) return;
  eng::GameObject* shot = eng::Instantiate(projectileTemplate, projectileThrowPoint2.get());
  if (!shot) return;
  if (auto* p = shot->GetComponent<Projectile>()) p->SetProjectile(gameObject(), nearestEnemy.get(), playerUnit, 0);
  shot->SetActive(true);
}

// ========================================================= damage and statuses

void DisplayUnit::TakeDamage(DisplayUnit* enemy) {
  if (!enemy) return;  // a full hit always comes from a unit
  // Each call returns the damage really dealt after defense, and the reflex below is a share of
  // these figures.
  const int basic = TakeBasicDamage(enemy->runtimeAttack, enemy->unit.critProb);
  const int fire = TakeFireDamage(enemy->runtimeFireDamage);
  const int frozen = TakeFrozenDamage(enemy->runtimeFrozenDamage);
  const int poison = TakePoisonDamage(enemy->runtimePoisonDamage);
  DoReflexDamage(enemy, basic, fire, frozen, poison);
  CheckStunned(enemy->runtimeStuntProb);
  // Runs after all the rolls, so that one call starts whatever statuses the hit has caused.
  CheckElementalDamageAffected(ELEMENTAL_DAMAGE_REPETITIONS);
}

// Attack is lowered by this side's cards, defense raised by them and then broken by the enemy's.
// Attack 40 less 25 percent is 30; defense 10 plus 20 percent is 12, halved to 6; the hit costs
// 24.
int DisplayUnit::TakeBasicDamage(int runtimeAttackEnemy, float critProbEnemy) {
  int attack = runtimeAttackEnemy;
  const bool critical = Utils::ProbabilityCheck(critProbEnemy + UC::GetExtraCritProb(!playerUnit));
  if (critical) attack = Ceil(float(attack) * CRITICAL_DAMAGE_INCREASE);
  attack = attack - Ceil(UC::GetExtraReduceEnemyDamage(playerUnit) * float(attack) / 100.f);
  int defense = Ceil(UC::GetExtraDefense(playerUnit) * float(runtimeDefense) / 100.f + float(runtimeDefense));
  defense = defense - Ceil(UC::GetExtraReduceEnemyDefense(!playerUnit) * float(defense) / 100.f);
  // Each side is held at 0 or above before subtracting, so neither a negative attack nor a
  // negative defense can distort the result.
  const int dealt = std::max(0, std::max(0, attack) - std::max(0, defense));
  UpdateHealthAndShowText(dealt, critical ? kCriticalColor : kBasicColor);
  return dealt;
}

int DisplayUnit::TakeFireDamage(float fireDamage) {
  // An enemy card can add fire to a hit that has none. Extra 10 and own 15 against defenses of 8
  // and 5 deal 12.
  const float e = UC::GetExtraFireAttack(!playerUnit);
  if (e + fireDamage <= 0) return 0;
  const int dealt = std::max(0, Ceil(e + fireDamage - (runtimeFireDefense + UC::GetExtraFireDefense(playerUnit))));
  UpdateHealthAndShowText(dealt, kFireColor);
  // The chance to burn comes from the damage dealt, so a fully blocked hit cannot set the unit
  // alight.
  CheckBurning(float(dealt), false);
  return dealt;
}

// No cards enter here, unlike fire and poison: without frozen damage in the hit nothing happens.
int DisplayUnit::TakeFrozenDamage(float frozenDamage) {
  if (frozenDamage <= 0) return 0;
  const int dealt = std::max(0, Ceil(frozenDamage - runtimeFrozenDefense));
  UpdateHealthAndShowText(dealt, kFrozenColor);
  CheckFrozen(float(dealt), false);
  return dealt;
}

int DisplayUnit::TakePoisonDamage(float poisonDamage) {
  // Follows the fire rule with the poison cards and defenses.
  const float e = UC::GetExtraPoisonAttack(!playerUnit);
  if (e + poisonDamage <= 0) return 0;
  const int dealt =
      std::max(0, Ceil(e + poisonDamage - (runtimePoisonDefense + UC::GetExtraPoisonDefense(playerUnit))));
  UpdateHealthAndShowText(dealt, poisonColor);
  CheckPoisoning(float(dealt), false);
  return dealt;
}

void DisplayUnit::DoReflexDamage(DisplayUnit* enemy, int finalDamage, int finalFireDamage, int finalFrozenDamage,
                                 int finalPoisonDamage) {
  if (!enemy) return;
  // The unit's own share and the card's add up: 10 and 20 percent reflect 30, so 24 dealt sends
  // back 8 (7.2 rounded up).
  const float p = float(unit.damageReflectPercentage) + UC::GetExtraReflexPercentage(playerUnit);
  if (p <= 0) return;
  enemy->TakeReflexDamage(Ceil(p * float(finalDamage) / 100.f), Ceil(p * float(finalFireDamage) / 100.f),
                          Ceil(p * float(finalFrozenDamage) / 100.f), Ceil(p * float(finalPoisonDamage) / 100.f));
}

// Comes straight off the health, without defense, status rolls or a reflex in return. Two
// reflecting units would otherwise hit each other without end.
void DisplayUnit::TakeReflexDamage(int damage, int fireDamage, int frozenDamage, int poisonDamage) {
  if (damage > 0) UpdateHealthAndShowText(damage, kBasicColor);
  if (fireDamage > 0) UpdateHealthAndShowText(fireDamage, kFireColor);
  if (frozenDamage > 0) UpdateHealthAndShowText(frozenDamage, kFrozenColor);
  if (poisonDamage > 0) UpdateHealthAndShowText(poisonDamage, poisonColor);
}

void DisplayUnit::CheckStunned(float stuntProb) {
  const float chance = stuntProb - runtimeStuntDefense;
  // A probability of 30 against a defense of 10 leaves a 20 percent chance. A stunned unit is not
  // rolled again, so its flag cannot be lost to a failed roll.
  if (!isStunned && chance > 0) isStunned = Utils::ProbabilityCheck(chance);
}

namespace {
// The shared rule of the three damaging statuses: from a hit the chance is the
// dealt damage / 10 and the injury a fifth of it; from a spell the chance is
// 100 - defense / 10 and the injury the spell's damage.
void RollStatus(bool& flag, int& injury, float damage, bool fromSpell, float defense) {
  // A status that is on keeps its injury; a later, stronger hit does not raise it.
  if (flag) return;
  if (!fromSpell) {
    // A hit that deals 40 has a 4 percent chance and would cost 8 at every tick.
    const float chance = damage / DisplayUnit::ELEMENTAL_DAMAGE_PROB_REDUCER;
    if (chance <= 0) return;
    flag = Utils::ProbabilityCheck(chance);
    injury = int(std::trunc(damage * DisplayUnit::ELEMENTAL_DAMAGE_INJURY_REDUCER));
  } else {
    // Damage plays no part in a spell's chance: a defense of 50 leaves 95 percent, and from 1000
    // on the unit is immune.
    const float chance = 100.f - defense / DisplayUnit::ELEMENTAL_DAMAGE_PROB_REDUCER;
    if (chance <= 0) return;
    flag = Utils::ProbabilityCheck(chance);
    injury = int(std::trunc(damage));
  }
}
}  // namespace

void DisplayUnit::CheckBurning(float damage, bool isBurningSpirit) {
  RollStatus(isBurning, burningInjury, damage, isBurningSpirit,
             runtimeFireDefense + UC::GetExtraFireDefense(playerUnit));
}

void DisplayUnit::CheckFrozen(float damage, bool isFrozenSpirit) {
  RollStatus(isFrozen, frozenInjury, damage, isFrozenSpirit, runtimeFrozenDefense);
}

void DisplayUnit::CheckPoisoning(float damage, bool isToxicAtmosphere) {
  RollStatus(isPoisoned, poisonInjury, damage, isToxicAtmosphere,
             runtimePoisonDefense + UC::GetExtraPoisonDefense(playerUnit));
}

// The running check keeps a status from doubling up or being prolonged. The duration therefore
// applies to routines started by this call and not to those already under way.
void DisplayUnit::CheckElementalDamageAffected(int duration) {
  if (isBurning && !burningCoroutine.IsRunning()) burningCoroutine = StartCoroutine(BurningCoroutine(duration));
  if (isFrozen && !frozenCoroutine.IsRunning()) frozenCoroutine = StartCoroutine(FrozenCoroutine(duration));
  if (isPoisoned && !poisonedCoroutine.IsRunning()) poisonedCoroutine = StartCoroutine(PoisonedCoroutine(duration));
  if (isStunned && !stunnedCoroutine.IsRunning()) stunnedCoroutine = StartCoroutine(StunnedCoroutine(duration));
}

// Waits before each injury, so the first one comes a tick after the status began. The injury is
// passed by pointer and read at the tick; a duration of 0 does no damage.
eng::Routine DisplayUnit::StatusTicks(int duration, int* injury, eng::Color color) {
  for (int i = 0; i < duration; ++i) {
    co_await eng::WaitForSeconds{_waitTime_ed};
    UpdateHealthAndShowText(*injury, color);
  }
}

namespace {
void ShowIcon(const eng::Ref<eng::GameObject>& icon, bool on) {
  if (icon) icon->SetActive(on);
}
}  // namespace

eng::Routine DisplayUnit::BurningCoroutine(int duration) {
  ShowIcon(burningStatus, true);
  co_await StatusTicks(duration, &burningInjury, kFireColor);
  ShowIcon(burningStatus, false);
  // Cleared after the last tick, and from then on the unit can catch fire again.
  isBurning = false;
  burningCoroutine = eng::Coroutine{};
}

eng::Routine DisplayUnit::PoisonedCoroutine(int duration) {
  ShowIcon(poisonedStatus, true);
  co_await StatusTicks(duration, &poisonInjury, poisonColor);
  ShowIcon(poisonedStatus, false);
  isPoisoned = false;
  poisonedCoroutine = eng::Coroutine{};
}

// Lets a swing finish before the animator is switched off, so the unit is not stopped in the
// middle of a blow.
eng::Routine DisplayUnit::HaltAnimation() {
  if (anim && anim->IsInState("Walk")) anim->Play("Idle");
  while (anim && anim->IsInState("Hit")) co_await eng::NextFrame{};
  if (anim) anim->SetEnabled(false);
}

eng::Routine DisplayUnit::FrozenCoroutine(int duration) {
  // The animator must be off before the frozen picture is set, or it could put its own frame back.
  co_await HaltAnimation();
  SetFrozenSprite();
  ShowIcon(frozenStatus, true);
  co_await StatusTicks(duration, &frozenInjury, kFrozenColor);
  ShowIcon(frozenStatus, false);
  // Hands the picture back to the animation; walking resumes once the flag below is cleared.
  if (anim) anim->SetEnabled(true);
  isFrozen = false;
  frozenCoroutine = eng::Coroutine{};
}

eng::Routine DisplayUnit::StunnedCoroutine(int duration) {
  co_await HaltAnimation();
  ShowIcon(stunnedStatus, true);
  // A stun does no damage, so the duration is simply waited out in seconds.
  co_await eng::WaitForSeconds{float(duration)};
  ShowIcon(stunnedStatus, false);
  if (anim) anim->SetEnabled(true);
  isStunned = false;
  stunnedCoroutine = eng::Coroutine{};
}

void DisplayUnit::SetFrozenSprite() {
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (!state || !anim) return;
  auto it = state->loadedFrozenSprites.find(unit.frozenImageRef);
  // Without a loaded frozen picture the unit keeps its current frame; the status itself works the
  // same.
  if (it == state->loadedFrozenSprites.end()) return;
  if (auto* sr = anim->gameObject()->GetComponent<eng::SpriteRenderer>()) sr->sprite = it->second;
}

void DisplayUnit::TakeDamageFromProjectile(Projectile* p) {
  if (!p) return;
  if (p->damageType == Projectile::DamageType::ALL) {
    // Uses the shooter's values at the moment of impact. If the shooter is gone, the shot does
    // nothing.
    TakeDamage(p->source.get());
    return;
  }
  float f = float(p->damage);
  // A shot without damage of its own borrows the shooter's fire damage. With no shooter left it is
  // 0, and only an enemy card can still make it burn.
  if (p->damage == 0) f = p->source ? p->source->runtimeFireDamage : 0.f;
  TakeFireDamage(f);
}

// The drop has no unit behind it, so it brings no critical chance of its own and causes no reflex.
// It is destroyed here, which keeps it from hitting a second unit later.
void DisplayUnit::TakeDamageFromRainObject(RainObject* r) {
  if (!r) return;
  BattleState::PlaySfx(r->hitSfx, r->hitSfxVolume);
  SpawnEffect(r->hitParticle, transform().position() + eng::Vector3{0, 1, 0}, nullptr);
  if (r->type == RainObject::RainObjectType::BASIC)
    TakeBasicDamage(r->damage, 0);
  else
    TakeFireDamage(float(r->damage));
  eng::Destroy(r->gameObject());
}

void DisplayUnit::UseCard_BurningSpirit(bool caster) {
  if (caster == playerUnit) return;
  CheckBurning(float(UC::GetBurningSpiritDamage(caster)), true);
  CheckElementalDamageAffected(int(std::trunc(UC::GetBurningSpiritDuration(caster))));
}

// Same path as the burning spell: roll, then routine.
void DisplayUnit::UseCard_ToxicAtmosphere(bool caster) {
  if (caster == playerUnit) return;
  CheckPoisoning(float(UC::GetToxicAtmosphereDamage(caster)), true);
  CheckElementalDamageAffected(int(std::trunc(UC::GetToxicAtmosphereDuration(caster))));
}

void DisplayUnit::UseCard_FrozenSpirit(bool caster) {
  if (caster == playerUnit) return;
  // The true flag selects the spell's rule, in which the spell's full damage is the injury per
  // tick.
  CheckFrozen(float(UC::GetFrozenSpiritDamage(caster)), true);
  CheckElementalDamageAffected(int(std::trunc(UC::GetFrozenSpiritDuration(caster))));
}

// Takes the damage as final, so defenses must be applied before. The coroutine needs an active
// object; the health drops either way.
void DisplayUnit::UpdateHealthAndShowText(int damage, eng::Color color) {
  runtimeHealth -= float(damage);
  ShowDamageEffect();
  RefreshHealth();
  if (gameObject()->activeInHierarchy()) StartCoroutine(GameTextCoroutine(std::to_string(damage), color));
}

void DisplayUnit::ShowDamageEffect() {
  if (!healthBarImage) return;
  healthBarImage->color = kDamageBarColor;
  if (gameObject()->activeInHierarchy()) StartCoroutine(RestoreBarColor());
}

eng::Routine DisplayUnit::RestoreBarColor() {
  co_await eng::WaitForSeconds{_waitTime_004};
  // At a third of the health or less the damage colour stays on as a warning.
  if (healthBarImage && runtimeHealth > totalHealth / 3.f) healthBarImage->color = healthBarColor;
}

void DisplayUnit::RefreshHealth() {
  if (healthBarImage && totalHealth > 0) healthBarImage->fillAmount = runtimeHealth / totalHealth;
  // isDead keeps further hits from starting a second death. An inactive unit cannot run the
  // routine, so it dies at a later refresh once it is active.
  if (runtimeHealth <= 0 && !isDead && gameObject()->activeInHierarchy()) StartCoroutine(Die());
}

eng::Routine DisplayUnit::GameTextCoroutine(std::string text, eng::Color color) {
  while (isTextBlocked) co_await eng::WaitForSeconds{_waitTime_02};
  // Taken right after the wait, with no suspension between, so one text at a time holds the turn.
  isTextBlocked = true;
  eng::Vector3 at = healthBarImage ? healthBarImage->gameObject()->transform().position() : transform().position();
  // Placed by the unit's own count of numbers, so those it shows at once stay apart.
  if (ManageGameTexts::Instance) ManageGameTexts::Instance->InstantiateUnitText(at, text, color, textsShown_++);
  if (onFloatingText) onFloatingText(*this, text, color);
  co_await eng::WaitForSeconds{_waitTime_02};
  isTextBlocked = false;
}

eng::Routine DisplayUnit::RegenerateHealth() {
  while (!IsGameFinished()) {
    const float h = UC::GetExtraHealthBySecond(playerUnit);
    if (h > 0) {
      // Sparkles at every tick, from one object kept under the unit.
      SpawnEffect(breathOfLifeEffect, transform().position() + eng::Vector3{0, 1, 0}, gameObject());
      beenHealed = true;
      // Capped at the full value: 97 of 100 with 5 per second becomes 100.
      runtimeHealth = (runtimeHealth + h <= totalHealth) ? runtimeHealth + h : totalHealth;
      // Healing above a third also ends the warning colour.
      if (healthBarImage && runtimeHealth > totalHealth / 3.f) healthBarImage->color = healthBarColor;
      RefreshHealth();
    }
    co_await eng::WaitForSeconds{_waitTime_1};
  }
}

eng::Routine DisplayUnit::Die() {
  // Set before the first wait, so it holds as soon as the coroutine is started.
  isDead = true;
  ++deathCount_;
  // Leaves the field list at once, before the animation, so the dying unit is no longer offered as
  // a target.
  BattleServices::RemoveObjectToScene(gameObject());
  float wait = 0;
  if (anim) {
    anim->Play("Death");
    wait = anim->GetCurrentStateLength();
    // A looping state may report an endless length, and the unit would then never be removed.
    if (!std::isfinite(wait)) wait = 0;
  }
  co_await eng::WaitForSeconds{wait};
  // Kept now for the effect and the drops alike.
  const eng::Vector3 at = transform().position();
  SpawnEffect(deadEffect, at, gameObject()->parent());
  // Every unit's death is heard, either side's, minions too, except in
  // survival, where the waves fall too thick for one sound each.
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (!(state && state->survivalMode)) BattleState::PlaySfx(deadSFX, 0.3f);
  // Every other routine of the unit ends here (statuses, attack, targeting,
  // regeneration); this one runs on to its end without waiting again.
  StopAllCoroutines();
  // Rewards and the kill count are for enemy units that are not minions.
  if (!playerUnit && !IsMinionUnit()) {
    BattleServices::UnitKilledEvent(unit.unitType);
    if (ManageGameCardsDrop::Instance) ManageGameCardsDrop::Instance->InstantiateGameCard(at);
    if (ManageGameCoins::Instance) ManageGameCoins::Instance->InstantiateGameCoin(at);
  }
  WaitProjectilesAndDestroy();
}

// Lets other code kill the unit the ordinary way, with its death animation, effects and rewards.
void DisplayUnit::DieByExternalCauses() {
  runtimeHealth = 0;
  RefreshHealth();
}

// Both values must match. Die gives such a unit no kill count, card or coin.
bool DisplayUnit::IsMinionUnit() const { return unit.id == 63 && unit.minWorldToReward == 0; }

// Shots are children of the throw points and would vanish with the unit. So a unit with a throw
// point is hidden and stays for 3 more seconds while its shots finish; one without is destroyed at
// once.
void DisplayUnit::WaitProjectilesAndDestroy() {
  eng::GameObject* self = gameObject();
  if (!projectileThrowPoint) {
    eng::Destroy(self);
    return;
  }
  // HasDirectEnemy reads this tag, so opponents stop fighting the remains.
  self->tag = "Finish";
  if (auto* collider = GetComponent<eng::Collider2D>()) collider->SetEnabled(false);
  for (eng::GameObject* child : self->children())
    if (child != projectileThrowPoint.get() && child != projectileThrowPoint2.get()) child->SetActive(false);
  eng::Destroy(self, 3.f);
  // Stops the per-frame work of this component while the object waits for its removal.
  SetEnabled(false);
}

void DisplayUnit::SpawnEffect(const std::string& key, eng::Vector3 position, eng::GameObject* parent) {
  // The effects are kept in effects_ and given back in OnDestroy.
  effects_.Burst(key, position, parent);
}
