#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include <eng/core.h>
#include <eng/per_run.h>

#include "Game/BattleCounters.h"
#include "Game/BattleField.h"
#include "Scriptables/Unit.h"

namespace eng {
class Button;
class Image;
class ParticleSystem;
class Text;
}  // namespace eng

class Card;
class ManageGameBackgrounds;
class ManageGameCards;
class ManageGameFortress;
class ManageGameMana;
class ManageGameUnits;
class ManageGameUsedCards;
class ManageSurvivalGameUI;
class OnlineAssets;
class SurvivalLevel;

// Controller of a survival run (scene "SurvivalGameScene"): wave after wave of
// enemies sent from a gate, checkpoints every ten waves, the enemy's spell
// cards, and the battle services the shared battle objects ask of it while
// EstadoJuego::survivalMode is set. The end of a wave, its prizes, the revive,
// pause and speed belong to its companion ManageSurvivalGameUI, as the
// campaign's ManageGame leaves them to ManageGameUI.
//
// A wave: SetWave (counters zeroed, label, multiplier, definition) -> NextWave
// (the countdown's three faces, 1 s each, the horn, 5 s) -> streaks of
// `spawnAmount` units, `spawnInterval` apart, a streak every
// `spawnStreakInterval` and an enemy spell `spellUseInterval` after each ->
// once every unit was sent, a clear check every 2 s posts "GameSuccess" when no
// enemy unit is left. "GameOver" (the player's fortress fell) loses it. Whichever
// comes first ends the wave; both stop the battlefield. Every wait is game time.
//
// Guarantees: a wave sends exactly `totalAmountUnits` units, however streaks
// overlap (after a revive), and never reads past its last kind; wave w plays
// definition w mod 100 with multiplier w / 100 + 1; the checkpoint only rises,
// to the multiple of 10 at or below the next wave's index.
class ManageSurvivalGame : public eng::Component, public BattleCounters {
 public:
  static inline eng::PerRun<eng::Ref<ManageSurvivalGame>> Instance;

  // Seconds of the wave's start and its checks.
  static constexpr float kCountdownFaceSeconds = 1;
  static constexpr float kWaitAfterHorn = 5;
  static constexpr float kFirstUnitDelay = 1;
  static constexpr float kClearCheckSeconds = 2;
  static constexpr int kWavesPerCheckpoint = 10;
  static constexpr int kDefinitions = 100;
  static constexpr int kReloadPrice = 5;  // ad coins

  // ---- scene data ----
  const OnlineAssets* onlineAssets = nullptr;
  eng::Ref<eng::Text> playerName;
  eng::Ref<eng::Text> playerSubname;
  eng::Ref<eng::Image> playerAvatarImage;
  eng::Ref<ManageGameBackgrounds> manageGameBackgrounds;
  eng::Ref<eng::GameObject> waveOrigin;  // where wave units appear, on the enemy side
  eng::Ref<ManageGameFortress> manageGameFortress;
  eng::Ref<ManageGameUnits> manageGameUnits;
  eng::Ref<ManageGameMana> manageGameMana;
  eng::Ref<ManageGameCards> manageGameCards;
  std::vector<const SurvivalLevel*> survivalLevels;  // indexed by wave
  std::string efectoInvocacionEnemy;                 // template key of the summon effect
  std::string summonSfx, startHornSFX, reloadSFX, wrongReloadSFX, bossBGM;  // clip keys
  eng::Ref<eng::Button> elixirButton;
  eng::Ref<eng::Image> countDownImage;
  std::array<std::string, 3> countDownImages;  // sprite keys of the three faces
  eng::Ref<eng::Text> waveText;
  eng::Ref<eng::Text> adCoinsAmountText;
  eng::Ref<ManageSurvivalGameUI> manageSurvivalGameUI;

  // ---- the run ----
  std::shared_ptr<ManageGameUsedCards> manageGameUsedCards;
  BattleField::Field objectsOnScene;
  const SurvivalLevel* currentSurvivalLevel = nullptr;
  eng::Ref<eng::ParticleSystem> cloneEfectoInvocacionEnemy;

  // The wave is over (won or lost): the shared battle objects stop acting.
  bool gameFinished = false;
  // The wave being played (0-based) and whether winning it moved the checkpoint.
  int currentWave = 0;
  bool checkPointReached = false;
  int totalAmountUnits = 0;   // units the wave sends in all
  int totalSpawnedUnits = 0;  // units sent so far
  int currentWarriorIndex = 0;
  int difficultyMultiplier = 1;
  // Spell-card ids the enemy plays when the player has units on the field /
  // when it has units of its own there.
  std::vector<int> idsCardsWhenEnemyUnitsInBattle{0, 8, 18, 15, 6, 11, 23, 14, 17, 20};
  std::vector<int> idsCardsWhenFriendlyUnitsInBattle{16, 2, 9, 3, 14, 13, 1};
  // Unit bodies and frozen pictures loaded for the current wave only.
  std::vector<std::string> waveUnitsPrefabsRef, waveFrozenSpritesRef;

  // The wave's statistics are the BattleCounters fields, zeroed together at
  // every wave set-up.

  // ---- lifecycle ----
  // Awake sets the run up when the scene builder has set the references; a
  // controller made piece by piece calls SetUp itself.
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void SetUp();

  // ---- waves ----
  // The definition of wave `wave` (entry wave mod 100) and its multiplier.
  static int DefinitionIndex(int wave) { return wave < kDefinitions ? wave : wave % kDefinitions; }
  static int DifficultyMultiplier(int wave) { return wave / kDefinitions + 1; }
  // The checkpoint after winning wave index `wonWave` from checkpoint `checkpoint`.
  static int CheckpointAfterWin(int wonWave, int checkpoint);
  void SetWave();
  eng::Routine NextWave();
  eng::Routine SurvivalEnemies();
  eng::Routine CheckSuccess();
  void ManageWaveRefs();

  // ---- end of a wave ----
  void GameOver();
  void GameSuccess();
  // Stops the battlefield: units of the side `playerWins` stop, the others die.
  void DeactiveObjectsOnScene(bool playerWins);
  // Reports the wave's statistics to the challenges (won or lost alike);
  // `coinPacks` is the wave's count of coin packs picked up, taken before the
  // coin prize resets the counter.
  void NotifyChallenges(bool success, int coinPacks);
  // After a paid revive: every unit leaves the field, the player's fortress
  // stands again, and the wave goes on (a new streak, or the clear check).
  void ReviveWave();
  // The victory screen's Next and the result screens' Exit.
  void Button_Next();
  void Button_Exit();

  // ---- services of the shared battle objects ----
  void AddObjectToScene(eng::GameObject* obj);
  void RemoveObjectToScene(eng::GameObject* obj);
  std::vector<eng::GameObject*> GetUnitsInBattle(bool playerUnits) const;
  int CountUnitsInBattle(bool playerUnits) const;
  eng::GameObject* GetTheNearestEnemy(eng::GameObject* source, bool sourceIsPlayer, float maxAttackDistance) const;
  void InstantiateSorcererMinion(eng::Transform* sorcerer, bool isPlayer, int indexMinion, int numInstaciados);
  void DeactiveFireCatapult(bool isPlayer);

  // ---- the enemy's spells and the reload ----
  // One cast: the first enemy slot with a card not played yet this run that the
  // card rule lets through; nothing while the player's Silence is on.
  void CastEnemySpell();
  // Whether the enemy plays `card` with the units now on the field.
  bool IsLogicUseTheCard(const Card& card) const;
  // The reload button of a player card slot: 5 ad coins make the card ready again.
  void ReloadCardButton(int cardSlot);

  // Releases the run's assets (the army's and the wave's) and empties the field.
  void ClearAddressables();

 private:
  eng::Routine CastAfter(float seconds);
  eng::Routine StreakAfter(float seconds);
  void ReleaseWaveRefs();
  bool setUpDone_ = false;
};
