#pragma once
// The end of a survival wave on its own: a game state of a new player (saves
// counted in memory unless a test writes them to disk), the result screens
// built over a heads-up canvas, a survival controller holding the wave's
// figures (kept inactive, so only the operations the screens call run), the
// coin-pack counter, and the engine's clock stepped in fixed frames.
#include <gtest/gtest.h>
#include <unistd.h>

#include <eng/core.h>
#include <eng/ui.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/content.h"
#include "Domain/DateTime.h"
#include "Game/BattleState.h"
#include "Game/ManageGameCoins.h"
#include "Game/ManageSurvivalGame.h"
#include "Game/ManageSurvivalGameUI.h"
#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "UI/UiKit.h"
#include "Utils/EventListenersChallenges.h"
#include "content/Startup.h"
#include "scenes/SurvivalResultScreens.h"

class SurvivalResultsTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60;
  // From the end of a wave: the 1.5 s wait, the veil and the particles.
  static constexpr double kToResult = 1.7;
  // From the end of a won wave until its whole prize sequence has run.
  static constexpr double kToVictoryEnd = kToResult + 4.5;
  // From the end of a lost wave until the revive countdown closed and the defeat was paid.
  static constexpr double kToRevivelessResult = kToResult + 7.5;

  static void SetUpTestSuite() { testsupport::UseAuthoredContent(); }

  void SetUp() override {
    ASSERT_NE(Content::Current(), nullptr);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // One folder per test and per process: the save file's lock is not shared with another run.
    dataDir_ = std::filesystem::path(::testing::TempDir()) /
               ("vellmora-survival-results-" + std::to_string(::getpid())) /
               (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(dataDir_);
    std::filesystem::create_directories(dataDir_);
    EstadoJuego::persistentDataPath = dataDir_.string();
    eng::Engine::Reset();
    EstadoJuego::onSave = nullptr;
    EstadoJuego::onLoad = nullptr;
    sounds.clear();
    waveRevivals = 0;
    BattleState::onPlaySfx = [this](const std::string& clip, float volume) { sounds.emplace_back(clip, volume); };
    state = eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
    state->isFirstTime = false;
    state->speedIndex = 0;
  }

  void TearDown() override {
    eng::Engine::Reset();
    std::filesystem::remove_all(dataDir_.parent_path());
  }

  // The wave's screens and figures; the screens start on the next frame.
  void BuildRun() {
    eng::GameObject* hud = ui::OverlayCanvas("CanvasGame");
    eng::GameObject* run = eng::GameObject::Create("ManageSurvivalGame");
    run->SetActive(false);
    game = run->AddComponent<ManageSurvivalGame>();
    ManageSurvivalGame::Instance = game;
    eng::GameObject* managers = eng::GameObject::Create("Managers");
    screens = managers->AddComponent<ManageSurvivalGameUI>();
    game->manageSurvivalGameUI = screens;
    coins = eng::GameObject::Create("ManageGameCoins")->AddComponent<ManageGameCoins>();
    scenes::BuildSurvivalResultScreens(screens, hud);
    ManageSurvivalGameUI::reviveWave = [this] { ++waveRevivals; };
    StepFrames(1);
  }

  // What the controller does when a wave ends: the time scale back to 1, its
  // flag raised, the screens' finish routine.
  void EndWave(bool victory) {
    eng::Time::SetTimeScale(1);
    game->gameFinished = true;
    screens->Finish(victory);
  }
  // What its wave set-up does for the screens.
  void SetWave(int index) {
    game->currentWave = index;
    game->checkPointReached = false;
    game->totalUnitsKilled = 0;
    game->gameFinished = false;
    screens->ResetWavePrizes();
  }

  // The game clock is running; the boosts are bought just now.
  void StartClock() {
    state->serverTime = DateTime::Utc(2026, 3, 2);
    state->realtimeSinceGetDate = 0;
  }
  void BuyDoubleCoins() {
    StartClock();
    state->adShop.SetLastPurchaseDoubleCoins(*state->GetCurrentTime());
  }
  void BuyDoubleExp() {
    StartClock();
    state->adShop.SetLastPurchaseDoubleExp(*state->GetCurrentTime());
  }

  static void Step(double seconds) {
    const int frames = int(seconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i) eng::Engine::Step(kFrame);
  }
  static void StepFrames(int frames) {
    for (int i = 0; i < frames; ++i) eng::Engine::Step(kFrame);
  }
  static void Post(const char* message) {
    NotificationCenter::DefaultCenter()->PostNotification(nullptr, message, {});
  }
  static bool Active(const eng::Ref<eng::GameObject>& obj) { return obj && obj->activeInHierarchy(); }
  // The calls of a challenge operation, oldest first.
  static std::vector<int> AmountsOf(const std::string& operation) {
    std::vector<int> amounts;
    for (const auto& c : EventListenersChallenges::calls)
      if (c.operation == operation) amounts.push_back(c.amount);
    return amounts;
  }
  // The screens' canvases, the heads-up one first.
  std::vector<eng::GameObject*> Canvases() const {
    return {screens->canvasUI.get(),       screens->canvasBlackVeil.get(), screens->canvasParticles.get(),
            screens->canvasGameOver.get(), screens->canvasSuccess.get(),   screens->canvasPause.get(),
            screens->noAdsAvailablePanel.get()};
  }
  int Played(const std::string& clip) const {
    return int(std::count_if(sounds.begin(), sounds.end(), [&](const auto& s) { return s.first == clip; }));
  }

  EstadoJuego* state = nullptr;
  ManageSurvivalGame* game = nullptr;
  ManageSurvivalGameUI* screens = nullptr;
  ManageGameCoins* coins = nullptr;
  int waveRevivals = 0;
  std::vector<std::pair<std::string, float>> sounds;

 private:
  std::filesystem::path dataDir_;
};
