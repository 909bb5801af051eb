#pragma once
#include <string>

#include <eng/core.h>

class DisplayUnit;
class DisplayUnitOnline;

// Sits on the animated child of every unit template and turns the attack
// animation's events ("DoDamage", "InstantiateSorcererMinions",
// "ThrowProjectile2", "KamikazeWarrior") into calls on the unit.
class RedirectorUnitAttack : public eng::Component {
 public:
  std::string prefabProjectile2Online;  // the networked unit's second projectile (template key)
  eng::Ref<DisplayUnit> displayUnit;
  DisplayUnitOnline* displayUnitOnline = nullptr;  // the networked unit, when there is one
  int numMinionsInstaciados = 0;                   // pairs of minions summoned so far

  void Awake() override;

  void DoDamage();
  void InstantiateSorcererMinions(int indexMinion);
  void ThrowProjectile2(const std::string& projectileTemplate);
  void KamikazeWarrior();
};
