#pragma once
#include <any>
#include <functional>
#include <string>
#include <vector>

#include <eng/animation.h>
#include <eng/core.h>
#include <eng/physics2d.h>
#include <eng/ui.h>

#include "Game/UnitEffects.h"
#include "Scriptables/Unit.h"
#include <eng/per_run.h>

class Projectile;
class RainObject;
class DisplayFortress;

// One warrior on the battlefield of a campaign battle. The summoner creates it
// from its template (which carries the catalog entry and the presentation
// pieces), sets `playerUnit` and, for the enemy, `enemyArmyLevel`, places it and
// calls EnableUnit. From then on it walks every physics step, finds targets by
// contact (melee) or by the controller's nearest-enemy query (ranged, suicide),
// attacks on the "Hit" animation's event and takes damage by the rules below.
//
// Every rule is a method here, so the networked twin can call the same ones;
// presentation (sounds, floating numbers, particles) goes through calls that
// do nothing when the pieces are absent. Final (as are the fortress, shot and
// rain components): the field is searched by these types every frame, and a
// final type is found by one id compare per component.
class DisplayUnit final : public eng::Component {
 public:
  // --- constants ---
  static constexpr float FIXED_SPEED = 0.001f;           // world units per physics step per speed point
  static constexpr float FIXED_SPEED_ATTACK = 100.f;     // attack period = 100 / attack speed
  static constexpr float CRITICAL_DAMAGE_INCREASE = 1.5f;
  static constexpr int ELEMENTAL_DAMAGE_REPETITIONS = 5;  // seconds (ticks) of a status from a hit
  static constexpr float ELEMENTAL_DAMAGE_INTERVAL = 1.f;
  static constexpr float ELEMENTAL_DAMAGE_PROB_REDUCER = 10.f;
  static constexpr float ELEMENTAL_DAMAGE_INJURY_REDUCER = 0.2f;

  // --- template ---
  Unit unit;
  std::string projectilePrefab;                      // template key of one shot
  eng::Ref<eng::GameObject> projectileThrowPoint;    // parent of shots; none for a melee unit
  eng::Ref<eng::GameObject> projectileThrowPoint2;   // parent of the second projectile
  eng::Ref<eng::GameObject> projectileArrivalPoint;  // where enemy shots aim
  eng::Ref<Projectile> projectile;                   // range settings of a ranged unit; none = melee

  // --- targets ---
  eng::Ref<eng::GameObject> nearestEnemy;
  eng::Ref<eng::GameObject> previousNearestEnemy;
  bool hasNearestEnemy = false;

  // --- presentation (template; empty = none) ---
  std::string deadEffect;
  std::string breathOfLifeEffect;
  std::string hitEffect;
  std::string deadSFX, hitSfx, attackSfx, initialSfx;
  float hitSfxVolume = 0.2f;
  float initialSfxVolume = 0.2f;
  float attackSfxVolume = 0.2f;
  eng::Ref<eng::Animator> anim;
  eng::Ref<eng::Image> healthBarImage;
  eng::Color healthBarColor{};
  eng::Ref<eng::RectTransform> myRT;

  // --- movement and melee targets ---
  int walkDirection = 1;
  eng::Ref<eng::GameObject> directEnemy;
  std::vector<eng::Ref<eng::GameObject>> allNearbyEnemies;
  eng::Ref<eng::GameObject> fortressEnemy;
  eng::Coroutine directEnemyCoroutine;
  eng::Coroutine checkAttackCoroutine;

  // --- side and stats ---
  bool playerUnit = false;
  int enemyArmyLevel = 0;
  float runtimeHealth = 0;
  int runtimeAttack = 0;
  int runtimeDefense = 0;
  int runtimeSpeed = 0;
  float totalHealth = 0;
  float currentSpeedMove = 0;
  float currentSpeedAttack = 0;
  float runtimeFireDamage = 0;
  float runtimeFireDefense = 0;
  float runtimeFrozenDamage = 0;
  float runtimeFrozenDefense = 0;
  float runtimePoisonDamage = 0;
  float runtimePoisonDefense = 0;
  float runtimeStuntProb = 0;
  float runtimeStuntDefense = 0;

  // --- statuses ---
  bool isFrozen = false;
  int frozenInjury = 0;
  bool isBurning = false;
  int burningInjury = 0;
  bool isPoisoned = false;
  int poisonInjury = 0;
  bool isStunned = false;
  eng::Ref<eng::GameObject> burningStatus, frozenStatus, poisonedStatus, stunnedStatus;
  eng::Coroutine burningCoroutine, frozenCoroutine, poisonedCoroutine, stunnedCoroutine;

  bool isTextBlocked = false;
  bool beenHealed = false;
  bool isDead = false;
  bool initialStatus = true;
  eng::Color poisonColor{0.f, 0.65f, 0.1f, 1.f};

  static constexpr float _waitTime_01 = 0.1f;
  static constexpr float _waitTime_006 = 0.06f;
  static constexpr float _waitTime_1 = 1.f;
  static constexpr float _waitTime_ed = ELEMENTAL_DAMAGE_INTERVAL;
  static constexpr float _waitTime_004 = 0.04f;
  static constexpr float _waitTime_02 = 0.2f;

  // Colours of the floating numbers.
  static constexpr eng::Color kBasicColor{1, 1, 1, 1};
  static constexpr eng::Color kCriticalColor{1, 235.f / 255.f, 4.f / 255.f, 1};
  static constexpr eng::Color kFireColor{1, 0, 0, 1};
  static constexpr eng::Color kFrozenColor{0, 1, 1, 1};
  static constexpr eng::Color kDamageBarColor{1, 0, 0, 1};

  // ===== set-up and stats =====
  void EnableUnit();
  void GetRuntimeValues();
  void GetPlayerRuntimeValues();
  void GetEnemyRuntimeValues();
  int GetRuntimeAttack() const { return runtimeAttack; }
  float GetRuntimeFireDamage() const { return runtimeFireDamage; }
  float GetRuntimeFrozenDamage() const { return runtimeFrozenDamage; }
  float GetRuntimePoisonDamage() const { return runtimePoisonDamage; }
  float GetRuntimeStuntProb() const { return runtimeStuntProb; }
  void StartUnit();
  void SetWalkDirection();
  void CheckCardsInUse();
  eng::Routine SetPositionFlyingUnit();

  // ===== movement, targeting and attack =====
  void FixedUpdate() override;
  void OnTriggerEnter2D(eng::Collider2D* other) override;
  void OnTriggerExit2D(eng::Collider2D* other) override;
  void DoDamage();
  void ThrowProjectile(int shotgunOffsetIndex);
  void ThrowProjectile2(const std::string& projectileTemplate);
  void KamikazeAttack();
  void ResetAttackStatus();
  bool HasDirectEnemy() const;
  void GetNextDirectEnemy();
  // Stops the running attack cycle and starts a new one (its first pass runs at once).
  void RestartAttack();
  eng::Routine CheckAttack();
  eng::Routine CheckNearestEnemy();
  eng::Routine CheckNearestEnemyKamikaze();
  eng::Routine DirectEnemyCoroutine(eng::Ref<eng::Collider2D> contact);
  eng::Routine FortressCoroutine(eng::Ref<eng::Collider2D> contact);
  // Move and attack speed before the floors of 0.01 and 1.
  float ModifiedSpeed() const;
  bool IsMelee() const { return !projectile; }
  bool IsKamikaze() const;

  // ===== damage and statuses =====
  void TakeDamage(DisplayUnit* displayUnitEnemy);
  int TakeBasicDamage(int runtimeAttackEnemy, float critProbEnemy);
  int TakeFireDamage(float fireDamage);
  int TakeFrozenDamage(float frozenDamage);
  int TakePoisonDamage(float poisonDamage);
  void DoReflexDamage(DisplayUnit* displayUnitEnemy, int finalDamage, int finalFireDamage, int finalFrozenDamage,
                      int finalPoisonDamage);
  void TakeReflexDamage(int damage, int fireDamage, int frozenDamage, int poisonDamage);
  void CheckStunned(float stuntProb);
  void CheckBurning(float damage, bool isBurningSpirit);
  void CheckFrozen(float damage, bool isFrozenSpirit);
  void CheckPoisoning(float damage, bool isToxicAtmosphere);
  void CheckElementalDamageAffected(int durationElementalDamage);
  eng::Routine BurningCoroutine(int duration);
  eng::Routine FrozenCoroutine(int duration);
  eng::Routine PoisonedCoroutine(int duration);
  eng::Routine StunnedCoroutine(int duration);
  void SetFrozenSprite();
  void TakeDamageFromProjectile(Projectile* p);
  void TakeDamageFromRainObject(RainObject* r);
  // Spirit spells; `casterIsPlayer` is the message's data.
  void UseCard_BurningSpirit(bool casterIsPlayer);
  void UseCard_ToxicAtmosphere(bool casterIsPlayer);
  void UseCard_FrozenSpirit(bool casterIsPlayer);
  void UpdateHealthAndShowText(int damage, eng::Color color);
  void ShowDamageEffect();
  void RefreshHealth();
  eng::Routine GameTextCoroutine(std::string text, eng::Color color);
  eng::Routine RegenerateHealth();
  eng::Routine Die();
  void DieByExternalCauses();
  bool IsMinionUnit() const;
  void WaitProjectilesAndDestroy();

  // The battle-over flag that every rule above tests.
  static bool IsGameFinished();

  // Lifecycle.
  void Awake() override;
  void OnDestroy() override;

 // Floating numbers as they are shown (after the 0.2 s spacing); for
  // observers such as tests and the replay digest. Unset: nothing.
  static inline eng::PerRun<std::function<void(const DisplayUnit&, const std::string&, eng::Color)>> onFloatingText;

  // Death sequences entered (at most one per unit).
  int deathSequencesStarted() const { return deathCount_; }
  // The unit's bursts (blows, heal ticks, its fall): one object per effect.
  const UnitEffects::Pool& effects() const { return effects_; }

 private:
  void SetDirectEnemy(eng::GameObject* enemy);
  eng::GameObject* QueryNearestEnemy() const;
  eng::Routine StatusTicks(int duration, int* injury, eng::Color color);
  eng::Routine HaltAnimation();
  eng::Routine RestoreBarColor();
  void SpawnEffect(const std::string& key, eng::Vector3 position, eng::GameObject* parent);
  eng::GameObject* directEnemyObject_ = nullptr;  // identity of directEnemy, never dereferenced
  bool started_ = false;
  bool observing_ = false;
  int deathCount_ = 0;
  int textsShown_ = 0;  // floating numbers shown so far: places the next one (look only)
  UnitEffects::Pool effects_;
};
