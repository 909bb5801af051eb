/*
 * Turns blows and shots into lost health for one fortress and reports its fall. TakeDamage splits
 * a blow into basic, fire, frozen and poison parts, and each part that applies ends in
 * UpdateHealthAndShowText, which lowers the health, refreshes the bar and queues a number.
 * RefreshHealth is where the battle's end is posted, so health should be lowered through that
 * path. The player's fortress also answers the elixir, time-out and revive events.
 */
#include "Game/DisplayFortress.h"

#include <algorithm>
#include <cmath>

#include <eng/physics2d.h>
#include <eng/ui.h>

#include "Game/BattleState.h"
#include "Game/DisplayUnit.h"
#include "Game/ManageGame.h"
#include "Game/ManageGameTexts.h"
#include "Game/ManageGameUsedCards.h"
#include "Game/Projectile.h"
#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Scriptables/Fortress.h"
#include "Utils/Utils.h"

namespace {

constexpr eng::Color kBasicColor{1, 1, 1, 1};
constexpr eng::Color kCriticalColor{1, 235.f / 255.f, 4.f / 255.f, 1};
constexpr eng::Color kFireColor{1, 0, 0, 1};
constexpr eng::Color kFrozenColor{0, 1, 1, 1};

// Without a state object the battle counts as a campaign one.
bool SurvivalMode() {
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  return state && state->survivalMode;
}

int Ceil(float v) { return int(std::ceil(v)); }

// Goes through RefreshHealth so that the unit dies its ordinary way, with its death routine.
void KillAttacker(DisplayUnit* u) {
  if (!u) return;
  u->runtimeHealth = 0;
  u->RefreshHealth();
}

}  // namespace

void DisplayFortress::OnEnable() {
  if (!myRT) myRT = gameObject()->GetComponent<eng::RectTransform>();
  if (!fortressImage) fortressImage = gameObject()->GetComponent<eng::Image>();
  // Runs at every enable, so switching the object off and on again restores full health.
  GetRuntimeValues();
}

void DisplayFortress::Start() {
  // Keeps a repeated Start from subscribing twice.
  if (observing_) return;
  observing_ = true;
  RegisterMessage(Msg::HealthElixirUsed, [this] { HealthElixirUsed(); });
  RegisterMessage(Msg::TimeOut, [this] { TimeOut(); });
  NotificationCenter* bus = NotificationCenter::DefaultCenter();
  bus->AddObserver(this, Msg::HealthElixirUsed);
  bus->AddObserver(this, Msg::TimeOut);
}

void DisplayFortress::OnDestroy() {
  // The bus may already be gone when the scene is torn down, so it is tested here.
  if (NotificationCenter* bus = NotificationCenter::DefaultCenter(false)) {
    bus->RemoveObserver(this, Msg::HealthElixirUsed);
    bus->RemoveObserver(this, Msg::TimeOut);
  }
}

// Without a fortress asset the values stay as they are. The enemy's figures depend on
// enemyFortressLevel, which must be set before this runs.
void DisplayFortress::GetRuntimeValues() {
  if (!fortress) return;
  if (playerFortress) {
    runtimeHealth = float(fortress->GetActualPropertyValue(FortressAttrTypes::HEALTH));
    runtimeDefense = fortress->GetActualPropertyValue(FortressAttrTypes::DEFENSE);
    runtimeMana = fortress->GetActualPropertyValue(FortressAttrTypes::MANA);
  } else {
    runtimeHealth = float(fortress->GetActualPropertyEnemyValue(FortressAttrTypes::HEALTH, enemyFortressLevel));
    runtimeDefense = fortress->GetActualPropertyEnemyValue(FortressAttrTypes::DEFENSE, enemyFortressLevel);
    runtimeMana = fortress->GetActualPropertyEnemyValue(FortressAttrTypes::MANA, enemyFortressLevel);
  }
  // The full value that the bar, the elixir, Revive and the one-third mark are measured against.
  totalHealth = runtimeHealth;
}

void DisplayFortress::OnTriggerEnter2D(eng::Collider2D* other) {
  if (!other) return;
  Projectile* p = other->gameObject()->GetComponent<Projectile>();
  if (p && p->isPlayer != playerFortress) TakeDamageFromProjectile(p);
}

// Defense is subtracted from each part separately. Attack 50 and fire 20 against defense 15 cost
// 35 + 5 = 40 without cards, not 55.
void DisplayFortress::TakeDamage(DisplayUnit* u) {
  if (!u) return;
  // In survival a player's unit that strikes a fortress is spent on it: it dies and the fortress
  // loses nothing.
  if (SurvivalMode() && u->playerUnit) {
    KillAttacker(u);
    SpawnEffect(survivalEffect);
    return;
  }
  int attack = u->runtimeAttack;
  // Doubled before the critical roll, so 40 becomes 80 and a critical then makes it 120.
  if (u->unit.name == "Onager") attack *= 2;
  TakeBasicDamage(attack, u->unit.critProb);
  TakeFireDamage(u->unit.fireDamage);
  TakeFrozenDamage(u->unit.frozenDamage);
  TakePoisonDamage(u->unit.poisonDamage);
  // Comes last, so the attacker's blow still counts before it dies. Epic units are exempt.
  if (u->unit.unitType != Unit::UnitType::Epic && ManageGameUsedCards::GetGhostGuardEnabled(OwnSide())) KillAttacker(u);
}

void DisplayFortress::TakeDamageFromProjectile(Projectile* p) {
  if (!p) return;
  DisplayUnit* source = p->source.get();
  if (SurvivalMode() && source && source->playerUnit) {
    SpawnEffect(survivalEffect);
    KillAttacker(source);
    return;
  }
  // A full hit is worked out from the shooter's current values; if the shooter is gone, TakeDamage
  // gets null and nothing happens.
  if (p->damageType == Projectile::DamageType::ALL) {
    TakeDamage(source);
  } else if (p->damageType == Projectile::DamageType::FIRE) {
    // A shot's own damage takes precedence; 0 means the shooter's fire damage is used.
    if (p->damage != 0)
      TakeFireDamage(float(p->damage));
    else if (source)
      TakeFireDamage(source->unit.fireDamage);
  }
}

// The order is critical, card reduction, defense, with fractions rounded up. Attack 11 as a
// critical gives 17; a 10 percent reduction takes off 2 (1.7 rounded up), leaving 15; defense 5
// leaves 10.
void DisplayFortress::TakeBasicDamage(int runtimeAttackEnemy, float critProbEnemy) {
  int attack = runtimeAttackEnemy;
  bool critical = false;
  if (Utils::ProbabilityCheck(critProbEnemy + ManageGameUsedCards::GetExtraCritProb(OtherSide()))) {
    attack = Ceil(float(attack) * CRITICAL_DAMAGE_INCREASE);
    critical = true;
  }
  attack -= Ceil(ManageGameUsedCards::GetExtraReduceEnemyDamage(OwnSide()) * float(attack) / 100);
  // Never negative, so a strong defense cannot heal. A blocked blow still shows a 0.
  const int dealt = std::max(0, std::max(0, attack) - runtimeDefense);
  UpdateHealthAndShowText(dealt, critical ? kCriticalColor : kBasicColor);
}

void DisplayFortress::TakeFireDamage(float f) {
  // The attacker's card bonus counts even when the unit has no fire damage of its own.
  const float e = ManageGameUsedCards::GetExtraFireAttack(OtherSide());
  if (!(e + f > 0)) return;
  UpdateHealthAndShowText(std::max(0, Ceil(e + f - float(runtimeDefense))), kFireColor);
}

void DisplayFortress::TakeFrozenDamage(float f) {
  if (!(f > 0)) return;
  UpdateHealthAndShowText(std::max(0, Ceil(f - float(runtimeDefense))), kFrozenColor);
}

void DisplayFortress::TakePoisonDamage(float f) {
  const float e = ManageGameUsedCards::GetExtraPoisonAttack(OtherSide());
  if (!(e + f > 0)) return;
  UpdateHealthAndShowText(std::max(0, Ceil(e + f - float(runtimeDefense))), poisonColor);
}

// A peer that does not run the rules changes nothing here. The flag limits the opponent's reaction
// to one per second, however many blows land; the reset needs a coroutine, hence the test for an
// active object.
void DisplayFortress::UpdateHealthAndShowText(int damage, eng::Color color) {
  if (!BattleState::Simulates()) return;
  runtimeHealth -= float(damage);
  RefreshHealth();
  ShowText(damage, color);
  if (!playerFortress && !isEnemyFortressAtacked && ManageGame::Instance && gameObject()->activeInHierarchy()) {
    isEnemyFortressAtacked = true;
    ManageGame::Instance->ReflexAttackedFortress();
    StartCoroutine(AttackSignalReset());
  }
}

eng::Routine DisplayFortress::AttackSignalReset() {
  co_await _waitTime_1;
  isEnemyFortressAtacked = false;
}

void DisplayFortress::RefreshHealth() {
  // Once the battle is over the bar stays as it is and no second result is posted.
  if (BattleState::IsBattleFinished()) return;
  if (eng::Image* bar = healthBarImage.get()) {
    bar->fillAmount = totalHealth > 0 ? runtimeHealth / totalHealth : 0.f;
    // Red at every refresh; BarFlash puts the normal bar back if enough health is left.
    bar->sprite = redHealthBar;
  }
  if (gameObject()->activeInHierarchy()) StartCoroutine(BarFlash());
  if (runtimeHealth <= 0) {
    DestroyFortress();
    NotificationCenter* bus = NotificationCenter::DefaultCenter();
    if (playerFortress)
      bus->PostNotification(this, Msg::GameOver, Msg::GAME_OVER_FORTRESS_DESTROYED);
    else
      bus->PostNotification(this, Msg::GameSuccess);
  }
}

eng::Routine DisplayFortress::BarFlash() {
  co_await _waitTime_004;
  // With a total of 300 the bar stays red at 100 or less.
  if (runtimeHealth > totalHealth / 3)
    if (eng::Image* bar = healthBarImage.get()) bar->sprite = normalHealthBar;
}

// Hides the picture but keeps the object, so that Revive can show it again.
void DisplayFortress::DestroyFortress() {
  BattleState::PlaySfx(destroySFX, 1);
  SpawnEffect(destroyEffect);
  pictureShown = false;
  if (eng::Image* img = fortressImage.get()) img->SetEnabled(false);
}

void DisplayFortress::SpawnEffect(const std::string& key) {
  if (key.empty() || !eng::Templates::Has(key)) return;
  eng::Instantiate(key, transform().position(), 0, gameObject());
}

void DisplayFortress::ShowText(int damage, eng::Color color) {
  // Without the text controller nothing is queued, so the list cannot pile up unseen.
  if (!ManageGameTexts::Instance) return;
  pendingTexts.emplace_back(damage, color);
  if (!isTextBlocked && gameObject()->activeInHierarchy()) StartCoroutine(TextQueue());
}

eng::Routine DisplayFortress::TextQueue() {
  // One number per 0.2 s; later ones wait and are shown in turn.
  isTextBlocked = true;
  while (!pendingTexts.empty()) {
    // Copied out before the pop, which destroys the entry.
    const auto [damage, color] = pendingTexts.front();
    pendingTexts.pop_front();
    eng::Vector2 size{};
    if (eng::RectTransform* rt = myRT.get()) size = {rt->rect().width, rt->rect().height};
    if (ManageGameTexts::Instance)
      ManageGameTexts::Instance->InstantiateGameText(transform().position(), size, std::to_string(damage), color, 0);
    co_await _waitTime_02;
  }
  isTextBlocked = false;
}

// Shows the collapse without touching the health or posting a result.
void DisplayFortress::TimeOut() {
  if (playerFortress) DestroyFortress();
}

void DisplayFortress::HealthElixirUsed() {
  if (!playerFortress) return;
  // With a total of 300, health 90 becomes 190 and health 250 is capped at 300.
  runtimeHealth = std::min(totalHealth, runtimeHealth + totalHealth / 3);
  if (eng::Image* bar = healthBarImage.get()) {
    bar->fillAmount = totalHealth > 0 ? runtimeHealth / totalHealth : 0.f;
    if (runtimeHealth > totalHealth / 3) bar->sprite = normalHealthBar;
  }
}

// The picture comes back for either side; the health, bar and effect are restored for the player's
// fortress alone.
void DisplayFortress::Revive() {
  pictureShown = true;
  if (eng::Image* img = fortressImage.get()) img->SetEnabled(true);
  if (!playerFortress) return;
  SpawnEffect(reviveEffect);
  runtimeHealth = totalHealth;
  if (eng::Image* bar = healthBarImage.get()) {
    bar->sprite = normalHealthBar;
    bar->fillAmount = 1;
  }
}
