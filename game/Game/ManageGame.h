#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <eng/core.h>

#include "Game/BattleField.h"
#include "Game/BattleCounters.h"
#include "Scriptables/Unit.h"
#include <eng/per_run.h>

namespace eng {
class Text;
class Image;
}  // namespace eng

class DisplayFortress;
class DisplayUnit;
class Level;
class OnlineAssets;
class ManageGameTimer;
class ManageGameBackgrounds;
class ManageGameFortress;
class ManageGameUnits;
class ManageGameMana;
class ManageGameCards;
class ManageGameAI;
class ManageGameUsedCards;

// Controller of one campaign battle (scene "GameScene"). At set-up it picks the
// level, hands equipment and level to the managers and makes them load; during
// the battle it keeps the registry of fighting objects, answers the target
// query and counts the battle's statistics; it reacts to the end of the battle
// and to a revive, and releases the preloaded assets when the scene is left.
class ManageGame : public eng::Component, public BattleCounters {
 public:
  static inline eng::PerRun<eng::Ref<ManageGame>> Instance;

  // ---- scene data ----
  const OnlineAssets* onlineAssets = nullptr;
  eng::Ref<eng::Text> playerName;
  eng::Ref<eng::Text> playerSubname;
  eng::Ref<eng::Image> playerAvatarImage;
  eng::Ref<ManageGameTimer> manageGameTimer;
  eng::Ref<ManageGameBackgrounds> manageGameBackgrounds;
  eng::Ref<ManageGameFortress> manageGameFortress;
  eng::Ref<ManageGameUnits> manageGameUnits;
  eng::Ref<ManageGameMana> manageGameMana;
  eng::Ref<ManageGameCards> manageGameCards;
  eng::Ref<ManageGameAI> manageGameAI;
  std::vector<const Level*> bonusLevels;  // index = world (0-based)
  const Level* tutorialLevel = nullptr;

  // ---- made at set-up ----
  std::shared_ptr<ManageGameUsedCards> manageGameUsedCards;
  // Every unit and fortress on the battlefield, in the order they entered.
  using OnField = BattleField::OnField;
  std::vector<OnField> objectsOnScene;

  // The battle's statistics are the BattleCounters fields.

  // The level fought, picked at set-up (null before it or when none could be picked).
  const Level* currentLevel = nullptr;

  // Tallies of both sides for reports (the simulator): summons, units fallen
  // and cards played. Not part of the rules.
  struct SideTally {
    int summons = 0;
    int unitsLost = 0;
    int cardsPlayed = 0;
  };
  SideTally tallyPlayer, tallyEnemy;
  // 0 while the battle runs; then the last accepted end: 1 won, -1 lost.
  int battleResult = 0;
  int gameOverReason = -1;  // the payload of the last accepted "GameOver"

  // Rules run here (always offline; the online twin decides per peer).
  bool Simulates() const { return true; }

  // ---- lifecycle ----
  // The set-up runs when the scene's objects are created: Awake runs it when
  // the manager references are set (the scene builder sets them before the
  // scene's Awake calls); a controller made piece by piece calls SetUp itself.
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void SetUp();

  // ---- registry and queries ----
  void AddObjectToScene(eng::GameObject* obj);
  void RemoveObjectToScene(eng::GameObject* obj);
  eng::GameObject* GetTheNearestEnemy(eng::GameObject* source, bool sourceIsPlayer, float maxAttackDistance) const;
  std::vector<eng::GameObject*> GetUnitsInBattle(bool playerUnits) const;
  // GetUnitsInBattle(playerUnits).size(), without building the list.
  int CountUnitsInBattle(bool playerUnits) const;

  // ---- statistics ----
  // A unit summoned by either side (copies included; minions not) / a spell card
  // played by either side: only the tallies.
  void CountSummon(bool isPlayer);
  void CountCardPlayed(bool isPlayer);
  float GetRemainingTime() const;
  int GetEnemyUnitsKilled() const { return totalUnitsKilled; }
  void NotifyChallenges(bool success);

  // ---- forwards ----
  void InstantiateSorcererMinion(eng::Transform* sorcerer, bool isPlayer, int indexMinion, int numInstaciados);
  void DeactiveFireCatapult(bool isPlayer);
  void ReflexAttackedFortress();

  // ---- end, revive, release ----
  void Revive();
  void GameOver(int reason);
  void GameSuccess();
  void DeactiveObjectsOnScene(bool playerWins);
  void UpdateProfile();
  // The profile strip of a battle's HUD: the player's name, the equipped title
  // (English or Spanish, in its colour) and avatar; a missing piece is skipped.
  static void ShowProfile(const OnlineAssets* onlineAssets, eng::Text* name, eng::Text* subname, eng::Image* avatar);
  void ClearAddressables();
  // Every unit object of the scene, inactive ones included, destroyed at once.
  static void DestroyAllUnits();
  // Release the army's preloaded bodies / icons / frozen pictures and empty their lists.
  static void ReleaseUnitsPrefabsRefs();
  static void ReleaseIcoPrefabsRefs();
  static void ReleaseFrozenSpritesRefs();

  // Releases one preloaded asset reference (the asset store plugs in; nothing by default).
  static inline eng::PerRun<std::function<void(const std::string&)>> onReleaseAsset;

 private:
  bool setUpDone_ = false;
};
