/*
 * Takes a campaign or online battle from its introduction to its result and out to the next scene.
 * GameOver and GameSuccess both pass through the gameFinished flag, so the first outcome to arrive
 * wins and the later one is dropped until a revive or a leaving button clears the flag. A victory
 * goes through VictoryEffects to GetPrizes, which credits coins, experience, challenges, campaign
 * progress and cards before it saves, and starts the display routines last. Whether a ManageGame
 * exists decides isHistoryMode, and with it which rewards, offers and screens apply. The time
 * scale is shared with the whole game: the boss panel stops it, and the battle's end and the exit
 * and retry buttons put it back to 1.
 */
#include "Game/ManageGameUI.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <eng/audio.h>

#include "Domain/CoinMath.h"
#include "Game/ManageGame.h"
#include "Game/ManageGameAI.h"
#include "Game/ManageGameCardsDrop.h"
#include "Game/ManageGameCoins.h"
#include "Game/ManageGameTutorial.h"
#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Managers/SoundManager.h"
#include "Online/CustomLobby/CustomLobbyManager.h"
#include "Scriptables/Levels.h"
#include "Services/Analytics.h"
#include "UI/UiKit.h"
#include "Utils/EventListenersChallenges.h"
#include "Utils/ManagePrizes.h"

namespace {

constexpr int kLevelsPerBoss = 26;
// Worlds are counted from 0, so this is the last of the 18.
constexpr int kLastWorld = 17;

EstadoJuego* State() { return EstadoJuego::estadoJuego.get(); }

SoundManager* Sound() { return SoundManager::soundManager.get(); }

}  // namespace

// ---------------------------------------------------------------------------
// Lifecycle

void ManageGameUI::Awake() {
  // The flag is static and does not belong to one scene's component, so it is cleared here and
  // again in Start.
  gameFinished = false;
  // A GameOver message without a reason counts as the countdown running out, while a direct call
  // without an argument counts as the fortress falling.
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
  // The names observed here must match those registered in Awake and those removed in OnDestroy.
  NotificationCenter* bus = NotificationCenter::DefaultCenter();
  for (const char* name : {Msg::GameOver, Msg::GameSuccess, Msg::ReviveReward, Msg::GetDoubleReward, Msg::AdError})
    bus->AddObserver(this, name);

  // This replaces whatever the scene holds. Online battles have no ManageGame, so they also ignore
  // the saved speed and start at index 1.
  isHistoryMode = bool(ManageGame::Instance);
  gameFinished = false;
  if (!tutorialManager) tutorialManager = eng::FindObjectOfType<ManageGameTutorial>(true);

  // A save from elsewhere may hold any number: keep the speed among the three.
  speedIndex = isHistoryMode ? (state ? state->speedIndex : 0) : 1;
  if (speedIndex < 0 || speedIndex >= NUM_SPEEDS) speedIndex = 0;

  // On a boss level the speed is left alone here, because the panel holds time at 0 until
  // HideBossPanel applies the speed.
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
// Boss panel

void ManageGameUI::ShowBossPanel() {
  eng::Time::SetTimeScale(0);
  EstadoJuego* state = State();
  SetActive(bossInfoText, state && state->levelsProgress.laps == 0);
  const int level = state ? state->levelsProgress.indexCurrentGameLevel : 0;
  // Levels count from 0 and each 26th one is a boss: level 25 gives 26 / 26 - 1 = 0, level 51
  // gives 1 and level 467 gives 17. Below level 25 the index is -1 and no picture or name is
  // shown.
  const int index = (level + 1) / kLevelsPerBoss - 1;
  for (std::size_t i = 0; i < bossesImages.size(); ++i) SetActive(bossesImages[i], int(i) == index);
  for (std::size_t i = 0; i < bossesNames.size(); ++i) SetActive(bossesNames[i], int(i) == index);
  SetActive(CanvasBoss, true);
}

void ManageGameUI::HideBossPanel() {
  SetActive(CanvasBoss, false);
  ApplySpeed();
}

// ---------------------------------------------------------------------------
// End of the battle

void ManageGameUI::GameOver(int reason) {
  if (gameFinished) return;
  // The battle may have been running at another speed, and the result routine should not inherit
  // it.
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

void ManageGameUI::VictoryEffects() {
  EndSound(victorySFX, 0.1f);
  EstadoJuego* state = State();
  // The first run returns before the victory canvas and GetPrizes, so no coins or experience are
  // paid here. The tutorial's next step takes over the flow.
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
  ShowParticles(true);
  const int level = state ? state->levelsProgress.indexCurrentGameLevel : 0;
  // The range covers 26 levels, 467 to 492 with both ends included. Online wins take the ordinary
  // canvas whatever the saved level is.
  if (isHistoryMode && level >= LAST_LEVEL && level <= LAST_LEVEL_RANGE_END) {
    SetActive(canvasLastSuccess, true);
    FadeIn(canvasLastSuccess.get());
    if (state) {
      // The final win adds its cards to those the player already has.
      if (state->unitAttributes.size() > size_t(FINAL_PRIZE_UNIT))
        CoinMath::AddTo(state->unitAttributes[FINAL_PRIZE_UNIT].collectedCards, FINAL_PRIZE_CARDS);
      // The final prize has to be added before GetPrizes below, whose save then includes it.
      CoinMath::AddTo(state->equipment.coins, FINAL_PRIZE_COINS);
    }
  } else {
    SetActive(canvasSuccess, true);
    FadeIn(canvasSuccess.get());
  }
  GetPrizes(true);
}

bool ManageGameUI::ReviveAllowed() const {
  const EstadoJuego* state = State();
  if (reviveUsed) return false;
  if (!isHistoryMode) return false;
  if (state && state->bonusLevel) return false;
  return !(Levels::GetProgressWorld(false) == kLastWorld && manageGameAI && manageGameAI->IsBossLevel());
}

// ---------------------------------------------------------------------------
// Revive

void ManageGameUI::ReviveReward() {
  // TakeRevive decides whether the revive may still be used; when it refuses, nothing changes and
  // the battle stays over.
  if (!TakeRevive()) return;
  PlayAnimation(adCoinsReward.get());
  // Cleared before the battle resumes, otherwise units would stay idle and the next GameOver or
  // GameSuccess would be ignored.
  gameFinished = false;
  if (ManageGame* game = ManageGame::Instance.get()) game->Revive();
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
  // Infinity keeps the "under 60 seconds left" bonus in GetExpPrize from applying where there is
  // no countdown to read.
  return game ? game->GetRemainingTime() : std::numeric_limits<float>::infinity();
}

// The order matters: everything is credited to the state first, Guardar then stores it in one go,
// and the prize display starts after that. The coins are worked out before the campaign advances,
// because they depend on the level just played.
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
    // World 3 pays 3 * 2000 + 15000 = 21000. The sum is made in 64 bits and then brought back into
    // the range of an int.
    c = CoinMath::Saturate(std::int64_t(Levels::GetProgressWorld(true)) * 2000 + 15000);
    state->bonusShowing = false;
    state->challenges.EventListener(ChallengeTypes::DEFEAT_BONUS_LEVEL, 1);
  }
  if (success && manageGameAI && manageGameAI->IsBossLevel()) {
    // A boss replaces the base amount instead of adding to it.
    c = 10000;
    if (state) {
      state->bonusShowing = false;
      state->challenges.EventListener(ChallengeTypes::DEFEAT_BOSS, 1);
    }
  }
  // Picked-up packs pay on a defeat too: two packs that draw 40 and 120 give 160 on top of a base
  // of 0.
  const int packs = ManageGameCoins::Instance ? ManageGameCoins::Instance->totalCoinsPacksCollected : 0;
  if (!possibleRewardCoins.empty()) {
    for (int i = 0; i < packs; ++i) {
      const int k = eng::Random::Range(0, int(possibleRewardCoins.size()));
      c = CoinMath::Add(c, possibleRewardCoins[size_t(k)]);
    }
  }
  PayCoins(c);
}

void ManageGameUI::GetExpPrize(bool success) {
  const int k = KillsThisBattle();
  // A win with 12 kills gives 20 + 60 = 80; a defeat with 12 kills and 45 seconds left gives 60 +
  // 10 = 70. The 64-bit sum keeps a huge kill count from overflowing.
  std::int64_t e = success ? 20 : 0;
  if (k > 0) e += std::int64_t(5) * k;
  if (!success && RemainingTime() < 60) e += 10;
  PayExp(e);
}

void ManageGameUI::GetCards() {
  const int n = ManageGameCardsDrop::Instance ? ManageGameCardsDrop::Instance->totalCardsCollected : 0;
  // With no cards picked up the pool stays as it was, and GetPrizes still passes it on to be
  // saved.
  if (n > 0) prizePool = ManagePrizes::GetHazardPrizes(n, "", "", true, {}, PrizeOriginTypes::ON_GAME, 0);
}

eng::Routine ManageGameUI::PrizesCardsEffects() {
  if (!isHistoryMode) co_return;
  co_await eng::WaitForSeconds{0.8f};
  ManagePrizes::LoadGotPrize(prizePool, PrizeOriginTypes::ON_GAME, false);
}

// ---------------------------------------------------------------------------
// Double coins

bool ManageGameUI::OffersDoubleCoins() const {
  const EstadoJuego* state = State();
  const bool bonus = isHistoryMode && state && state->bonusLevel;
  // GetPrizes raises the win count, so after it has run the current win is included: with two
  // earlier wins, 3 % 3 is 0 and the offer appears.
  return state && state->numTotalSuccessGames % 3 == 0 && !bonus;
}

void ManageGameUI::ShowDoubleOffer() {
  if (eng::GameObject* offer = Child(coinsBaseSuccess.get(), 3)) offer->SetActive(true);
  SetActive(getDoubleButton, true);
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
  // Pause is recognised by a time scale of 0, so this test must come before the scale is reset.
  if (eng::Time::timeScale() == 0) Analytics::LogEvent("exit_level_from_pause");
  eng::Time::SetTimeScale(1);
  // The name has to be set before the loading scene starts, since that scene is only a stop on the
  // way to it.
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
  // The campaign moves to its next level before the stage selection opens.
  if (EstadoJuego* state = State(); state && state->levels) state->levels->LoadNextGameLevel();
  ui::ClickSound();
  gameFinished = false;
  eng::SceneManager::LoadScene("StageSelectScene");
}

void ManageGameUI::Button_NextOnlineGame() {
  ui::ClickSound();
  gameFinished = false;
  // No scene is loaded here; leaving an online game is left to the lobby manager.
  CustomLobbyManager::ExitGame();
}
