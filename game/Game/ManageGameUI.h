#pragma once
#include <array>
#include <string>
#include <vector>

#include <eng/animation.h>
#include <eng/core.h>
#include <eng/ui.h>

#include "Domain/PrizeUnit.h"
#include "Game/ResultScreen.h"
#include <eng/per_run.h>

class ManageGameAI;
class ManageGameTutorial;

// The battle's heads-up and result controller of the campaign battle (and of
// the online battle, where no ManageGame exists). It owns the battle-over flag,
// takes the end of the battle ("GameOver" / "GameSuccess"), shows the defeat
// and victory screens, pays coins and experience, reports the battle to the
// challenges, advances the campaign, draws the prizes of picked-up cards, offers
// a revive and a doubling of the coins for rewarded ads, and runs pause, game
// speed, the volume sliders, the boss introduction and the leaving buttons.
// What it shares with the survival wave's screens is ResultScreen's.
class ManageGameUI : public ResultScreen {
 public:
  // The battle-over flag of the campaign and online battles: units, fortresses,
  // the opponent, spell cards and summoning stop acting while it is true.
  static inline eng::PerRun<bool> gameFinished = false;
  // The simulator plays boss battles without their introduction panel (which
  // holds the time scale at 0 until dismissed).
  static inline eng::PerRun<bool> skipBossPanel = false;

  static constexpr int NUM_BOSSES = 18;
  static constexpr int LAST_LEVEL = 467;        // the last level of the 18 worlds
  static constexpr int LAST_LEVEL_RANGE_END = 492;
  static constexpr int FINAL_PRIZE_UNIT = 66;   // the unit whose cards the final win gives
  static constexpr int FINAL_PRIZE_CARDS = 4;
  static constexpr int FINAL_PRIZE_COINS = 50000;

  ManageGameUI() : ResultScreen(3, false) {}

  // ---- scene references (the shared ones are ResultScreen's) ----
  eng::Ref<ManageGameTutorial> tutorialManager;
  eng::Ref<eng::GameObject> canvasLastSuccess;
  eng::Ref<eng::GameObject> buttonExitGameOver, buttonExitSuccess, buttonContinueSuccess;
  eng::Ref<eng::Animation> adCoinsReward;
  std::vector<int> possibleRewardCoins{40, 80, 120, 150};
  eng::Ref<ManageGameAI> manageGameAI;
  std::vector<eng::Ref<eng::GameObject>> bossesNames, bossesImages;  // index = world
  eng::Ref<eng::GameObject> bossInfoText;
  std::string bossBGM;  // clip key
  std::vector<PrizeUnit> prizePool;
  bool isHistoryMode = true;
  eng::Ref<eng::GameObject> CanvasBoss;

  // ---- lifecycle ----
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // ---- end of the battle ----
  // "GameOver" (reason 0: the countdown ran out, else the fortress fell) and
  // "GameSuccess": ignored once the battle is over; otherwise the time scale
  // goes back to 1, the flag is raised and the result screen follows.
  void GameOver(int reason = 1);
  void GameSuccess();

  // ---- buttons ----
  void HideBossPanel();
  void Button_Exit();
  void Button_Retry();
  void Button_Next();
  void Button_NextOnlineGame();

  // ---- ad replies ----
  void ReviveReward();

  // ---- prizes (public for the result screens and tests) ----
  // Pays the battle: coins, experience, challenges, campaign, card prizes,
  // save, then the prize display.
  void GetPrizes(bool success) override;
  void GetCoinsPrize(bool success);
  void GetExpPrize(bool success);
  void GetCards();

 protected:
  bool BattleOver() const override { return gameFinished; }
  // Not after the battle's revive, online, on a bonus level, nor on a boss of
  // the last world once the player has reached it.
  bool ReviveAllowed() const override;
  void VictoryEffects() override;
  eng::GameObject* DoubleCoinsMark() const override { return Child(coinsBaseSuccess.get(), 2); }
  // Every third win of the player's history, never on a bonus level.
  bool OffersDoubleCoins() const override;
  void ShowDoubleOffer() override;

 private:
  eng::Routine PrizesCardsEffects();
  void ShowBossPanel();
  int KillsThisBattle() const;
  float RemainingTime() const;
};
