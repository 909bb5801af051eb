#pragma once
// The shared battle fixture: a clean engine, the authored content (loaded once
// from the source data folder and made the current content), a game state with
// the first-run values, and helpers to build the campaign battle scene
// "GameScene" and step it with fixed frame times.
#include <gtest/gtest.h>

#include <eng/core.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/content.h"
#include "support/temp_dir.h"
#include "Game/BattleState.h"
#include "Game/ManageGame.h"
#include "Game/ManageGameFortress.h"
#include "Game/ManageGameMana.h"
#include "Game/ManageGameTimer.h"
#include "Game/ManageGameUI.h"
#include "Game/ManageGameUnits.h"
#include "Managers/EstadoJuego.h"
#include "Managers/NotificationCenter.h"
#include "Utils/EventListenersChallenges.h"
#include "content/ContentLoader.h"
#include "content/Startup.h"
#include "scenes/BattleScene.h"

class BattleFixture : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60;

  static void SetUpTestSuite() {
    testsupport::UseAuthoredContent();
  }

  void SetUp() override {
    ASSERT_NE(Content::Current(), nullptr);
    dataDir_.emplace("vellmora-battle");
    EstadoJuego::persistentDataPath = dataDir_->path().string();
    NewRun();
    scenes::RegisterBattleScene();
    // The game state of a new player (no save file is read).
    state = eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
    Content::AttachTo(*state);
    state->speedIndex = 0;  // battles play at normal speed (x1)
  }

  void TearDown() override {
    eng::Engine::Reset();
  }

  // A fresh run with this fixture's own settings: saves and loads stay in
  // memory, and the sounds played are listed in `sounds`.
  void NewRun() {
    eng::Engine::Reset();
    EstadoJuego::onSave = nullptr;
    EstadoJuego::onLoad = nullptr;
    sounds.clear();
    BattleState::onPlaySfx = [this](const std::string& clip, float volume) { sounds.emplace_back(clip, volume); };
  }

  Content::GameContent& content() const { return *Content::Current(); }

  // A campaign battle at level `levelIndex` (0-based) of lap `laps`; the
  // first-run battle is left behind.
  void PrepareCampaign(int levelIndex, int laps = 0) {
    state->isFirstTime = false;
    state->bonusLevel = false;
    state->levelsProgress.indexCurrentGameLevel = levelIndex;
    state->levelsProgress.indexLastLevel = std::max(state->levelsProgress.indexLastLevel, levelIndex);
    state->levelsProgress.laps = laps;
  }

  // Builds "GameScene" now (between frames) and returns its controller.
  ManageGame* BuildBattle() {
    eng::SceneManager::LoadScene(scenes::kBattleScene);
    game = ManageGame::Instance.get();
    return game;
  }
  ManageGame* BuildCampaignBattle(int levelIndex, int laps = 0) {
    PrepareCampaign(levelIndex, laps);
    return BuildBattle();
  }

  // Steps whole frames of kFrame until `seconds` of unscaled time have passed.
  static void Step(double seconds) {
    const int frames = int(seconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i) eng::Engine::Step(kFrame);
  }
  static void StepFrames(int frames) {
    for (int i = 0; i < frames; ++i) eng::Engine::Step(kFrame);
  }
  // Steps until `done` holds or `maxSeconds` passed; true when it held.
  template <class F>
  static bool StepUntil(F done, double maxSeconds) {
    const int frames = int(maxSeconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      eng::Engine::Step(kFrame);
    }
    return done();
  }

  ManageGameUnits* units() const { return game ? game->manageGameUnits.get() : nullptr; }
  ManageGameMana* mana() const { return game ? game->manageGameMana.get() : nullptr; }
  ManageGameTimer* timer() const { return game ? game->manageGameTimer.get() : nullptr; }
  ManageGameFortress* fortress() const { return game ? game->manageGameFortress.get() : nullptr; }

  static void Post(const char* message, std::any data = {}) {
    NotificationCenter::DefaultCenter()->PostNotification(nullptr, message, std::move(data));
  }

  EstadoJuego* state = nullptr;
  ManageGame* game = nullptr;
  std::vector<std::pair<std::string, float>> sounds;

 private:
  std::optional<testsupport::OwnDataFolder> dataDir_;
};
