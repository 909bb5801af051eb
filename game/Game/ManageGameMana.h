#pragma once
#include <string>

#include <eng/core.h>

struct Equipment;
class Level;
class ManageGameUnits;

namespace eng {
class Button;
class Image;
class Text;
}  // namespace eng

// The mana of both sides: one point per tick up to a capacity; the mana ball
// raises the capacity by a fifth of the fortress's MANA attribute and makes the
// ticks faster until the capacity reaches that attribute.
class ManageGameMana : public eng::Component {
 public:
  Equipment* equipment = nullptr;
  const Level* currentLevel = nullptr;
  eng::Ref<ManageGameUnits> manageGameUnits;
  eng::Ref<eng::Button> manaBallButton;
  eng::Ref<eng::Image> manaBallFill;
  eng::Ref<eng::Text> manaBallMaxText;
  int manaBallMax = 100;
  eng::Ref<eng::Text> manaBallCurrentText;
  int manaBallCurrent = 0;
  eng::Ref<eng::GameObject> manaBallCostBg;
  eng::Ref<eng::Text> manaBallCostText;
  int manaBallCost = 50;
  float manaBallRechargeTime = 0.1f;
  float finalManaBallRechargeTime = 0;
  eng::Ref<eng::GameObject> manaPaticleEffect;
  std::string manaUpgradeSFX;
  int runtimeManaPlayer = 0;
  bool enabledManaBallEnemy = true;
  int manaBallMaxEnemy = 100;
  int manaBallCurrentEnemy = 0;
  int manaBallCostEnemy = 50;
  float manaBallRechargeTimeEnemy = 0.1f;
  float finalManaBallRechargeTimeEnemy = 0;
  int runtimeManaEnemy = 0;

  // The capacity a MANA attribute starts with: 100 below 505, else a fifth.
  static int InitialCapacity(int manaAttribute);

  void LoadDependencies(Equipment* equipment, const Level* level, ManageGameUnits* units);
  void LoadManaBall();
  void LoadManaBallTexts();
  void RefreshManaBall() { LoadManaBallTexts(); }
  void ManaBallButton_Player();
  void ManaBallButton_Enemy();
  bool IsReadyManaBallEnemy() const { return manaBallCurrentEnemy >= manaBallCostEnemy; }
  bool IsEnabledManaBallEnemy() const { return enabledManaBallEnemy; }
  // Whether the player's mana-ball button takes taps and the upgrade is affordable.
  bool IsReadyManaBallPlayer() const;
  int GetManaBallCurrent_Player() const { return manaBallCurrent; }
  int GetManaBallCurrent_Enemy() const { return manaBallCurrentEnemy; }
  int GetManaBallMax_Enemy() const { return manaBallMaxEnemy; }
  void SubstractToCurrentMana_Player(int cost) { manaBallCurrent -= cost; }
  void SubstractToCurrentMana_Enemy(int cost) { manaBallCurrentEnemy -= cost; }
  void CheckManaEffect();
  void LoadDependenciesSurvival(Equipment* equipment, ManageGameUnits* units, bool init);

  // One tick of each side (the loops call them; tests may too).
  void TickPlayer();
  void TickEnemy();

 private:
  eng::Routine PlayerLoop();
  eng::Routine EnemyLoop();
  bool playerLoopRunning_ = false;
};
