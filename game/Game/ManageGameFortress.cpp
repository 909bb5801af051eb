/*
 * Picks the fortress that stands on each side of the battle by switching on one child of a parent
 * object and switching off its siblings. LoadDependencies, or LoadDependenciesSurvival for
 * survival, has to run first, because the loaders read the equipment and level it stores. Each
 * loader then keeps the chosen variant and its summoning point, which the getters hand out, and
 * registers the variant with the controller of that battle mode.
 */
#include "Game/ManageGameFortress.h"

#include "Domain/Equipment.h"
#include "Game/BattleServices.h"
#include "Game/DisplayFortress.h"
#include "Game/ManageGame.h"
#include "Game/ManageSurvivalGame.h"
#include "Managers/EstadoJuego.h"
#include "Scriptables/Fortress.h"
#include "Scriptables/Level.h"
#include "Utils/Utils.h"

namespace {

// A null parent or an index outside 0 to childCount()-1 gives null, so an id with no matching
// child reaches the callers as "no variant".
eng::GameObject* ChildAt(eng::GameObject* parent, int index) {
  if (!parent || index < 0 || index >= parent->childCount()) return nullptr;
  return parent->GetChild(index);
}

eng::Transform* FirstChild(eng::GameObject* obj) {
  return obj && obj->childCount() > 0 ? &obj->GetChild(0)->transform() : nullptr;
}

}  // namespace

void ManageGameFortress::LoadDependencies(Equipment* eq, const Level* level) {
  equipment = eq;
  currentLevel = level;
}

void ManageGameFortress::LoadFortress_Player() {
  if (!playerFortress || !equipment) return;
  // All variants go off first, so a repeated call with another equipped id leaves a single
  // fortress standing.
  Utils::DeactiveChilds(playerFortress.get());
  eng::GameObject* variant = ChildAt(playerFortress.get(), equipment->fortress);
  if (!variant) {
    eng::Debug::LogError("ManageGameFortress: no player fortress variant " + std::to_string(equipment->fortress));
    return;
  }
  // The side is marked before SetActive, so code that runs on activation already sees it.
  if (DisplayFortress* df = variant->GetComponent<DisplayFortress>()) df->playerFortress = true;
  variant->SetActive(true);
  playerVariant_ = variant;
  // The variant's first child is the summoning point; a variant without children gives null.
  summoningPointFortressPlayer = FirstChild(variant);
  if (ManageGame::Instance) ManageGame::Instance->AddObjectToScene(variant);
}

void ManageGameFortress::LoadFortress_Enemy() {
  if (!enemyFortress || !currentLevel) return;
  Utils::DeactiveChilds(enemyFortress.get());
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  // Any lap count other than 0 selects the lap2 pair: laps 0 takes enemyFortress with
  // enemyFortressLevel, laps 3 takes enemyFortress_lap2 with enemyFortressLevel_lap2. A missing
  // EstadoJuego counts as lap 0.
  const bool laps = state && state->levelsProgress.laps != 0;
  const Fortress* fortress = laps ? currentLevel->enemyFortress_lap2 : currentLevel->enemyFortress;
  eng::GameObject* variant = fortress ? ChildAt(enemyFortress.get(), fortress->id) : nullptr;
  if (!variant) {
    eng::Debug::LogError("ManageGameFortress: no enemy fortress variant for the level");
    return;
  }
  if (DisplayFortress* df = variant->GetComponent<DisplayFortress>()) {
    df->playerFortress = false;
    df->enemyFortressLevel = laps ? currentLevel->enemyFortressLevel_lap2 : currentLevel->enemyFortressLevel;
  }
  variant->SetActive(true);
  enemyVariant_ = variant;
  summoningPointFortressEnemy = FirstChild(variant);
  if (ManageGame::Instance) ManageGame::Instance->AddObjectToScene(variant);
}

eng::Transform* ManageGameFortress::GetSummoningPointFortress_Player() const { return summoningPointFortressPlayer; }

eng::Transform* ManageGameFortress::GetSummoningPointFortress_Enemy() const {
  // Survival's enemies come out of the survival controller's wave origin;
  // without one, the gate's own point serves.
  if (const ManageSurvivalGame* survival = BattleServices::Survival())
    if (eng::GameObject* origin = survival->waveOrigin.get()) return &origin->transform();
  return summoningPointFortressEnemy;
}

void ManageGameFortress::Revive() {
  // The player's variant is looked up again by its equipped id; a missing child or DisplayFortress
  // is passed over without a log entry.
  if (equipment)
    if (eng::GameObject* v = ChildAt(playerFortress.get(), equipment->fortress))
      if (DisplayFortress* df = v->GetComponent<DisplayFortress>()) df->Revive();
  if (currentLevel && currentLevel->enemyFortress)
    if (eng::GameObject* v = ChildAt(enemyFortress.get(), currentLevel->enemyFortress->id))
      if (DisplayFortress* df = v->GetComponent<DisplayFortress>()) df->Revive();
}

void ManageGameFortress::LoadDependenciesSurvival(Equipment* eq) { equipment = eq; }

// With init true the player's side is built as well; a later call with false keeps the player's
// fortress as it stands and sets up just the gate. Registration goes to the survival controller
// here, not to ManageGame.
void ManageGameFortress::LoadFortress_Survival(bool init) {
  ManageSurvivalGame* survival = BattleServices::Survival();
  if (init && playerFortress && equipment) {
    Utils::DeactiveChilds(playerFortress.get());
    if (eng::GameObject* variant = ChildAt(playerFortress.get(), equipment->fortress)) {
      if (DisplayFortress* df = variant->GetComponent<DisplayFortress>()) df->playerFortress = true;
      variant->SetActive(true);
      playerVariant_ = variant;
      summoningPointFortressPlayer = FirstChild(variant);
      if (survival) survival->AddObjectToScene(variant);
    }
  }
  // The gate: child 0 of the enemy side, registered again at every call.
  if (eng::GameObject* gate = ChildAt(enemyFortress.get(), 0)) {
    if (DisplayFortress* df = gate->GetComponent<DisplayFortress>()) df->playerFortress = false;
    gate->SetActive(true);
    enemyVariant_ = gate;
    summoningPointFortressEnemy = FirstChild(gate);
    if (survival) survival->AddObjectToScene(gate);
  }
}

eng::GameObject* ManageGameFortress::PlayerFortressObject() const { return playerVariant_.get(); }
eng::GameObject* ManageGameFortress::EnemyFortressObject() const { return enemyVariant_.get(); }
