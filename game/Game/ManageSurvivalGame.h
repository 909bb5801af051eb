#pragma once
#include <eng/core.h>
#include <eng/per_run.h>

class ManageSurvivalGameUI;

// Controller of a survival run (scene "SurvivalGameScene"): wave after wave of
// enemies sent from a gate, checkpoints every ten waves, the enemy's spell
// cards, and the battle services the shared battle objects ask of it while
// EstadoJuego::survivalMode is set. The end of a wave, its prizes, the revive,
// pause and speed belong to its companion ManageSurvivalGameUI, as the
// campaign's ManageGame leaves them to ManageGameUI.
class ManageSurvivalGame : public eng::Component {
 public:
  static inline eng::PerRun<eng::Ref<ManageSurvivalGame>> Instance;

  eng::Ref<ManageSurvivalGameUI> manageSurvivalGameUI;

  // The wave is over (won or lost): the shared battle objects stop acting.
  bool gameFinished = false;
  // The wave being played (0-based) and whether winning it moved the checkpoint.
  int currentWave = 0;
  bool checkPointReached = false;
  int totalAmountUnits = 0;   // units the wave sends in all
  int totalSpawnedUnits = 0;  // units sent so far

  // The wave's statistics, zeroed together at every wave set-up.
  int totalUnitsKilled = 0, infantryUnitsKilled = 0, rangedUnitsKilled = 0, epicUnitsKilled = 0;
  int totalUnitsInvoked = 0, infantryUnitsInvoked = 0, rangedUnitsInvoked = 0, epicUnitsInvoked = 0;
  int usedSpells = 0, usedMana = 0, usedTimeElixir = 0, usedHealthElixir = 0;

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
};
