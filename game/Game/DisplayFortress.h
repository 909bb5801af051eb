#pragma once
#include <deque>
#include <string>
#include <utility>

#include <eng/core.h>

class Fortress;
class DisplayUnit;
class Projectile;

namespace eng {
class Image;
class RectTransform;
class Collider2D;
}  // namespace eng

// One side's fortress in a campaign or survival battle: its stats, the damage
// it takes from enemy blows and projectiles, its health bar and floating
// numbers, the attack signal to the opponent, and the end of the battle when
// it falls.
class DisplayFortress final : public eng::Component {
 public:
  static constexpr float CRITICAL_DAMAGE_INCREASE = 1.5f;

  const Fortress* fortress = nullptr;
  eng::Ref<eng::Image> healthBarImage;
  std::string normalHealthBar, redHealthBar;
  std::string destroySFX;
  std::string destroyEffect, survivalEffect, reviveEffect;  // template keys
  eng::Ref<eng::RectTransform> myRT;
  bool playerFortress = false;
  int enemyFortressLevel = 0;
  float runtimeHealth = 0;
  int runtimeDefense = 0;
  int runtimeMana = 0;
  float totalHealth = 0;
  bool isTextBlocked = false;
  eng::Color poisonColor{0, 0.65f, 0.1f, 1};
  const eng::WaitForSeconds _waitTime_004{0.04f}, _waitTime_02{0.2f}, _waitTime_1{1};
  bool isEnemyFortressAtacked = false;
  // The fortress's own picture (a UI image on the same object), when it has one.
  eng::Ref<eng::Image> fortressImage;
  // Whether the picture shows (kept also without an image, headless).
  bool pictureShown = true;
  // Numbers waiting for their turn (at most one floating number per 0.2 s).
  std::deque<std::pair<int, eng::Color>> pendingTexts;

  void OnEnable() override;
  void Start() override;
  void OnDestroy() override;
  void OnTriggerEnter2D(eng::Collider2D* other) override;

  void GetRuntimeValues();
  void TakeDamage(DisplayUnit* displayUnitEnemy);
  void TakeDamageFromProjectile(Projectile* projectile);
  void TakeBasicDamage(int runtimeAttackEnemy, float critProbEnemy);
  void TakeFireDamage(float fireDamage);
  void TakeFrozenDamage(float frozenDamage);
  void TakePoisonDamage(float poisonDamage);
  void UpdateHealthAndShowText(int damage, eng::Color color);
  void RefreshHealth();
  void DestroyFortress();
  void TimeOut();
  void HealthElixirUsed();
  void Revive();
  bool IsFullHealth() const { return runtimeHealth == totalHealth; }

  // The side of the attacker is the other side.
  bool OwnSide() const { return playerFortress; }
  bool OtherSide() const { return !playerFortress; }

 private:
  void ShowText(int damage, eng::Color color);
  eng::Routine TextQueue();
  eng::Routine BarFlash();
  eng::Routine AttackSignalReset();
  void SpawnEffect(const std::string& key);
  bool observing_ = false;
};
