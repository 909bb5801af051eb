#pragma once
#include <array>
#include <cstdint>
#include <string>

#include <eng/animation.h>
#include <eng/core.h>
#include <eng/ui.h>

// What the result screens of a campaign battle (ManageGameUI) and of a
// survival wave (ManageSurvivalGameUI) share: the end-of-battle sequence
// (wait, veil, particles, then the victory or defeat effects), the revive
// offer with its five-second countdown, the prize pulses and the victory's
// row-by-row prize sequence, the double-coins reward, pause, game speed and
// the two volume sliders.
//
// Guarantees:
//  - A revive reply pays only while the offer is open (its countdown runs and
//    no revive was taken); a double-coins reply only while the offer shows,
//    and once. A late or repeated reply changes nothing.
//  - Pause and speed are ignored once the battle is over (BattleOver()).
//  - Every wait is in game time but the pause screen's 1.1 s close, which
//    runs while the time scale is 0.
//  - Missing scene references are skipped: a screen built without one of its
//    parts still pays its prizes.
class ResultScreen : public eng::Component {
 public:
  static constexpr int NUM_SPEEDS = 3;
  static constexpr int AD_COINS_PER_REWARD = 10;
  static constexpr float VEIL_ALPHA = 0.57f;

  // ---- scene references ----
  eng::Ref<eng::GameObject> canvasUI;  // the heads-up canvas, hidden while a result screen shows
  eng::Ref<eng::GameObject> canvasGameOver;
  eng::Ref<eng::GameObject> panelGameOverRevive;
  eng::Ref<eng::Text> reviveText;
  eng::Ref<eng::Image> reviveImage;
  eng::Ref<eng::GameObject> panelGameOver;
  eng::Ref<eng::GameObject> expBaseGameOver;
  eng::Ref<eng::GameObject> coinsBaseGameOver;
  eng::Ref<eng::GameObject> canvasSuccess;
  // Children 1..3: basic, double-experience extra and bonus rows; each row's
  // child 0 is the part that pulses.
  eng::Ref<eng::GameObject> expBaseSuccess;
  // Child 1 the amount (the campaign's row also holds the double-coins mark
  // as child 2 and the double-coins offer as child 3).
  eng::Ref<eng::GameObject> coinsBaseSuccess;
  // Holds an Animator with the states "CanvasPauseON" and "CanvasPauseOFF".
  eng::Ref<eng::GameObject> canvasPause;
  eng::Ref<eng::GameObject> getDoubleButton;
  eng::Ref<eng::GameObject> canvasBlackVeil;
  // Child 0 the victory particles, child 1 the defeat particles.
  eng::Ref<eng::GameObject> canvasParticles;
  eng::Ref<eng::GameObject> buttonPause;
  eng::Ref<eng::GameObject> noAdsAvailablePanel;
  eng::Ref<eng::Animation> adCoinsRewardVictory;
  // The one revive of the battle (of the whole run, in survival) was taken.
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
  int expCollected = 0;
  // Coins as the screen shows them: the single amount when paid, doubled for
  // display when the double-coins boost ran, doubled again by the reward.
  int coinsCollected = 0;
  std::string gotCoinSFX, gotCardSFX, gotLevelSFX;
  eng::Ref<eng::Text> basicExpText, extraExpText, premiumExpText, coinsFinalText;
  eng::Ref<eng::GameObject> levelUpIco;  // its first text shows "+" and the levels gained
  int upLevelBattlePass = 0;

  // ---- lifecycle ----
  // The window lost the focus or was minimized: a running battle pauses as
  // the pause button pauses it, and stays paused when the focus comes back.
  void OnApplicationPause(bool paused) override;
  // Escape opens or closes the pause screen as the pause button does; once
  // the battle is over, or while the pause button is hidden, it is taken and
  // does nothing.
  bool OnBackPressed() override;

  // ---- buttons, sliders ----
  void PauseButton();
  void SpeedButton();
  void Button_Revive();
  void Button_GetDouble();
  void SetSfxVolume(eng::Slider* slider);
  void SetMusicVolume(eng::Slider* slider);
  void PlayUISound(const std::string& clip);
  void CloseNoAdsPanel();

  // ---- ad replies ----
  void GetDoubleReward();
  void AdError();

  // The time scale becomes the chosen speed; the speed button shows it.
  void ApplySpeed();

  // Pays the battle (coins, experience, challenges, save), then shows the prizes.
  virtual void GetPrizes(bool success) = 0;

  // Whether the revive offer is open (its countdown runs).
  bool reviveOffered() const { return reviveOffered_; }
  // Whether the double-coins offer is shown and not yet paid.
  bool doubleOffered() const { return doubleOffered_; }

 protected:
  // `firstWait`: seconds from the end of the battle to the veil. `fadeBadges`:
  // the battle-pass badge and the double-coins mark fade in when shown.
  ResultScreen(float firstWait, bool fadeBadges) : firstWait_(firstWait), fadeBadges_(fadeBadges) {}

  // ---- what each screen decides ----
  virtual bool BattleOver() const = 0;
  // A defeat offers the revive.
  virtual bool ReviveAllowed() const = 0;
  virtual void VictoryEffects() = 0;
  // The victory's double-coins mark (shown with the double-coins boost).
  virtual eng::GameObject* DoubleCoinsMark() const = 0;
  // At the end of the victory's prize sequence: whether the double-coins
  // offer comes, and showing it.
  virtual bool OffersDoubleCoins() const = 0;
  virtual void ShowDoubleOffer();
  // The player's ad coins changed here.
  virtual void AdCoinsChanged() {}

  // ---- shared steps ----
  // The end of the battle: the wait, the veil, the particles, then the
  // victory or defeat effects.
  eng::Routine FinishRoutine(bool success);
  // Stops the music and plays the end's `clip`.
  static void EndSound(const std::string& clip, float volume);
  // The victory particles (canvasParticles child 0), or the defeat's (child 1).
  void ShowParticles(bool victory);
  // The defeat: its sound and particles, the revive offer (ReviveAllowed) with
  // its countdown or the defeat paid at once, the defeat screen faded in.
  void DefeatEffects();
  // A revive reply while the offer is open: +10 ad coins, the revive taken,
  // the particles off, the result screens faded away, the speed applied.
  // False (and nothing changed) when no offer is open.
  bool TakeRevive();
  // The coin prize `c`: paid into the purse and counted for the challenges,
  // twice with the double-coins boost; `coinsCollected` = c.
  void PayCoins(int c);
  // The experience prize from `base`: +30 % with the double-experience
  // boost, then +80 % (each truncated), paid to the player and the battle
  // pass; sets `expCollected` and `upLevelBattlePass`.
  void PayExp(std::int64_t base);
  // Shows the prizes: the defeat's two pulses or the victory's sequence.
  eng::Routine PrizesEffects(bool success);
  // Prize pulse: the object and its children grow, its first text takes the
  // value, the clip plays, they shrink back.
  eng::Routine PrizeEffect(eng::GameObject* obj, int value, std::string clip);
  eng::Routine RowPulse(eng::GameObject* obj);
  void SetSliders();
  static void FadeIn(eng::GameObject* obj);
  static void SetFirstText(eng::GameObject* obj, const std::string& text);
  static void PlayAnimation(eng::Animation* animation);
  static void SetActive(const eng::Ref<eng::GameObject>& obj, bool on);
  static eng::GameObject* Child(eng::GameObject* obj, int index);
  static int Trunc(double v);
  // Ends a victory's prize display that is still running: it changes nothing
  // more and offers nothing.
  void CancelPrizeDisplay() { ++prizeRound_; }

  bool reviveOffered_ = false;
  bool doubleOffered_ = false;

 private:
  eng::Routine ReviveCountdown();
  eng::Routine ReviveEffects();
  eng::Routine ClosePause();
  eng::Routine SuccessPrizesEffects();
  // Pause button without its click: closes the pause screen when the clock
  // stands, else stops the clock and shows the pause screen.
  void TogglePause();
  static void SetSliderLabel(eng::Text* label, float value);

  float firstWait_;
  bool fadeBadges_;
  int prizeRound_ = 0;
};
