#pragma once
#include <functional>

#include <eng/animation.h>
#include <eng/core.h>
#include <eng/per_run.h>
#include <eng/ui.h>

#include "Game/ResultScreen.h"

class ManageSurvivalGame;

// The survival run's result screens: the end of each wave (finish routine,
// victory and defeat effects), its coin and experience prizes, the run's one
// revive, the double-coins offer every third wave, pause, game speed and the
// volume sliders. Works for ManageSurvivalGame::Instance.
//
// Guarantees, beyond ResultScreen's:
//  - A wave pays 400 coins when won, 0 when lost, plus 20 per coin pack
//    picked up in it (twice with the double-coins boost); and 20 experience
//    when won, plus 2 per enemy killed, then the boosts.
//  - The challenges hear the wave's real coin-pack count: it is taken before
//    the coin prize clears the counter for the next wave.
//  - One revive per run: `reviveUsed` is never cleared between waves. The
//    revive's ad coins are saved with it.
//  - The double-coins offer comes after waves 0, 3, 6, ... (0-based).
class ManageSurvivalGameUI : public ResultScreen {
 public:
  static constexpr int VICTORY_COINS = 400;
  static constexpr int COINS_PER_PACK = 20;
  static constexpr int VICTORY_EXP = 20;
  static constexpr int EXP_PER_KILL = 2;
  static constexpr int DOUBLE_OFFER_EVERY = 3;  // waves

  // What a paid revive asks of the run; empty: ManageSurvivalGame::ReviveWave.
  // Tests put a probe here.
  static inline eng::PerRun<std::function<void()>> reviveWave;

  ManageSurvivalGameUI() : ResultScreen(1.5f, true) {}

  // ---- scene references (the shared ones are ResultScreen's) ----
  eng::Ref<eng::Text> adCoinsAmountText;         // the player's ad coins, on the heads-up canvas
  eng::Ref<eng::Animation> panelCheckPoint;      // banner of a new checkpoint
  eng::Ref<eng::GameObject> extraCoinsAdshop;    // the double-coins mark of the victory screen

  // ---- lifecycle ----
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // A wave's set-up: the prize rows back to "0", the marks hidden.
  void ResetWavePrizes();
  // The wave ended (the controller has raised its flag): the finish routine.
  void Finish(bool victory);
  // Next was pressed on the victory screen: its particles and the double-coins
  // offer hide, the screen fades out over 0.3 s and hides, the heads-up canvas
  // comes back, the veil and the particle canvas go off.
  void CloseVictoryScreen();
  // The ad-coins label shows the player's ad coins.
  void RefreshAdCoins();

  // ---- ad replies ----
  void ReviveReward();

  // ---- prizes (public for tests) ----
  // Stores the speed, pays coins and experience, reports the wave to the
  // challenges, saves (the checkpoint too), then shows the prizes.
  void GetPrizes(bool success) override;
  void GetCoinsPrize(bool success, int coinPacks);
  void GetExpPrize(bool success);

 protected:
  bool BattleOver() const override;
  bool ReviveAllowed() const override { return !reviveUsed; }
  void VictoryEffects() override;
  eng::GameObject* DoubleCoinsMark() const override { return extraCoinsAdshop.get(); }
  bool OffersDoubleCoins() const override;
  void ShowDoubleOffer() override;
  void AdCoinsChanged() override { RefreshAdCoins(); }

 private:
  static ManageSurvivalGame* Game();
  eng::Routine HideSuccess();
};
