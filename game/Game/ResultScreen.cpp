/*
 * Takes a battle from its end to the last prize, and handles pause, speed and volume on the way.
 * FinishRoutine leads to VictoryEffects or DefeatEffects; a defeat is paid at once or, when a
 * revive is offered, only after the countdown runs out unused. The ad buttons merely post a
 * request, and the reply is paid in TakeRevive or GetDoubleReward while reviveOffered_ or
 * doubleOffered_ is set. PayCoins and PayExp change the player's state and leave coinsCollected
 * and expCollected for the prize coroutines to show.
 */
#include "Game/ResultScreen.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "DMComponents/TweenyCodeIA.h"
#include "Domain/CoinMath.h"
#include "Game/BattleState.h"
#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Managers/SoundManager.h"
#include "UI/UiKit.h"
#include "Utils/EventListenersChallenges.h"

namespace {

constexpr const char* kPauseOn = "CanvasPauseON";
constexpr const char* kPauseOff = "CanvasPauseOFF";
constexpr float kPauseCloseSeconds = 1.1f;
constexpr float kFadeSeconds = 0.3f;
constexpr float kTransition = 0.5f;  // between the rows of the victory sequence
constexpr float kPulseScale = 1.3f;
constexpr float kPulseSeconds = 0.15f;
constexpr float kReviveSeconds = 5.f;

EstadoJuego* State() { return EstadoJuego::estadoJuego.get(); }

SoundManager* Sound() { return SoundManager::soundManager.get(); }

void Fade(eng::GameObject* obj, float from, float to) {
  if (obj) TweenyCodeIA::FadeInAllColors(obj, kFadeSeconds, from, to);
}

}  // namespace

// ---------------------------------------------------------------------------
// Small pieces

void ResultScreen::FadeIn(eng::GameObject* obj) { Fade(obj, 0, 1); }

void ResultScreen::SetActive(const eng::Ref<eng::GameObject>& obj, bool on) {
  if (obj) obj->SetActive(on);
}

// Passes null through, so calls can be nested and a missing row ends as null. The index must not
// be negative.
eng::GameObject* ResultScreen::Child(eng::GameObject* obj, int index) {
  return obj && index < obj->childCount() ? obj->GetChild(index) : nullptr;
}

// Converting an out-of-range double to int is undefined, so the ends are cut off first: 2.9 gives
// 2, -2.9 gives -2, 3e9 gives the largest int. The negated comparison also catches NaN, which
// gives the largest int.
int ResultScreen::Trunc(double v) {
  if (!(v < double(std::numeric_limits<int>::max()))) return std::numeric_limits<int>::max();
  if (!(v > double(std::numeric_limits<int>::min()))) return std::numeric_limits<int>::min();
  return int(std::trunc(v));
}

void ResultScreen::SetFirstText(eng::GameObject* obj, const std::string& text) {
  if (!obj) return;
  if (eng::Text* t = obj->GetComponentInChildren<eng::Text>(true)) t->text = text;
}

void ResultScreen::PlayAnimation(eng::Animation* animation) {
  if (!animation) return;
  animation->gameObject()->SetActive(true);
  animation->Play();
}

// ---------------------------------------------------------------------------
// Speed, pause, volumes

void ResultScreen::ApplySpeed() {
  // Both tables below are indexed with this, so a speedIndex out of range is pulled back to the
  // nearest valid speed.
  const int i = std::clamp(speedIndex, 0, NUM_SPEEDS - 1);
  eng::Time::SetTimeScale(timeScales[size_t(i)]);
  if (speedButtonImage) speedButtonImage->sprite = speedButtons[size_t(i)];
}

void ResultScreen::SpeedButton() {
  if (BattleOver()) return;
  speedIndex = (speedIndex + 1) % NUM_SPEEDS;
  ApplySpeed();
  ui::ClickSound();
}

void ResultScreen::PauseButton() {
  if (BattleOver()) return;
  ui::ClickSound();
  TogglePause();
}

void ResultScreen::OnApplicationPause(bool paused) {
  // Already standing (pause screen, boss panel): nothing to stop.
  if (paused && !BattleOver() && eng::Time::timeScale() != 0) TogglePause();
}

bool ResultScreen::OnBackPressed() {
  // A hidden pause button (the first-run battle): Escape does not pause either.
  if (!buttonPause || buttonPause->activeInHierarchy()) PauseButton();
  return true;
}

void ResultScreen::TogglePause() {
  // The time scale itself is the pause state: 0 means standing, whoever stopped it, and the next
  // toggle then closes the pause.
  if (eng::Time::timeScale() == 0) {
    StartCoroutine(ClosePause());
  } else {
    eng::Time::SetTimeScale(0);
    SetActive(canvasPause, true);
    if (eng::Animator* a = canvasPause ? canvasPause->GetComponent<eng::Animator>() : nullptr) a->Play(kPauseOn);
  }
}

eng::Routine ResultScreen::ClosePause() {
  if (eng::Animator* a = canvasPause ? canvasPause->GetComponent<eng::Animator>() : nullptr) a->Play(kPauseOff);
  // Real time, because the time scale is still 0 here and a scaled wait would never end. The
  // battle stands until the closing animation has had its time; only then does ApplySpeed bring
  // back the chosen speed.
  co_await eng::WaitForSecondsRealtime{kPauseCloseSeconds};
  SetActive(canvasPause, false);
  ApplySpeed();
}

void ResultScreen::SetSliders() {
  const EstadoJuego* state = State();
  const float sfx = state ? state->sfxMultiplier : 1.f;
  const float music = state ? state->musicMultiplier : 1.f;
  // The first text under each slider is its label.
  if (sfxSlider) {
    if (!sfxSliderText) sfxSliderText = sfxSlider->GetComponentInChildren<eng::Text>(true);
    // Set without notifying, so showing the stored volume does not count as the player moving the
    // slider.
    sfxSlider->SetValueWithoutNotify(sfx);
  }
  if (musicSlider) {
    if (!musicSliderText) musicSliderText = musicSlider->GetComponentInChildren<eng::Text>(true);
    musicSlider->SetValueWithoutNotify(music);
  }
  SetSliderLabel(sfxSliderText.get(), sfx);
  SetSliderLabel(musicSliderText.get(), music);
}

void ResultScreen::SetSliderLabel(eng::Text* label, float value) {
  // Rounds up to whole percent, but first takes off a sliver for float error: 0.1f * 100 is
  // slightly above 10 and would otherwise show 11%. A value of 0.554 shows 56%.
  if (label) label->text = std::to_string(int(std::ceil(double(value) * 100 - 1e-4))) + "%";
}

void ResultScreen::SetSfxVolume(eng::Slider* slider) {
  if (!slider) return;
  const float v = std::clamp(slider->value(), 0.f, 1.f);
  if (EstadoJuego* state = State()) state->sfxMultiplier = v;
  SetSliderLabel(sfxSliderText.get(), v);
}

void ResultScreen::SetMusicVolume(eng::Slider* slider) {
  if (!slider) return;
  const float v = std::clamp(slider->value(), 0.f, 1.f);
  // Stored before the sound manager is told, so the new multiplier is in place when the music
  // volume changes.
  if (EstadoJuego* state = State()) state->musicMultiplier = v;
  if (SoundManager* sm = Sound()) sm->ChangeMusicVolume();
  SetSliderLabel(musicSliderText.get(), v);
}

void ResultScreen::PlayUISound(const std::string& clip) { BattleState::PlaySfx(clip, 0.3f); }

// ---------------------------------------------------------------------------
// End of the battle

eng::Routine ResultScreen::FinishRoutine(bool success) {
  co_await eng::WaitForSeconds{firstWait_};
  SetActive(canvasUI, false);
  if (canvasBlackVeil) {
    canvasBlackVeil->SetActive(true);
    Fade(canvasBlackVeil.get(), 0, VEIL_ALPHA);
  }
  co_await eng::WaitForSeconds{0.15f};
  SetActive(canvasParticles, true);
  if (success)
    VictoryEffects();
  else
    DefeatEffects();
}

void ResultScreen::EndSound(const std::string& clip, float volume) {
  if (SoundManager* sm = Sound(); sm && sm->sourceMusic) sm->sourceMusic->Stop();
  BattleState::PlaySfx(clip, volume);
}

void ResultScreen::ShowParticles(bool victory) {
  // Child 0 holds the victory particles and child 1 the defeat ones; TakeRevive relies on the same
  // order.
  if (eng::GameObject* p = Child(canvasParticles.get(), 0)) p->SetActive(victory);
  if (eng::GameObject* p = Child(canvasParticles.get(), 1)) p->SetActive(!victory);
}

void ResultScreen::DefeatEffects() {
  EndSound(gameOverSFX, 0.2f);
  ShowParticles(false);
  // Asked once, so that the panels shown and the way the defeat is paid agree.
  const bool offer = ReviveAllowed();
  SetActive(panelGameOver, !offer);
  // An earlier countdown or revive shrinks this panel to zero scale; without the reset it would
  // open invisible.
  if (offer && panelGameOverRevive) panelGameOverRevive->transform().SetLocalScale({1, 1, 1});
  SetActive(panelGameOverRevive, offer);
  if (!offer) {
    // With no revive to wait for, the defeat is paid now; otherwise ReviveCountdown pays it when
    // the offer runs out.
    GetPrizes(false);
  } else {
    // Set before the countdown starts, so a reply during its first second is accepted too.
    reviveOffered_ = true;
    StartCoroutine(ReviveCountdown());
  }
  SetActive(canvasGameOver, true);
  FadeIn(canvasGameOver.get());
}

// ---------------------------------------------------------------------------
// Revive

eng::Routine ResultScreen::ReviveCountdown() {
  co_await eng::WaitForSeconds{1};
  if (reviveText) reviveText->text = "5";
  float t = 0;
  // t runs from 0 to 1 over 5 s of game time, a fifth for each digit: t = 0.5 shows "3".
  // TakeRevive ends the loop by setting reviveUsed.
  while (!reviveUsed && t <= 1) {
    if (reviveText) {
      const char* digit = t < 0.2f ? "5" : t < 0.4f ? "4" : t < 0.6f ? "3" : t < 0.8f ? "2" : "1";
      reviveText->text = digit;
    }
    if (reviveImage) reviveImage->fillAmount = t;
    t += eng::Time::deltaTime() / kReviveSeconds;
    co_await eng::NextFrame{};
  }
  // The run goes on after a revive, so neither the defeat panel nor the defeat prizes follow.
  if (reviveUsed) co_return;
  // The offer is over: a reward that arrives from now on pays nothing.
  reviveOffered_ = false;
  if (reviveText) reviveText->text = "0";
  if (panelGameOverRevive) {
    // Awaited, so the panel is switched off only after it has visibly shrunk.
    co_await TweenyCodeIA::ScaleGameObject(panelGameOverRevive.get(), {0, 0, 0}, 0.5f);
    panelGameOverRevive->SetActive(false);
  }
  if (panelGameOver) {
    // Starts 300 below its place and slides up to it while fading in.
    eng::RectTransform::Of(panelGameOver.get())->SetAnchoredPosition({0, -300});
    panelGameOver->SetActive(true);
    FadeIn(panelGameOver.get());
    StartCoroutine(TweenyCodeIA::MoverGameObjectRT(panelGameOver.get(), {0, 0, 0}, kFadeSeconds));
  }
  GetPrizes(false);
}

void ResultScreen::Button_Revive() {
  ui::ClickSound();
  // Only asks for the ad; nothing is granted until the reply reaches TakeRevive.
  NotificationCenter::DefaultCenter()->PostNotification(this, Msg::RewardRequest, std::string(Msg::ReviveReward));
}

bool ResultScreen::TakeRevive() {
  // Only while the offer is open: once the countdown has closed it (and the
  // defeat has been paid) or the revive was taken, a late reply grants nothing.
  if (!reviveOffered_ || reviveUsed) return false;
  // Closed before anything is paid, so a second reply for the same offer is turned away.
  reviveOffered_ = false;
  if (EstadoJuego* state = State()) CoinMath::AddTo(state->equipment.adsCoins, AD_COINS_PER_REWARD);
  AdCoinsChanged();
  // This also stops ReviveCountdown, which checks the flag every frame and then leaves without
  // paying the defeat.
  reviveUsed = true;
  if (eng::GameObject* p = Child(canvasParticles.get(), 1)) p->SetActive(false);
  SetActive(canvasParticles, false);
  StartCoroutine(ReviveEffects());
  ApplySpeed();
  return true;
}

eng::Routine ResultScreen::ReviveEffects() {
  if (canvasBlackVeil) TweenyCodeIA::FadeOutAllColors(canvasBlackVeil.get(), kFadeSeconds, VEIL_ALPHA, 0);
  if (canvasGameOver) TweenyCodeIA::FadeOutAllColors(canvasGameOver.get(), kFadeSeconds, 1, 0);
  // The shrink lasts as long as the two fades started above, so waiting for it keeps the canvases
  // on until they have faded. Without the panel there is no wait and they go off at once.
  if (panelGameOverRevive)
    co_await TweenyCodeIA::ScaleGameObject(panelGameOverRevive.get(), {0, 0, 0}, kFadeSeconds);
  SetActive(canvasBlackVeil, false);
  SetActive(panelGameOverRevive, false);
  SetActive(canvasGameOver, false);
  SetActive(canvasUI, true);
}

void ResultScreen::AdError() { SetActive(noAdsAvailablePanel, true); }

void ResultScreen::CloseNoAdsPanel() {
  ui::ClickSound();
  SetActive(noAdsAvailablePanel, false);
}

// ---------------------------------------------------------------------------
// Prizes

void ResultScreen::PayCoins(int c) {
  EstadoJuego* state = State();
  if (state) CoinMath::AddTo(state->equipment.coins, c);
  EventListenersChallenges::EL_CollectCoins(c);
  // The boost pays the same amount again and reports it again: a prize of 400 adds 800 in two
  // steps of 400. coinsCollected stays at 400, and SuccessPrizesEffects doubles it later on
  // screen.
  if (state && state->adShop.IsEquippedDoubleCoins(state->GetCurrentTime())) {
    CoinMath::AddTo(state->equipment.coins, c);
    EventListenersChallenges::EL_CollectCoins(c);
  }
  coinsCollected = c;
}

void ResultScreen::PayExp(std::int64_t e) {
  EstadoJuego* state = State();
  if (state && state->adShop.IsEquippedDoubleExp(state->GetCurrentTime())) e += Trunc(double(e) * 0.3);
  // Added on top of the boosted amount: 100 becomes 130 with the boost and then 130 + 104 = 234,
  // or 180 without it. Each bonus is cut to a whole number.
  e += Trunc(double(e) * 0.8);
  expCollected = CoinMath::Saturate(e);
  // Cleared first, so a level gained in an earlier battle is not shown again when there is no
  // state to ask.
  upLevelBattlePass = 0;
  if (state) {
    state->equipment.AddExp(expCollected);
    upLevelBattlePass = state->battlePass.AddExp(expCollected);
  }
}

// The clip name is taken by value because the coroutine outlives the call and plays it only after
// the wait.
eng::Routine ResultScreen::PrizeEffect(eng::GameObject* obj, int value, std::string clip) {
  if (!obj) co_return;
  // The object can be destroyed during the wait; the reference shows that afterwards, while the
  // bare pointer would dangle.
  const eng::Ref<eng::GameObject> target(obj);
  TweenyCodeIA::ScaleGameObjectAndChilds(obj, {kPulseScale, kPulseScale, kPulseScale}, kPulseSeconds);
  co_await eng::WaitForSeconds{kPulseSeconds};
  if (!target) co_return;
  // The number changes while the row is at its largest, between the growing and the shrinking half
  // of the pulse.
  SetFirstText(target.get(), std::to_string(value));
  BattleState::PlaySfx(clip, 0.5f);
  TweenyCodeIA::ScaleGameObjectAndChilds(target.get(), {1, 1, 1}, kPulseSeconds);
}

eng::Routine ResultScreen::RowPulse(eng::GameObject* obj) {
  if (!obj) co_return;
  const eng::Ref<eng::GameObject> target(obj);
  TweenyCodeIA::ScaleGameObjectAndChilds(obj, {kPulseScale, kPulseScale, kPulseScale}, kPulseSeconds);
  co_await eng::WaitForSeconds{kPulseSeconds};
  if (target) TweenyCodeIA::ScaleGameObjectAndChilds(target.get(), {1, 1, 1}, kPulseSeconds);
}

eng::Routine ResultScreen::PrizesEffects(bool success) {
  if (success) {
    co_await SuccessPrizesEffects();
    co_return;
  }
  co_await eng::WaitForSeconds{0.3f};
  // A prize of 0 gets no pulse and no sound, and its row keeps the text it had.
  if (expCollected > 0) StartCoroutine(PrizeEffect(expBaseGameOver.get(), expCollected, gotCardSFX));
  co_await eng::WaitForSeconds{0.2f};
  if (coinsCollected > 0) StartCoroutine(PrizeEffect(coinsBaseGameOver.get(), coinsCollected, gotCoinSFX));
}

eng::Routine ResultScreen::SuccessPrizesEffects() {
  const EstadoJuego* state = State();
  // A missing row comes out as null, and RowPulse then ends at once, so the sequence goes on
  // without it.
  auto row = [this](int index) { return Child(Child(expBaseSuccess.get(), index), 0); };
  // A new wave's set-up ends this display wherever it stands.
  const int round = prizeRound_;
  // Must be asked after every wait: the round kept at the start differs from prizeRound_ once a
  // new wave is set up, and going on would write old prizes into its fresh rows.
  auto over = [this, round] { return round != prizeRound_; };
  co_await eng::WaitForSeconds{kTransition};
  if (over()) co_return;

  if (basicExpText) basicExpText->text = std::to_string(expCollected);
  StartCoroutine(RowPulse(row(1)));
  co_await eng::WaitForSeconds{kTransition};
  if (over()) co_return;

  // Fetched again because the state may have changed hands or gone during the waits; the boost is
  // likewise judged at this moment.
  state = State();
  if (state && state->adShop.IsEquippedDoubleExp(state->GetCurrentTime()) && extraExpText)
    extraExpText->text = std::to_string(Trunc(double(expCollected) * 0.3));
  StartCoroutine(RowPulse(row(2)));
  co_await eng::WaitForSeconds{kTransition};
  if (over()) co_return;

  if (premiumExpText) premiumExpText->text = std::to_string(Trunc(double(expCollected) * 0.8));
  // Awaited, unlike the rows before, so the level badge waits for this pulse to reach its peak.
  co_await RowPulse(row(3));
  if (over()) co_return;
  co_await eng::WaitForSeconds{0.2f};
  if (over()) co_return;

  // The badge appears only when the experience raised the battle pass, with the number of levels
  // gained.
  if (upLevelBattlePass > 0 && levelUpIco) {
    levelUpIco->SetActive(true);
    if (fadeBadges_) FadeIn(levelUpIco.get());
    SetFirstText(levelUpIco.get(), "+" + std::to_string(upLevelBattlePass));
    BattleState::PlaySfx(gotLevelSFX, 0.5f);
  }
  co_await eng::WaitForSeconds{kTransition};
  if (over()) co_return;

  eng::GameObject* amount = Child(coinsBaseSuccess.get(), 1);
  if (coinsFinalText) coinsFinalText->text = std::to_string(coinsCollected);
  StartCoroutine(RowPulse(amount));

  state = State();
  if (state && state->adShop.IsEquippedDoubleCoins(state->GetCurrentTime())) {
    co_await eng::WaitForSeconds{1};
    if (over()) co_return;
    if (eng::GameObject* mark = DoubleCoinsMark()) {
      mark->SetActive(true);
      if (fadeBadges_) FadeIn(mark);
    }
    // Display only: the boost was paid with the prize.
    coinsCollected = CoinMath::Add(coinsCollected, coinsCollected);
    if (coinsFinalText) coinsFinalText->text = std::to_string(coinsCollected);
    BattleState::PlaySfx(gotCoinSFX, 0.5f);
    StartCoroutine(RowPulse(amount));
  } else {
    co_await eng::WaitForSeconds{kPulseSeconds};
    if (over()) co_return;
  }
  co_await eng::WaitForSeconds{kTransition};
  if (over()) co_return;

  // Comes last because GetDoubleReward pays coinsCollected, which has its final value only now. An
  // offer opened before the boost step would pay half as much.
  if (OffersDoubleCoins()) {
    ShowDoubleOffer();
    doubleOffered_ = true;
  }
}

// ---------------------------------------------------------------------------
// Double coins

void ResultScreen::ShowDoubleOffer() { SetActive(getDoubleButton, true); }

void ResultScreen::Button_GetDouble() {
  ui::ClickSound();
  // Posts the request only; the coins come with the reply, in GetDoubleReward.
  NotificationCenter::DefaultCenter()->PostNotification(this, Msg::RewardRequest,
                                                        std::string(Msg::GetDoubleReward));
}

void ResultScreen::GetDoubleReward() {
  // Paid once, and only for an offer on screen.
  if (!doubleOffered_) return;
  // Cleared first, so a repeated reply finds no open offer.
  doubleOffered_ = false;
  SetActive(getDoubleButton, false);
  PlayAnimation(adCoinsRewardVictory.get());
  if (EstadoJuego* state = State()) {
    CoinMath::AddTo(state->equipment.adsCoins, AD_COINS_PER_REWARD);
    AdCoinsChanged();
    // Pays the amount on screen once more. A prize of 400 with the coin boost was paid as 800 and
    // stands here as 800, so another 800 is added.
    CoinMath::AddTo(state->equipment.coins, coinsCollected);
    state->Guardar();
  }
  // Doubled only after the payment above; the other way round, the player would get twice the
  // offer.
  coinsCollected = CoinMath::Add(coinsCollected, coinsCollected);
  StartCoroutine(PrizeEffect(Child(coinsBaseSuccess.get(), 1), coinsCollected, gotCoinSFX));
}
