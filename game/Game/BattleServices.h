#pragma once
#include <eng/core.h>

#include "Game/BattleField.h"
#include "Scriptables/Unit.h"

class ManageGame;
class ManageSurvivalGame;

// What the shared battle objects (units, fortresses, summons, cards, shots,
// elixirs) ask of the battle's controller, asked of the right one: survival's
// ManageSurvivalGame while EstadoJuego::survivalMode is set, the campaign's
// ManageGame otherwise. Guarantees:
//  - in survival mode the campaign controller is never asked, even when one
//    exists, and the other way round;
//  - without the controller of the mode every call does nothing (a query
//    returns null, a count 0).
namespace BattleServices {

// The controller of the mode, or null.
ManageSurvivalGame* Survival();
ManageGame* Campaign();

// The controller's list of units and fortresses on the field (null without one).
const BattleField::Field* ObjectsOnScene();
void AddObjectToScene(eng::GameObject* obj);
void RemoveObjectToScene(eng::GameObject* obj);
eng::GameObject* GetTheNearestEnemy(eng::GameObject* source, bool sourceIsPlayer, float maxAttackDistance);

// The statistics of the battle or wave.
void UnitInvokedEvent(Unit::UnitType type);
void UnitKilledEvent(Unit::UnitType type);
void UsedManaEvent();
void UsedTimeElixirEvent();
void UsedHealthElixirEvent();

// Forwards to the units and cards components of the controller.
void InstantiateSorcererMinion(eng::Transform* sorcerer, bool isPlayer, int indexMinion, int numInstaciados);
void DeactiveFireCatapult(bool isPlayer);

}  // namespace BattleServices
