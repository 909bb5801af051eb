#pragma once
#include <eng/core.h>

// The survival run's result screens: the end of each wave (finish routine,
// victory and defeat effects), its coin and experience prizes, the run's one
// revive, the double-coins offer every third wave, pause, game speed and the
// volume sliders. Works for ManageSurvivalGame::Instance.
class ManageSurvivalGameUI : public eng::Component {
 public:
  // The run's one revive was taken (never cleared between waves).
  bool reviveUsed = false;
  int speedIndex = 0;
  int expCollected = 0;
  int coinsCollected = 0;

  // A wave's set-up: the prize rows back to "0", the marks hidden.
  void ResetWavePrizes();
  // The wave ended (the controller has raised its flag): the finish routine.
  void Finish(bool victory);
  // The time scale becomes the chosen speed; the speed button shows it.
  void ApplySpeed();
  // The ad-coins label shows the player's ad coins.
  void RefreshAdCoins();
};
