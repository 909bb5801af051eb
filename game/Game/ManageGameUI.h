#pragma once
#include <array>
#include <string>
#include <vector>

#include <eng/animation.h>
#include <eng/core.h>
#include <eng/ui.h>

#include "Domain/PrizeUnit.h"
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
class ManageGameUI : public eng::Component {
 public:
  // The battle-over flag of the campaign and online battles: units, fortresses,
  // the opponent, spell cards and summoning stop acting while it is true.
  static inline eng::PerRun<bool> gameFinished = false;
  // The simulator plays boss battles without their introduction panel (which
  // holds the time scale at 0 until dismissed).
  static inline eng::PerRun<bool> skipBossPanel = false;

  static constexpr int NUM_SPEEDS = 3;
  static constexpr int NUM_BOSSES = 18;
  static constexpr int LAST_LEVEL = 467;        // the last level of the 18 worlds
  static constexpr int LAST_LEVEL_RANGE_END = 492;
  static constexpr int FINAL_PRIZE_UNIT = 66;   // the unit whose cards the final win gives
  static constexpr int FINAL_PRIZE_CARDS = 4;
  static constexpr int FINAL_PRIZE_COINS = 50000;
  static constexpr int AD_COINS_PER_REWARD = 10;
  static constexpr float VEIL_ALPHA = 0.57f;

  // ---- scene references ----
  eng::Ref<eng::GameObject> canvasUI;
  eng::Ref<ManageGameTutorial> tutorialManager;
  eng::Ref<eng::GameObject> canvasGameOver;
  eng::Ref<eng::GameObject> panelGameOverRevive;
  eng::Ref<eng::Text> reviveText;
  eng::Ref<eng::Image> reviveImage;
  eng::Ref<eng::GameObject> panelGameOver;
  eng::Ref<eng::GameObject> expBaseGameOver;
  eng::Ref<eng::GameObject> coinsBaseGameOver;
  eng::Ref<eng::GameObject> canvasSuccess;
  eng::Ref<eng::GameObject> canvasLastSuccess;
  // Children 1..3: basic, double-experience extra and bonus rows; each row's
  // child 0 is the part that pulses.
  eng::Ref<eng::GameObject> expBaseSuccess;
  // Child 1 the amount, child 2 the double-coins mark, child 3 the double-coins offer.
  eng::Ref<eng::GameObject> coinsBaseSuccess;
  // Holds an Animator with the states "CanvasPauseON" and "CanvasPauseOFF".
  eng::Ref<eng::GameObject> canvasPause;
  eng::Ref<eng::GameObject> getDoubleButton;
  eng::Ref<eng::GameObject> canvasBlackVeil;
  // Child 0 the victory particles, child 1 the defeat particles.
  eng::Ref<eng::GameObject> canvasParticles;
  eng::Ref<eng::GameObject> buttonPause, buttonExitGameOver, buttonExitSuccess, buttonContinueSuccess;
  eng::Ref<eng::GameObject> noAdsAvailablePanel;
  eng::Ref<eng::Animation> adCoinsReward, adCoinsRewardVictory;
  bool reviveUsed = false;
  eng::Ref<eng::Slider> sfxSlider;
  eng::Ref<eng::Text> sfxSliderText;
  eng::Ref<eng::Slider> musicSlider;
  eng::Ref<eng::Text> musicSliderText;
  std::string victorySFX, gameOverSFX;  // clip keys
  eng::Ref<eng::Image> speedButtonImage;
  std::array<std::string, NUM_SPEEDS> speedButtons{};  // sprite keys, one per speed
  std::array<float, NUM_SPEEDS> timeScales{1.f, 1.5f, 2.f};
  int speedIndex = 0;
  std::vector<int> possibleRewardCoins{40, 80, 120, 150};
  int expCollected = 0;
  int coinsCollected = 0;
  std::string gotCoinSFX, gotCardSFX, gotLevelSFX;
  eng::Ref<eng::Text> basicExpText, extraExpText, premiumExpText, coinsFinalText;
  eng::Ref<eng::GameObject> levelUpIco;
  eng::Ref<ManageGameAI> manageGameAI;
  std::vector<eng::Ref<eng::GameObject>> bossesNames, bossesImages;  // index = world
  eng::Ref<eng::GameObject> bossInfoText;
  std::string bossBGM;  // clip key
  std::vector<PrizeUnit> prizePool;
  int upLevelBattlePass = 0;
  bool isHistoryMode = true;
  eng::Ref<eng::GameObject> CanvasBoss;

  // ---- lifecycle ----
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  // The window lost the focus or was minimized: a running battle pauses as
  // the pause button pauses it, and stays paused when the focus comes back.
  void OnApplicationPause(bool paused) override;
  // Escape opens or closes the pause screen as the pause button does; once
  // the battle is over, or while the pause button is hidden (the first-run
  // battle), it is taken and does nothing.
  bool OnBackPressed() override;

  // ---- end of the battle ----
  // "GameOver" (reason 0: the countdown ran out, else the fortress fell) and
  // "GameSuccess": ignored once the battle is over; otherwise the time scale
  // goes back to 1, the flag is raised and the result screen follows.
  void GameOver(int reason = 1);
  void GameSuccess();

  // ---- buttons, sliders ----
  void PauseButton();
  void SpeedButton();
  void HideBossPanel();
  void Button_Revive();
  void Button_GetDouble();
  void Button_Exit();
  void Button_Retry();
  void Button_Next();
  void Button_NextOnlineGame();
  void SetSfxVolume(eng::Slider* slider);
  void SetMusicVolume(eng::Slider* slider);
  void PlayUISound(const std::string& clip);
  void CloseNoAdsPanel();

  // ---- ad replies ----
  void ReviveReward();
  void GetDoubleReward();
  void AdError();

  // The time scale becomes the chosen speed; the speed button shows it.
  void ApplySpeed();

  // ---- prizes (public for the result screens and tests) ----
  // Pays the battle: coins, experience, challenges, campaign, card prizes,
  // save, then the prize display.
  void GetPrizes(bool success);
  void GetCoinsPrize(bool success);
  void GetExpPrize(bool success);
  void GetCards();

  // Whether the revive offer is open (its countdown runs).
  bool reviveOffered() const { return reviveOffered_; }
  // Whether the double-coins offer is shown and not yet paid.
  bool doubleOffered() const { return doubleOffered_; }

 private:
  eng::Routine FinishRoutine(bool success);
  void VictoryEffects();
  void DefeatEffects();
  eng::Routine ReviveCountdown();
  eng::Routine ReviveEffects();
  eng::Routine ClosePause();
  // Pause button without its click: closes the pause screen when the clock
  // stands, else stops the clock and shows the pause screen.
  void TogglePause();
  eng::Routine PrizesCardsEffects();
  eng::Routine PrizesEffects(bool success);
  eng::Routine SuccessPrizesEffects();
  eng::Routine PrizeEffect(eng::GameObject* obj, int value, std::string clip);
  eng::Routine RowPulse(eng::GameObject* obj);
  void ShowBossPanel();
  void SetSliders();
  static void SetSliderLabel(eng::Text* label, float value);
  static void SetFirstText(eng::GameObject* obj, const std::string& text);
  static void PlayAnimation(eng::Animation* animation);
  int KillsThisBattle() const;
  float RemainingTime() const;

  bool reviveOffered_ = false;
  bool doubleOffered_ = false;
};
