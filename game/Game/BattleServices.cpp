/*
 * Passes battle calls on to the controller of the mode being played, so callers need not know
 * which one it is. Survival and Campaign read the same flag and give opposite answers, so at most
 * one of them is non-null while the flag stands. That lets the event functions try both in turn
 * and still reach a single controller. Without a controller, events do nothing and queries return
 * null.
 */
#include "Game/BattleServices.h"

#include "Game/ManageGame.h"
#include "Game/ManageSurvivalGame.h"
#include "Managers/EstadoJuego.h"

namespace BattleServices {

namespace {
// No game state counts as campaign mode.
bool SurvivalMode() {
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  return state && state->survivalMode;
}
}  // namespace

// In survival mode without a survival controller this is null, and Campaign is null too: there is
// no falling back to the other mode.
ManageSurvivalGame* Survival() { return SurvivalMode() ? ManageSurvivalGame::Instance.get() : nullptr; }
ManageGame* Campaign() { return SurvivalMode() ? nullptr : ManageGame::Instance.get(); }

// Points at the controller's own list, not a copy, so later additions and removals show through it
// and it must not outlive the controller.
const BattleField::Field* ObjectsOnScene() {
  if (const ManageSurvivalGame* s = Survival()) return &s->objectsOnScene;
  if (const ManageGame* g = Campaign()) return &g->objectsOnScene;
  return nullptr;
}

void AddObjectToScene(eng::GameObject* obj) {
  if (ManageSurvivalGame* s = Survival()) s->AddObjectToScene(obj);
  if (ManageGame* g = Campaign()) g->AddObjectToScene(obj);
}

// Goes to the controller of the current mode, so an object should leave under the same mode in
// which it was added.
void RemoveObjectToScene(eng::GameObject* obj) {
  if (ManageSurvivalGame* s = Survival()) s->RemoveObjectToScene(obj);
  if (ManageGame* g = Campaign()) g->RemoveObjectToScene(obj);
}

// Null can mean that no target qualifies or that no controller is present; the caller cannot tell
// which.
eng::GameObject* GetTheNearestEnemy(eng::GameObject* source, bool sourceIsPlayer, float maxAttackDistance) {
  if (const ManageSurvivalGame* s = Survival()) return s->GetTheNearestEnemy(source, sourceIsPlayer, maxAttackDistance);
  if (const ManageGame* g = Campaign()) return g->GetTheNearestEnemy(source, sourceIsPlayer, maxAttackDistance);
  return nullptr;
}

// The kind is passed on untouched, and a summoning outside a battle is not counted.
void UnitInvokedEvent(Unit::UnitType type) {
  if (ManageSurvivalGame* s = Survival()) s->UnitInvokedEvent(type);
  if (ManageGame* g = Campaign()) g->UnitInvokedEvent(type);
}

void UnitKilledEvent(Unit::UnitType type) {
  if (ManageSurvivalGame* s = Survival()) s->UnitKilledEvent(type);
  if (ManageGame* g = Campaign()) g->UnitKilledEvent(type);
}

void UsedManaEvent() {
  if (ManageSurvivalGame* s = Survival()) s->UsedManaEvent();
  if (ManageGame* g = Campaign()) g->UsedManaEvent();
}

void UsedTimeElixirEvent() {
  if (ManageSurvivalGame* s = Survival()) s->UsedTimeElixirEvent();
  if (ManageGame* g = Campaign()) g->UsedTimeElixirEvent();
}

void UsedHealthElixirEvent() {
  if (ManageSurvivalGame* s = Survival()) s->UsedHealthElixirEvent();
  if (ManageGame* g = Campaign()) g->UsedHealthElixirEvent();
}

// The arguments reach either controller unchanged and in the same order, so both must keep
// matching signatures.
void InstantiateSorcererMinion(eng::Transform* sorcerer, bool isPlayer, int indexMinion, int numInstaciados) {
  if (ManageSurvivalGame* s = Survival()) s->InstantiateSorcererMinion(sorcerer, isPlayer, indexMinion, numInstaciados);
  if (ManageGame* g = Campaign()) g->InstantiateSorcererMinion(sorcerer, isPlayer, indexMinion, numInstaciados);
}

void DeactiveFireCatapult(bool isPlayer) {
  if (ManageSurvivalGame* s = Survival()) s->DeactiveFireCatapult(isPlayer);
  if (ManageGame* g = Campaign()) g->DeactiveFireCatapult(isPlayer);
}

}  // namespace BattleServices
