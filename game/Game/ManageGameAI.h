#pragma once
#include <eng/core.h>

#include <array>
#include <vector>

struct Equipment;
class Level;
class Unit;
class Card;
class ManageGameUnits;
class ManageGameMana;
class ManageGameCards;

// The opponent of a campaign battle: it upgrades its mana ball, summons the
// units of its four army slots when it can pay them, plays its spell cards,
// brings in the boss of a boss level and answers a blow to its fortress with a
// burst of summons. Its pace comes from the level's waiting range; every draw
// comes from the game's seeded generator.
class ManageGameAI : public eng::Component {
 public:
  static constexpr int NUM_SLOTS = 4;
  static constexpr int LEVELS_PER_BOSS = 26;

  Equipment* equipment = nullptr;
  const Level* currentLevel = nullptr;
  eng::Ref<ManageGameUnits> manageGameUnits;
  eng::Ref<ManageGameMana> manageGameMana;
  eng::Ref<ManageGameCards> manageGameCards;
  float minWaitingTime = 0;
  float maxWaitingTime = 0;
  std::array<const Unit*, NUM_SLOTS> enemyArmy{};
  std::array<const Card*, NUM_SLOTS> enemyCards{};
  std::array<float, NUM_SLOTS> enemyCardsProbs{};
  std::vector<int> idsCardsWhenEnemyUnitsInBattle{0, 8, 18, 15, 6, 11, 23, 14, 17, 20};
  std::vector<int> idsCardsWhenFriendlyUnitsInBattle{16, 2, 9, 3, 14, 13, 1};
  bool isBossLevel = false;
  bool isBossSpawned = false;
  int currentWorldIndex = 0;
  int offsetProbReflexAttack = 10;
  float finalProbReflexAttack = 0;
  const eng::WaitForSeconds waitReflexSummon{0.2f};
  bool startingBonusLevel = false;
  int manaPressedTimes = 0;

  void LoadDependencies(Equipment* equipment, const Level* currentLevel, ManageGameUnits* manageGameUnits,
                        ManageGameMana* manageGameMana, ManageGameCards* manageGameCards);
  // Stops every routine of the opponent and starts its main loop anew.
  void RunIA();
  bool IsBossLevel() const;
  bool IsLogicUseTheCard(const Card* card);

  // ---- timed routines ----
  eng::Routine Run();
  eng::Routine PushManaButton();
  eng::Routine Push1or2EnemyButton();
  eng::Routine Push3or4EnemyButton();
  eng::Routine PushCardButton();
  eng::Routine SpawnBoss();
  // Started by the battle controller when the enemy fortress is struck.
  eng::Routine ReflexAttackedFortress();

  // A uniform draw from [minWaitingTime, maxWaitingTime].
  float RandomWait() const;

 protected:
  // What the opponent asks of and does to the battle; tests replace them.
  virtual int UnitsInBattle(bool playerUnits) const;
  virtual bool IsEnemyEnabled(int slot) const;
  virtual void InstantiateUnitButton_Enemy(int slot);
  virtual bool IsUsedCard_Enemy(int slot) const;
  virtual void InstantiateCardButton_Enemy(int slot);
  virtual void ManaBallButton_Enemy();
  virtual bool IsGameFinished() const;

  int EnemyMana() const;
  int EnemyManaMax() const;

 private:
  // Steps 3 to 6 of a summon from an army slot.
  eng::Routine SummonWhenAffordable(int slot);
  static bool Contains(const std::vector<int>& ids, int id);
};
