#pragma once
#include <eng/core.h>

struct Equipment;
class Level;

// Shows the fortress variant of each side (child i of each parent is the
// fortress with catalog id i), marks the sides, registers both fortresses with
// the battle controller and gives out the two summoning points.
class ManageGameFortress : public eng::Component {
 public:
  Equipment* equipment = nullptr;
  const Level* currentLevel = nullptr;
  eng::Ref<eng::GameObject> playerFortress;
  eng::Ref<eng::GameObject> enemyFortress;
  eng::Transform* summoningPointFortressPlayer = nullptr;
  eng::Transform* summoningPointFortressEnemy = nullptr;

  void LoadDependencies(Equipment* equipment, const Level* level);
  void LoadFortress_Player();
  void LoadFortress_Enemy();
  eng::Transform* GetSummoningPointFortress_Player() const;
  eng::Transform* GetSummoningPointFortress_Enemy() const;
  void Revive();
  void LoadDependenciesSurvival(Equipment* equipment);
  void LoadFortress_Survival(bool init);

  // The active variants (null before loading).
  eng::GameObject* PlayerFortressObject() const;
  eng::GameObject* EnemyFortressObject() const;

 private:
  eng::Ref<eng::GameObject> playerVariant_;
  eng::Ref<eng::GameObject> enemyVariant_;
};
