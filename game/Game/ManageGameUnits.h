#pragma once
#include <array>
#include <string>

#include <eng/core.h>

struct Equipment;
class Level;
class Unit;
class ManageGameFortress;
class ManageGameMana;

namespace eng {
class Button;
class Image;
class Text;
class ParticleSystem;
}  // namespace eng

// Puts the units of both sides on the battlefield: the four army slots of each
// side (summon, mana payment, reload), the five lanes with their drawing
// orders, the Soul Mate copies, the sorcerer's minions and the survival wave
// units.
class ManageGameUnits : public eng::Component {
 public:
  static constexpr float MINION_MAXTIME_TO_DEATH = 12;
  static constexpr int NUM_SLOTS = 4;
  static constexpr int NUM_LANES = 5;

  Equipment* equipment = nullptr;
  const Level* currentLevel = nullptr;
  eng::Ref<ManageGameFortress> manageGameFortress;
  eng::Ref<ManageGameMana> manageGameMana;

  std::array<const Unit*, NUM_SLOTS> currentArmy{};
  std::array<eng::Ref<eng::Button>, NUM_SLOTS> unitsButtons;
  std::array<eng::Ref<eng::Image>, NUM_SLOTS> unitsCovers;
  std::array<eng::Ref<eng::Text>, NUM_SLOTS> unitsManaCosts;
  std::array<eng::Ref<eng::GameObject>, NUM_SLOTS> unitsManaBar;
  int numUnits = 0;
  std::array<std::string, 4> startOfStateNames{"BurningStatus", "FrozenStatus", "PoisonedStatus", "StunnedStatus"};

  std::array<float, NUM_LANES> yCoordsUnitPlayer{-1.75f, -1.85f, -1.95f, -2.2f, -2.3f};
  std::array<int, NUM_LANES> ordersInLayerUnitPlayer{1000, 3000, 5000, 7000, 9000};
  int actualIndexCoordLayerPlayer = 0;
  std::string efectoInvocacion;  // template key of the player's summon effect
  std::string summonSfx;
  eng::Ref<eng::ParticleSystem> cloneEfectoInvocacion;

  std::array<const Unit*, NUM_SLOTS> enemyArmy{};
  std::array<int, NUM_SLOTS> enemyArmyLevels{};
  std::array<bool, NUM_SLOTS> enabledEnemies{false, false, false, false};
  std::array<bool, NUM_SLOTS> enabledManaEnemies{true, true, true, true};
  std::array<float, NUM_LANES> yCoordsUnitEnemy{-1.75f, -1.85f, -1.95f, -2.2f, -2.3f};
  std::array<int, NUM_LANES> ordersInLayerUnitEnemy{2000, 4000, 6000, 8000, 10000};
  int actualIndexCoordLayerEnemy = 0;
  std::string efectoInvocacionEnemy;  // template key of the enemy's summon effect
  eng::Ref<eng::ParticleSystem> cloneEfectoInvocacionEnemy;

  const Unit* unitMinionOne = nullptr;
  const Unit* unitMinionTwo = nullptr;
  const eng::WaitForSeconds _waitTime_selfDeathMinion{MINION_MAXTIME_TO_DEATH};

  // Button layout positions of 1 to 3 loaded units (4: the scene's own layout).
  static eng::Vector3 ButtonLayoutPosition(int numUnits, int index);

  void LoadDependencies(Equipment* equipment, const Level* level, ManageGameFortress* fortress, ManageGameMana* mana);
  void LoadUnits();
  void LoadUnit(const Unit* unit, int slot, eng::Text* manaCostText);
  void LoadDependenciesSurvival(Equipment* equipment, ManageGameFortress* fortress, ManageGameMana* mana);

  void InstantiateUnitButton_Player(int slot);
  void InstantiateUnitButton_Enemy(int slot);
  // One unit of the slot on the field without paying; the unit object or null.
  eng::GameObject* InstantiateUnit_Player(int slot);
  eng::GameObject* InstantiateUnit_Enemy(int slot);
  eng::GameObject* InstantiateUnit_Survival(const Unit* unit, int level, eng::Transform* waveOrigin, int multiplier);
  eng::GameObject* InstantiateSorcererMinion(eng::Transform* sorcerer, bool isPlayer, int indexMinion,
                                             int numInstaciados);

  void ReviewManaWarriors_Player();
  void ReviewManaWarriors_Enemy();
  bool IsEnemyEnabled(int slot) const;
  void ActiveWarriorButton(int slot);
  void DeactiveWarriorButton(int slot);
  // Whether the player's slot takes taps now (loaded, not locked).
  bool IsPlayerSlotReady(int slot) const;
  int GetEnemyBillySorcererSlot() const;

  void DisableWarrior(eng::GameObject* unitObject);
  eng::Routine EnableWarrior(eng::Ref<eng::GameObject> unitObject, bool survival);

  // Lane height and drawing orders of a new unit; the lane tables grow.
  void ManagePositionsAndLayers(eng::GameObject* unitObject, std::array<float, NUM_LANES>& heights,
                                std::array<int, NUM_LANES>& orders, int counter);
  // Drawing orders of a minion, from the sorcerer's canvas order.
  void ManagePositionsAndLayersMinions(eng::GameObject* minion, int order);
  // Canvas o, first sprite o + 1, status children o + k + 2.
  void ApplyDrawingOrder(eng::GameObject* unitObject, int order);
  void ManualLayoutWarriors();

 private:
  void LoadArmySlots();
  eng::Routine ReloadPlayerSlot(int slot);
  eng::Routine ReloadEnemySlot(int slot);
  eng::Routine SoulMateCopies(int slot, bool isPlayer);
  eng::Routine MinionLife(eng::Ref<eng::GameObject> minion);
  eng::GameObject* PutOnField(const Unit* unit, bool isPlayer, int enemyLevel);
  void PlaySummonEffect(bool isPlayer);
  eng::ParticleSystem* MakeEffect(const std::string& key, eng::GameObject* parent);
  std::array<bool, NUM_SLOTS> reloading_{};
  std::array<bool, NUM_SLOTS> slotActive_{};
};
