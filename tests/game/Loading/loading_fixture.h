#pragma once
// The loading screens on a fixed frame clock: the authored content (made the
// current content, its art library pointed at the source data), every scene
// registered, a save folder of the test's own and the log collected.
#include <gtest/gtest.h>

#include <eng/core.h>
#include <eng/render.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/content.h"
#include "support/temp_dir.h"
#include "Managers/EstadoJuego.h"
#include "Managers/ManageLoadingGameScene.h"
#include "Services/AssetLoader.h"
#include "content/ContentLoader.h"
#include "content/Startup.h"
#include "scenes/Scenes.h"

class LoadingFixture : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60;

  static void SetUpTestSuite() {
    testsupport::UseAuthoredContent();
    eng::ArtLibrary::Default().SetDataDirectory(VELLMORA_TEST_DATA_DIR);
    scenes::RegisterAll();
  }

  void SetUp() override {
    ASSERT_NE(Content::Current(), nullptr);
    eng::Engine::Reset();
    folder_.emplace("vellmora-loading");
    dataDir = folder_->path();
    EstadoJuego::persistentDataPath = dataDir.string();
    EstadoJuego::languageOverride = "en";
    previousSink_ = eng::Debug::SetSink([this](eng::LogLevel level, std::string_view msg) {
      if (level == eng::LogLevel::Error) errors.emplace_back(msg);
      if (level == eng::LogLevel::Warning) warnings.emplace_back(msg);
    });
  }

  void TearDown() override {
    eng::Engine::Reset();
    EstadoJuego::persistentDataPath.clear();
    EstadoJuego::languageOverride.clear();
    eng::Debug::SetSink(previousSink_);
    folder_.reset();
  }

  Content::GameContent& content() const { return *Content::Current(); }

  // The game state of the run, made before the loading scene is entered (as
  // the start scene leaves it), read from the test's save folder.
  static EstadoJuego* MakeState() {
    scenes::CreateLongLivedServices();
    return EstadoJuego::estadoJuego.get();
  }
  static EstadoJuego* State() { return EstadoJuego::estadoJuego.get(); }

  static std::string ActiveScene() {
    const eng::Scene* s = eng::SceneManager::GetActiveScene();
    return s ? s->name() : std::string();
  }
  static ManageLoadingGameScene* Manager() {
    auto found = eng::FindObjectsOfType<ManageLoadingGameScene>(true);
    return found.empty() ? nullptr : found.front();
  }

  static void StepFrames(int frames) {
    for (int i = 0; i < frames; ++i) eng::Engine::Step(kFrame);
  }
  // Steps until the active scene is `name` or `maxSeconds` of frames passed;
  // the game time at which it arrived, or a negative number.
  static double StepUntilScene(const std::string& name, double maxSeconds) {
    const int frames = int(maxSeconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i) {
      eng::Engine::Step(kFrame);
      if (ActiveScene() == name) return eng::Time::timeAsDouble();
    }
    return -1;
  }

  std::filesystem::path dataDir;
  std::vector<std::string> errors;
  std::vector<std::string> warnings;

 private:
  eng::Debug::Sink previousSink_;
  std::optional<testsupport::OwnDataFolder> folder_;
};
