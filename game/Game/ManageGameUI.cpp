#include "Game/ManageGameUI.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <eng/audio.h>

#include "DMComponents/MultiLangTextController.h"
#include "DMComponents/TweenyCodeIA.h"
#include "Domain/CoinMath.h"
#include "Game/BattleState.h"
#include "Game/ManageGame.h"
#include "Game/ManageGameAI.h"
#include "Game/ManageGameCardsDrop.h"
#include "Game/ManageGameCoins.h"
#include "Game/ManageGameTutorial.h"
#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Managers/SoundManager.h"
#include "Online/CustomLobbyManager.h"
#include "Scriptables/Levels.h"
#include "Services/Analytics.h"
#include "UI/UiKit.h"
#include "Utils/EventListenersChallenges.h"
#include "Utils/ManagePrizes.h"

namespace {

constexpr const char* kPauseOn = "CanvasPauseON";
constexpr const char* kPauseOff = "CanvasPauseOFF";
constexpr float kPauseCloseSeconds = 1.1f;
constexpr float kFadeSeconds = 0.3f;
constexpr float kTransition = 0.5f;  // between the rows of the victory sequence
constexpr float kPulseScale = 1.3f;
constexpr float kPulseSeconds = 0.15f;
constexpr float kReviveSeconds = 5.f;
constexpr int kLevelsPerBoss = 26;
constexpr int kLastWorld = 17;

EstadoJuego* State() { return EstadoJuego::estadoJuego.get(); }

SoundManager* Sound() { return SoundManager::soundManager.get(); }

void StopMusic() {
  if (SoundManager* sm = Sound(); sm && sm->sourceMusic) sm->sourceMusic->Stop();
}

int Trunc(double v) {
  if (!(v < double(std::numeric_limits<int>::max()))) return std::numeric_limits<int>::max();
  if (!(v > double(std::numeric_limits<int>::min()))) return std::numeric_limits<int>::min();
  return int(std::trunc(v));
}

void FadeIn(eng::GameObject* obj, float from, float to) {
  if (obj) TweenyCodeIA::FadeInAllColors(obj, kFadeSeconds, from, to);
}

void SetActive(const eng::Ref<eng::GameObject>& obj, bool on) {
  if (obj) obj->SetActive(on);
}

eng::GameObject* Child(eng::GameObject* obj, int index) {
  return obj && index < obj->childCount() ? obj->GetChild(index) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Lifecycle

void ManageGameUI::Awake() {
  gameFinished = false;
  RegisterMessage(Msg::GameOver, NotificationHandler([this](const Notification& n) {
                    GameOver(n.DataOr(Msg::GAME_OVER_TIME_RAN_OUT));
                  }));
  RegisterMessage(Msg::GameSuccess, [this] { GameSuccess(); });
  RegisterMessage(Msg::ReviveReward, [this] { ReviveReward(); });
  RegisterMessage(Msg::GetDoubleReward, [this] { GetDoubleReward(); });
  RegisterMessage(Msg::AdError, [this] { AdError(); });
}

void ManageGameUI::Start() {
  EstadoJuego* state = State();
  if (state && state->isFirstTime) {
    SetActive(buttonPause, false);
    SetActive(buttonExitGameOver, false);
    SetActive(buttonExitSuccess, false);
    SetActive(buttonContinueSuccess, false);
  }
  NotificationCenter* bus = NotificationCenter::DefaultCenter();
  for (const char* name : {Msg::GameOver, Msg::GameSuccess, Msg::ReviveReward, Msg::GetDoubleReward, Msg::AdError})
    bus->AddObserver(this, name);

  isHistoryMode = bool(ManageGame::Instance);
  gameFinished = false;
  if (!tutorialManager) tutorialManager = eng::FindObjectOfType<ManageGameTutorial>(true);

  // A save from elsewhere may hold any number: keep the speed among the three.
  speedIndex = isHistoryMode ? (state ? state->speedIndex : 0) : 1;
  if (speedIndex < 0 || speedIndex >= NUM_SPEEDS) speedIndex = 0;

  if (manageGameAI && manageGameAI->IsBossLevel() && !skipBossPanel) {
    if (SoundManager* sm = Sound(); sm && !bossBGM.empty())
      sm->PlaySelectedBGM(0.5f, eng::AudioClip::Load(bossBGM));
    ShowBossPanel();
  } else {
    ApplySpeed();
  }
  SetSliders();
}

void ManageGameUI::OnDestroy() {
  if (NotificationCenter* bus = NotificationCenter::DefaultCenter(false)) {
    for (const char* name : {Msg::GameOver, Msg::GameSuccess, Msg::ReviveReward, Msg::GetDoubleReward, Msg::AdError})
      bus->RemoveObserver(this, name);
  }
}

// ---------------------------------------------------------------------------
// Speed, pause, boss panel, volumes

void ManageGameUI::ApplySpeed() {
  const int i = std::clamp(speedIndex, 0, NUM_SPEEDS - 1);
  eng::Time::SetTimeScale(timeScales[size_t(i)]);
  if (speedButtonImage) speedButtonImage->sprite = speedButtons[size_t(i)];
}

void ManageGameUI::SpeedButton() {
  if (gameFinished) return;
  speedIndex = (speedIndex + 1) % NUM_SPEEDS;
  ApplySpeed();
  ui::ClickSound();
}

void ManageGameUI::PauseButton() {
  if (gameFinished) return;
  ui::ClickSound();
  TogglePause();
}

void ManageGameUI::OnApplicationPause(bool paused) {
  // Already standing (pause screen, boss panel): nothing to stop.
  if (paused && !gameFinished && eng::Time::timeScale() != 0) TogglePause();
}

bool ManageGameUI::OnBackPressed() {
  // The first-run battle hides the pause button: Escape does not pause it either.
  if (!buttonPause || buttonPause->activeInHierarchy()) PauseButton();
  return true;
}

void ManageGameUI::TogglePause() {
  if (eng::Time::timeScale() == 0) {
    StartCoroutine(ClosePause());
  } else {
    eng::Time::SetTimeScale(0);
    SetActive(canvasPause, true);
    if (eng::Animator* a = canvasPause ? canvasPause->GetComponent<eng::Animator>() : nullptr) a->Play(kPauseOn);
  }
}

eng::Routine ManageGameUI::ClosePause() {
  if (eng::Animator* a = canvasPause ? canvasPause->GetComponent<eng::Animator>() : nullptr) a->Play(kPauseOff);
  co_await eng::WaitForSecondsRealtime{kPauseCloseSeconds};
  SetActive(canvasPause, false);
  ApplySpeed();
}

void ManageGameUI::ShowBossPanel() {
  eng::Time::SetTimeScale(0);
  EstadoJuego* state = State();
  SetActive(bossInfoText, state && state->levelsProgress.laps == 0);
  const int level = state ? state->levelsProgress.indexCurrentGameLevel : 0;
  const int index = (level + 1) / kLevelsPerBoss - 1;
  for (std::size_t i = 0; i < bossesImages.size(); ++i) SetActive(bossesImages[i], int(i) == index);
  for (std::size_t i = 0; i < bossesNames.size(); ++i) SetActive(bossesNames[i], int(i) == index);
  SetActive(CanvasBoss, true);
}

void ManageGameUI::HideBossPanel() {
  SetActive(CanvasBoss, false);
  ApplySpeed();
}

void ManageGameUI::SetSliders() {
  const EstadoJuego* state = State();
  const float sfx = state ? state->sfxMultiplier : 1.f;
  const float music = state ? state->musicMultiplier : 1.f;
  // The first text under each slider is its label.
  if (sfxSlider) {
    if (!sfxSliderText) sfxSliderText = sfxSlider->GetComponentInChildren<eng::Text>(true);
    sfxSlider->SetValueWithoutNotify(sfx);
  }
  if (musicSlider) {
    if (!musicSliderText) musicSliderText = musicSlider->GetComponentInChildren<eng::Text>(true);
    musicSlider->SetValueWithoutNotify(music);
  }
  SetSliderLabel(sfxSliderText.get(), sfx);
  SetSliderLabel(musicSliderText.get(), music);
}

void ManageGameUI::SetSliderLabel(eng::Text* label, float value) {
  if (label) label->text = std::to_string(int(std::ceil(double(value) * 100 - 1e-4))) + "%";
}

void ManageGameUI::SetSfxVolume(eng::Slider* slider) {
  if (!slider) return;
  const float v = std::clamp(slider->value(), 0.f, 1.f);
  if (EstadoJuego* state = State()) state->sfxMultiplier = v;
  SetSliderLabel(sfxSliderText.get(), v);
}

void ManageGameUI::SetMusicVolume(eng::Slider* slider) {
  if (!slider) return;
  const float v = std::clamp(slider->value(), 0.f, 1.f);
  if (EstadoJuego* state = State()) state->musicMultiplier = v;
  if (SoundManager* sm = Sound()) sm->ChangeMusicVolume();
  SetSliderLabel(musicSliderText.get(), v);
}

void ManageGameUI::PlayUISound(const std::string& clip) { BattleState::PlaySfx(clip, 0.3f); }

// ---------------------------------------------------------------------------
// End of the battle

void ManageGameUI::GameOver(int reason) {
  if (gameFinished) return;
  eng::Time::SetTimeScale(1);
  gameFinished = true;
  StartCoroutine(FinishRoutine(false));
  Analytics::LogEvent("game_over", {{"reason", reason == Msg::GAME_OVER_TIME_RAN_OUT ? "time" : "fortress"}});
}

void ManageGameUI::GameSuccess() {
  if (gameFinished) return;
  eng::Time::SetTimeScale(1);
  gameFinished = true;
  StartCoroutine(FinishRoutine(true));
  Analytics::LogEvent("game_success");
}

eng::Routine ManageGameUI::FinishRoutine(bool success) {
  co_await eng::WaitForSeconds{3};
  SetActive(canvasUI, false);
  if (canvasBlackVeil) {
    canvasBlackVeil->SetActive(true);
    FadeIn(canvasBlackVeil.get(), 0, VEIL_ALPHA);
  }
  co_await eng::WaitForSeconds{0.15f};
  SetActive(canvasParticles, true);
  if (success)
    VictoryEffects();
  else
    DefeatEffects();
}

void ManageGameUI::VictoryEffects() {
  StopMusic();
  BattleState::PlaySfx(victorySFX, 0.1f);
  EstadoJuego* state = State();
  if (state && state->isFirstTime) {
    // The first-run battle hands over to its tutorial with a starting army.
    if (state->unitAttributes.size() > 29) state->unitAttributes[29].collectedCards = 10;
    state->equipment.cards[0] = -1;
    state->equipment.army[0] = 0;
    state->equipment.fortress = 0;
    if (!state->cardAttributes.empty()) state->cardAttributes[0].collectedCards = 10;
    if (tutorialManager) tutorialManager->NextStep();
    return;
  }
  if (eng::GameObject* p = Child(canvasParticles.get(), 0)) p->SetActive(true);
  if (eng::GameObject* p = Child(canvasParticles.get(), 1)) p->SetActive(false);
  const int level = state ? state->levelsProgress.indexCurrentGameLevel : 0;
  if (isHistoryMode && level >= LAST_LEVEL && level <= LAST_LEVEL_RANGE_END) {
    SetActive(canvasLastSuccess, true);
    FadeIn(canvasLastSuccess.get(), 0, 1);
    if (state) {
      // The final win adds its cards to those the player already has.
      if (state->unitAttributes.size() > size_t(FINAL_PRIZE_UNIT))
        CoinMath::AddTo(state->unitAttributes[FINAL_PRIZE_UNIT].collectedCards, FINAL_PRIZE_CARDS);
      CoinMath::AddTo(state->equipment.coins, FINAL_PRIZE_COINS);
    }
  } else {
    SetActive(canvasSuccess, true);
    FadeIn(canvasSuccess.get(), 0, 1);
  }
  GetPrizes(true);
}

void ManageGameUI::DefeatEffects() {
  StopMusic();
  BattleState::PlaySfx(gameOverSFX, 0.2f);
  if (eng::GameObject* p = Child(canvasParticles.get(), 0)) p->SetActive(false);
  if (eng::GameObject* p = Child(canvasParticles.get(), 1)) p->SetActive(true);
  const EstadoJuego* state = State();
  bool offer = true;
  if (reviveUsed)
    offer = false;
  else if (!isHistoryMode)
    offer = false;
  else if (state && state->bonusLevel)
    offer = false;
  else if (Levels::GetProgressWorld(false) == kLastWorld && manageGameAI && manageGameAI->IsBossLevel())
    offer = false;

  SetActive(panelGameOver, !offer);
  if (offer && panelGameOverRevive) panelGameOverRevive->transform().SetLocalScale({1, 1, 1});
  SetActive(panelGameOverRevive, offer);
  if (!offer) {
    GetPrizes(false);
  } else {
    reviveOffered_ = true;
    StartCoroutine(ReviveCountdown());
  }
  SetActive(canvasGameOver, true);
  FadeIn(canvasGameOver.get(), 0, 1);
}

// ---------------------------------------------------------------------------
// Revive

eng::Routine ManageGameUI::ReviveCountdown() {
  co_await eng::WaitForSeconds{1};
  if (reviveText) reviveText->text = "5";
  float t = 0;
  while (!reviveUsed && t <= 1) {
    if (reviveText) {
      const char* digit = t < 0.2f ? "5" : t < 0.4f ? "4" : t < 0.6f ? "3" : t < 0.8f ? "2" : "1";
      reviveText->text = digit;
    }
    if (reviveImage) reviveImage->fillAmount = t;
    t += eng::Time::deltaTime() / kReviveSeconds;
    co_await eng::NextFrame{};
  }
  if (reviveUsed) co_return;
  // The offer is over: a reward that arrives from now on pays nothing.
  reviveOffered_ = false;
  if (reviveText) reviveText->text = "0";
  if (panelGameOverRevive) {
    co_await TweenyCodeIA::ScaleGameObject(panelGameOverRevive.get(), {0, 0, 0}, 0.5f);
    panelGameOverRevive->SetActive(false);
  }
  if (panelGameOver) {
    eng::RectTransform::Of(panelGameOver.get())->SetAnchoredPosition({0, -300});
    panelGameOver->SetActive(true);
    FadeIn(panelGameOver.get(), 0, 1);
    StartCoroutine(TweenyCodeIA::MoverGameObjectRT(panelGameOver.get(), {0, 0, 0}, kFadeSeconds));
  }
  GetPrizes(false);
}

void ManageGameUI::Button_Revive() {
  ui::ClickSound();
  NotificationCenter::DefaultCenter()->PostNotification(this, Msg::RewardRequest, std::string(Msg::ReviveReward));
}

void ManageGameUI::ReviveReward() {
  // Only while the offer is open: once the countdown has closed it (and the
  // defeat has been paid) or the revive was taken, a late reply grants nothing.
  if (!reviveOffered_ || reviveUsed) return;
  reviveOffered_ = false;
  PlayAnimation(adCoinsReward.get());
  if (EstadoJuego* state = State()) CoinMath::AddTo(state->equipment.adsCoins, AD_COINS_PER_REWARD);
  reviveUsed = true;
  gameFinished = false;
  if (eng::GameObject* p = Child(canvasParticles.get(), 1)) p->SetActive(false);
  SetActive(canvasParticles, false);
  StartCoroutine(ReviveEffects());
  ApplySpeed();
  if (ManageGame* game = ManageGame::Instance.get()) game->Revive();
}

eng::Routine ManageGameUI::ReviveEffects() {
  if (canvasBlackVeil) TweenyCodeIA::FadeOutAllColors(canvasBlackVeil.get(), kFadeSeconds, VEIL_ALPHA, 0);
  if (canvasGameOver) TweenyCodeIA::FadeOutAllColors(canvasGameOver.get(), kFadeSeconds, 1, 0);
  if (panelGameOverRevive)
    co_await TweenyCodeIA::ScaleGameObject(panelGameOverRevive.get(), {0, 0, 0}, kFadeSeconds);
  SetActive(canvasBlackVeil, false);
  SetActive(panelGameOverRevive, false);
  SetActive(canvasGameOver, false);
  SetActive(canvasUI, true);
}

void ManageGameUI::AdError() { SetActive(noAdsAvailablePanel, true); }

void ManageGameUI::CloseNoAdsPanel() {
  ui::ClickSound();
  SetActive(noAdsAvailablePanel, false);
}

void ManageGameUI::PlayAnimation(eng::Animation* animation) {
  if (!animation) return;
  animation->gameObject()->SetActive(true);
  animation->Play();
}

// ---------------------------------------------------------------------------
// Prizes

int ManageGameUI::KillsThisBattle() const {
  // The online battle reports its own statistics once it exists.
  const ManageGame* game = ManageGame::Instance.get();
  return game ? game->totalUnitsKilled : 0;
}

float ManageGameUI::RemainingTime() const {
  const ManageGame* game = ManageGame::Instance.get();
  return game ? game->GetRemainingTime() : std::numeric_limits<float>::infinity();
}

void ManageGameUI::GetPrizes(bool success) {
  EstadoJuego* state = State();
  if (state) state->speedIndex = speedIndex;
  GetCoinsPrize(success);
  GetExpPrize(success);
  if (isHistoryMode) {
    if (ManageGame* game = ManageGame::Instance.get()) game->NotifyChallenges(success);
  }
  if (success) {
    if (state) state->numTotalSuccessGames = CoinMath::Add(state->numTotalSuccessGames, 1);
    if (isHistoryMode) {
      if (state && state->levels) state->levels->CheckProgressOnSuccessLevel();
      GetCards();
    }
    ManagePrizes::SavePrizes(prizePool);
    StartCoroutine(PrizesCardsEffects());
  }
  if (state) state->Guardar();
  StartCoroutine(PrizesEffects(success));
}

void ManageGameUI::GetCoinsPrize(bool success) {
  EstadoJuego* state = State();
  int c = success ? 100 : 0;
  if (success && isHistoryMode && state && state->bonusLevel) {
    c = CoinMath::Saturate(std::int64_t(Levels::GetProgressWorld(true)) * 2000 + 15000);
    state->bonusShowing = false;
    state->challenges.EventListener(ChallengeTypes::DEFEAT_BONUS_LEVEL, 1);
  }
  if (success && manageGameAI && manageGameAI->IsBossLevel()) {
    c = 10000;
    if (state) {
      state->bonusShowing = false;
      state->challenges.EventListener(ChallengeTypes::DEFEAT_BOSS, 1);
    }
  }
  const int packs = ManageGameCoins::Instance ? ManageGameCoins::Instance->totalCoinsPacksCollected : 0;
  if (!possibleRewardCoins.empty()) {
    for (int i = 0; i < packs; ++i) {
      const int k = eng::Random::Range(0, int(possibleRewardCoins.size()));
      c = CoinMath::Add(c, possibleRewardCoins[size_t(k)]);
    }
  }
  if (state) CoinMath::AddTo(state->equipment.coins, c);
  EventListenersChallenges::EL_CollectCoins(c);
  if (state && state->adShop.IsEquippedDoubleCoins(state->GetCurrentTime())) {
    CoinMath::AddTo(state->equipment.coins, c);
    EventListenersChallenges::EL_CollectCoins(c);
  }
  coinsCollected = c;
}

void ManageGameUI::GetExpPrize(bool success) {
  EstadoJuego* state = State();
  const int k = KillsThisBattle();
  std::int64_t e = success ? 20 : 0;
  if (k > 0) e += std::int64_t(5) * k;
  if (!success && RemainingTime() < 60) e += 10;
  if (state && state->adShop.IsEquippedDoubleExp(state->GetCurrentTime())) e += Trunc(double(e) * 0.3);
  e += Trunc(double(e) * 0.8);
  expCollected = CoinMath::Saturate(e);
  upLevelBattlePass = 0;
  if (state) {
    state->equipment.AddExp(expCollected);
    upLevelBattlePass = state->battlePass.AddExp(expCollected);
  }
}

void ManageGameUI::GetCards() {
  const int n = ManageGameCardsDrop::Instance ? ManageGameCardsDrop::Instance->totalCardsCollected : 0;
  if (n > 0) prizePool = ManagePrizes::GetHazardPrizes(n, "", "", true, {}, PrizeOriginTypes::ON_GAME, 0);
}

eng::Routine ManageGameUI::PrizesCardsEffects() {
  if (!isHistoryMode) co_return;
  co_await eng::WaitForSeconds{0.8f};
  ManagePrizes::LoadGotPrize(prizePool, PrizeOriginTypes::ON_GAME, false);
}

void ManageGameUI::SetFirstText(eng::GameObject* obj, const std::string& text) {
  if (!obj) return;
  if (eng::Text* t = obj->GetComponentInChildren<eng::Text>(true)) t->text = text;
}

eng::Routine ManageGameUI::PrizeEffect(eng::GameObject* obj, int value, std::string clip) {
  if (!obj) co_return;
  const eng::Ref<eng::GameObject> target(obj);
  TweenyCodeIA::ScaleGameObjectAndChilds(obj, {kPulseScale, kPulseScale, kPulseScale}, kPulseSeconds);
  co_await eng::WaitForSeconds{kPulseSeconds};
  if (!target) co_return;
  SetFirstText(target.get(), std::to_string(value));
  BattleState::PlaySfx(clip, 0.5f);
  TweenyCodeIA::ScaleGameObjectAndChilds(target.get(), {1, 1, 1}, kPulseSeconds);
}

eng::Routine ManageGameUI::RowPulse(eng::GameObject* obj) {
  if (!obj) co_return;
  const eng::Ref<eng::GameObject> target(obj);
  TweenyCodeIA::ScaleGameObjectAndChilds(obj, {kPulseScale, kPulseScale, kPulseScale}, kPulseSeconds);
  co_await eng::WaitForSeconds{kPulseSeconds};
  if (target) TweenyCodeIA::ScaleGameObjectAndChilds(target.get(), {1, 1, 1}, kPulseSeconds);
}

eng::Routine ManageGameUI::PrizesEffects(bool success) {
  if (success) {
    co_await SuccessPrizesEffects();
    co_return;
  }
  co_await eng::WaitForSeconds{0.3f};
  if (expCollected > 0) StartCoroutine(PrizeEffect(expBaseGameOver.get(), expCollected, gotCardSFX));
  co_await eng::WaitForSeconds{0.2f};
  if (coinsCollected > 0) StartCoroutine(PrizeEffect(coinsBaseGameOver.get(), coinsCollected, gotCoinSFX));
}

eng::Routine ManageGameUI::SuccessPrizesEffects() {
  const EstadoJuego* state = State();
  auto row = [this](int index) { return Child(Child(expBaseSuccess.get(), index), 0); };
  co_await eng::WaitForSeconds{kTransition};

  if (basicExpText) basicExpText->text = std::to_string(expCollected);
  StartCoroutine(RowPulse(row(1)));
  co_await eng::WaitForSeconds{kTransition};

  if (state && state->adShop.IsEquippedDoubleExp(state->GetCurrentTime()) && extraExpText)
    extraExpText->text = std::to_string(Trunc(double(expCollected) * 0.3));
  StartCoroutine(RowPulse(row(2)));
  co_await eng::WaitForSeconds{kTransition};

  if (premiumExpText) premiumExpText->text = std::to_string(Trunc(double(expCollected) * 0.8));
  co_await RowPulse(row(3));
  co_await eng::WaitForSeconds{0.2f};

  if (upLevelBattlePass > 0 && levelUpIco) {
    levelUpIco->SetActive(true);
    SetFirstText(levelUpIco.get(), "+" + std::to_string(upLevelBattlePass));
    BattleState::PlaySfx(gotLevelSFX, 0.5f);
  }
  co_await eng::WaitForSeconds{kTransition};

  eng::GameObject* amount = Child(coinsBaseSuccess.get(), 1);
  if (coinsFinalText) coinsFinalText->text = std::to_string(coinsCollected);
  StartCoroutine(RowPulse(amount));

  if (state && state->adShop.IsEquippedDoubleCoins(state->GetCurrentTime())) {
    co_await eng::WaitForSeconds{1};
    if (eng::GameObject* mark = Child(coinsBaseSuccess.get(), 2)) mark->SetActive(true);
    // Display only: the boost was paid with the prize.
    coinsCollected = CoinMath::Add(coinsCollected, coinsCollected);
    if (coinsFinalText) coinsFinalText->text = std::to_string(coinsCollected);
    BattleState::PlaySfx(gotCoinSFX, 0.5f);
    StartCoroutine(RowPulse(amount));
  } else {
    co_await eng::WaitForSeconds{kPulseSeconds};
  }
  co_await eng::WaitForSeconds{kTransition};

  state = State();
  const bool bonus = isHistoryMode && state && state->bonusLevel;
  if (state && state->numTotalSuccessGames % 3 == 0 && !bonus) {
    if (eng::GameObject* offer = Child(coinsBaseSuccess.get(), 3)) offer->SetActive(true);
    SetActive(getDoubleButton, true);
    doubleOffered_ = true;
  }
}

// ---------------------------------------------------------------------------
// Double coins

void ManageGameUI::Button_GetDouble() {
  ui::ClickSound();
  NotificationCenter::DefaultCenter()->PostNotification(this, Msg::RewardRequest,
                                                        std::string(Msg::GetDoubleReward));
}

void ManageGameUI::GetDoubleReward() {
  // Paid once, and only for an offer on screen.
  if (!doubleOffered_) return;
  doubleOffered_ = false;
  SetActive(getDoubleButton, false);
  PlayAnimation(adCoinsRewardVictory.get());
  EstadoJuego* state = State();
  if (state) {
    CoinMath::AddTo(state->equipment.adsCoins, AD_COINS_PER_REWARD);
    CoinMath::AddTo(state->equipment.coins, coinsCollected);
    state->Guardar();
  }
  coinsCollected = CoinMath::Add(coinsCollected, coinsCollected);
  StartCoroutine(PrizeEffect(Child(coinsBaseSuccess.get(), 1), coinsCollected, gotCoinSFX));
}

// ---------------------------------------------------------------------------
// Leaving

void ManageGameUI::Button_Exit() {
  ui::ClickSound();
  gameFinished = false;
  EstadoJuego* state = State();
  if (state) {
    state->speedIndex = speedIndex;
    state->Guardar();
  }
  if (eng::Time::timeScale() == 0) Analytics::LogEvent("exit_level_from_pause");
  eng::Time::SetTimeScale(1);
  if (state) state->nextScene = "MainScene";
  eng::SceneManager::LoadScene("LoadingGameScene");
}

void ManageGameUI::Button_Retry() {
  ui::ClickSound();
  gameFinished = false;
  // Leaving from the pause screen: the loading screen waits on game time.
  eng::Time::SetTimeScale(1);
  if (EstadoJuego* state = State()) state->nextScene = "GameScene";
  eng::SceneManager::LoadScene("LoadingGameScene");
  Analytics::LogEvent("retry_level");
}

void ManageGameUI::Button_Next() {
  if (EstadoJuego* state = State(); state && state->levels) state->levels->LoadNextGameLevel();
  ui::ClickSound();
  gameFinished = false;
  eng::SceneManager::LoadScene("StageSelectScene");
}

void ManageGameUI::Button_NextOnlineGame() {
  ui::ClickSound();
  gameFinished = false;
  CustomLobbyManager::ExitGame();
}
