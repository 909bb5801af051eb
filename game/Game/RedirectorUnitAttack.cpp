/*
 * Registers the attack animation's messages in Awake and passes each one on to the unit found
 * there. Without a unit, the calls do nothing.
 */
#include "Game/RedirectorUnitAttack.h"

#include <any>

#include "Game/BattleServices.h"
#include "Game/DisplayUnit.h"
#include "Game/ManageGame.h"

namespace {
int IntArg(const std::any& a, int fallback) {
  if (const int* i = std::any_cast<int>(&a)) return *i;
  return fallback;
}
std::string TextArg(const std::any& a) {
  if (const std::string* s = std::any_cast<std::string>(&a)) return *s;
  return {};
}
}  // namespace

void RedirectorUnitAttack::Awake() {
  // The unit sits two levels above this object; with a shorter chain displayUnit is not looked up.
  eng::GameObject* owner = gameObject()->parent() ? gameObject()->parent()->parent() : nullptr;
  if (owner) displayUnit = owner->GetComponent<DisplayUnit>();
  RegisterMessage("DoDamage", [this] { DoDamage(); });
  // A message without an int argument counts as minion 1.
  RegisterMessage("InstantiateSorcererMinions",
                  [this](const std::any& a) { InstantiateSorcererMinions(IntArg(a, 1)); });
  RegisterMessage("ThrowProjectile2", [this](const std::any& a) { ThrowProjectile2(TextArg(a)); });
  RegisterMessage("KamikazeWarrior", [this] { KamikazeWarrior(); });
}

void RedirectorUnitAttack::DoDamage() {
  if (displayUnit) displayUnit->DoDamage();
}

void RedirectorUnitAttack::InstantiateSorcererMinions(int indexMinion) {
  if (!displayUnit) return;
  BattleServices::InstantiateSorcererMinion(&displayUnit->transform(), displayUnit->playerUnit, indexMinion,
                                            numMinionsInstaciados);
  // Counted after the call and only for minion 2, so both minions of a pair get the same number:
  // the events 1, 2, 1, 2 pass 0, 0, 1, 1.
  if (indexMinion == 2) ++numMinionsInstaciados;
}

void RedirectorUnitAttack::ThrowProjectile2(const std::string& projectileTemplate) {
  if (displayUnit) displayUnit->ThrowProjectile2(projectileTemplate);
}

void RedirectorUnitAttack::KamikazeWarrior() {
  if (displayUnit) displayUnit->DieByExternalCauses();
}
