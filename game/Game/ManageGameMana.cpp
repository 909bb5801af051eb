/*
 * Keeps a mana counter, a capacity and an upgrade price for each side. LoadDependencies derives
 * the starting capacity and its ceiling from the fortress's MANA attribute, then LoadManaBall
 * starts one coroutine per side. Each pass of a loop ticks, which may add a point and sets the
 * length of the next wait. The ManaBallButton methods spend mana to raise the capacity and shorten
 * the base wait that the ticks read.
 */
#include "Game/ManageGameMana.h"

#include <algorithm>

#include <eng/animation.h>
#include <eng/ui.h>

#include "Domain/Equipment.h"
#include "Game/BattleServices.h"
#include "Game/BattleState.h"
#include "Game/ManageGame.h"
#include "Game/ManageGameUnits.h"
#include "Game/ManageGameUsedCards.h"
#include "Managers/EstadoJuego.h"
#include "Scriptables/Fortress.h"
#include "Scriptables/Level.h"

namespace {

const EstadoJuego* State() { return EstadoJuego::estadoJuego.get(); }

}  // namespace

// Integer division: 504 gives 100, 505 gives 101 and 1000 gives 200. An attribute of 100 or less
// starts at or above its own ceiling, so no upgrade is open to it.
int ManageGameMana::InitialCapacity(int manaAttribute) { return manaAttribute < 505 ? 100 : manaAttribute / 5; }

void ManageGameMana::LoadDependencies(Equipment* eq, const Level* level, ManageGameUnits* units) {
  equipment = eq;
  currentLevel = level;
  manageGameUnits = units;
  const Fortress* own = equipment ? equipment->GetEquippedFortress() : nullptr;
  runtimeManaPlayer = own ? own->GetActualPropertyValue(FortressAttrTypes::MANA) : 0;
  manaBallMax = InitialCapacity(runtimeManaPlayer);
  if (level && level->enemyFortress) {
    const bool laps = State() && State()->levelsProgress.laps != 0;
    // The plain enemy fortress also in laps; only its level follows the lap.
    runtimeManaEnemy = level->enemyFortress->GetActualPropertyEnemyValue(
        FortressAttrTypes::MANA, laps ? level->enemyFortressLevel_lap2 : level->enemyFortressLevel);
  } else {
    runtimeManaEnemy = 0;
  }
  manaBallMaxEnemy = InitialCapacity(runtimeManaEnemy);
}

void ManageGameMana::LoadManaBall() {
  LoadManaBallTexts();
  // The flag is shared with LoadDependenciesSurvival: a second PlayerLoop would add points twice
  // as fast.
  if (!playerLoopRunning_) {
    playerLoopRunning_ = true;
    StartCoroutine(PlayerLoop());
  }
  if (!(State() && State()->survivalMode)) StartCoroutine(EnemyLoop());
}

void ManageGameMana::LoadManaBallTexts() {
  // More than a redraw while isFirstTime is set: each call then adds 100 mana, without regard to
  // manaBallMax.
  if (State() && State()->isFirstTime) manaBallCurrent += 100;
  if (manaBallMaxText) manaBallMaxText->text = "Max. " + std::to_string(manaBallMax);
  if (manaBallCurrentText) manaBallCurrentText->text = std::to_string(manaBallCurrent);
  if (manaBallCostText) manaBallCostText->text = std::to_string(manaBallCost);
}

// Points are added just where the battle is simulated and below capacity, but the next wait is
// worked out on every tick, so a change in the used cards' speed bonus counts even when the
// counter is full.
void ManageGameMana::TickPlayer() {
  if (BattleState::Simulates() && manaBallCurrent < manaBallMax) {
    ++manaBallCurrent;
    if (manaBallCurrentText) manaBallCurrentText->text = std::to_string(manaBallCurrent);
    if (manaBallFill) manaBallFill->fillAmount = float(manaBallCurrent) / float(manaBallMax);
    CheckManaEffect();
    if (manageGameUnits) manageGameUnits->ReviewManaWarriors_Player();
  }
  // An extra speed of 100 makes the product 0, and upgrades can bring manaBallRechargeTime itself
  // to 0 or below; the maximum keeps the wait at no less than the current frame's time.
  finalManaBallRechargeTime = std::max(
      manaBallRechargeTime * (1 - ManageGameUsedCards::GetExtraManaSpeed(true) / 100), eng::Time::deltaTime());
}

void ManageGameMana::TickEnemy() {
  if (BattleState::Simulates() && manaBallCurrentEnemy < manaBallMaxEnemy) {
    ++manaBallCurrentEnemy;
    if (manageGameUnits) manageGameUnits->ReviewManaWarriors_Enemy();
  }
  finalManaBallRechargeTimeEnemy = std::max(
      manaBallRechargeTimeEnemy * (1 - ManageGameUsedCards::GetExtraManaSpeed(false) / 100), eng::Time::deltaTime());
}

eng::Routine ManageGameMana::PlayerLoop() {
  for (;;) {
    TickPlayer();
    // The wait must follow the tick, which has just stored its length. The first point can
    // therefore come as soon as the loop starts.
    co_await eng::WaitForSeconds{finalManaBallRechargeTime};
  }
}

eng::Routine ManageGameMana::EnemyLoop() {
  for (;;) {
    TickEnemy();
    co_await eng::WaitForSeconds{finalManaBallRechargeTimeEnemy};
  }
}

bool ManageGameMana::IsReadyManaBallPlayer() const {
  if (manaBallButton && !manaBallButton->interactable) return false;
  return manaBallMax < runtimeManaPlayer && manaBallCurrent >= manaBallCost;
}

// With the default values and an attribute of 1000 the capacity goes 200, 400, 600, 800, 1000:
// four upgrades costing 50, 100, 150 and 200, while the base wait falls from 0.1 s to about 0.
void ManageGameMana::ManaBallButton_Player() {
  if (manaBallMax < runtimeManaPlayer && manaBallCurrent >= manaBallCost) {
    manaBallCurrent -= manaBallCost;
    manaBallCost += 50;
    manaBallMax += runtimeManaPlayer / 5;
    manaBallRechargeTime -= 0.025f;
    BattleState::PlaySfx(manaUpgradeSFX, 0.25f);
    if (manaBallButton) {
      if (eng::GameObject* parent = manaBallButton->gameObject()->parent())
        if (auto* anim = parent->GetComponent<eng::Animator>(); anim && anim->HasState("HitManaBall"))
          anim->Play("HitManaBall");
    }
    // Cuts the last step down to the attribute: 504 starts at 100, climbs by 100 to 500, and the
    // fifth upgrade's 600 becomes 504. It has to come before the texts are written.
    manaBallMax = std::min(manaBallMax, runtimeManaPlayer);
    LoadManaBallTexts();
    BattleServices::UsedManaEvent();
  }
  // Tested after a refused press too, so a press at full capacity also switches the button and its
  // price off.
  if (manaBallMax >= runtimeManaPlayer) {
    if (manaBallButton) manaBallButton->interactable = false;
    if (manaBallCostBg) manaBallCostBg->SetActive(false);
    if (manaBallCostText) manaBallCostText->gameObject()->SetActive(false);
  }
}

void ManageGameMana::ManaBallButton_Enemy() {
  if (manaBallMaxEnemy < runtimeManaEnemy && manaBallCurrentEnemy >= manaBallCostEnemy) {
    manaBallCurrentEnemy -= manaBallCostEnemy;
    manaBallCostEnemy += 50;
    manaBallMaxEnemy += runtimeManaEnemy / 5;
    manaBallRechargeTimeEnemy -= 0.025f;
    manaBallMaxEnemy = std::min(manaBallMaxEnemy, runtimeManaEnemy);
  }
  // Nothing in this class sets the flag back to true, so a full enemy capacity ends its upgrades.
  if (manaBallMaxEnemy >= runtimeManaEnemy) enabledManaBallEnemy = false;
}

void ManageGameMana::CheckManaEffect() {
  eng::GameObject* effect = manaPaticleEffect.get();
  if (!effect) return;
  const bool affordable = manaBallCurrent >= manaBallCost;
  if (affordable && !effect->activeSelf())
    effect->SetActive(true);
  else if (!affordable && effect->activeSelf())
    effect->SetActive(false);
}

// Puts the player's mana back to its starting values on each call, whereas init just decides
// whether the loop may be started. A loop already running carries on with the new values. The
// button and price are shown again because ManaBallButton_Player hides them at full capacity.
void ManageGameMana::LoadDependenciesSurvival(Equipment* eq, ManageGameUnits* units, bool init) {
  equipment = eq;
  manageGameUnits = units;
  manaBallMax = 100;
  manaBallCurrent = 0;
  manaBallCost = 50;
  manaBallRechargeTime = 0.1f;
  finalManaBallRechargeTime = 0;
  if (manaBallButton) manaBallButton->interactable = true;
  if (manaBallCostBg) manaBallCostBg->SetActive(true);
  if (manaBallCostText) manaBallCostText->gameObject()->SetActive(true);
  const Fortress* own = equipment ? equipment->GetEquippedFortress() : nullptr;
  runtimeManaPlayer = own ? own->GetActualPropertyValue(FortressAttrTypes::MANA) : 0;
  manaBallMax = InitialCapacity(runtimeManaPlayer);
  LoadManaBallTexts();
  if (init && !playerLoopRunning_) {
    playerLoopRunning_ = true;
    StartCoroutine(PlayerLoop());
  }
}
