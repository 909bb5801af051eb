#pragma once
#include <gtest/gtest.h>

#include <eng/core.h>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Managers/EstadoJuego.h"
#include "Utils/EventListenersChallenges.h"
#include "support/temp_dir.h"

// Every test starts from an empty world with a game state whose save folder is
// a fresh temporary folder, no hooks and no recorded challenge events.
class GameStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Engine::Reset();
    previousSink_ = eng::Debug::SetSink([this](eng::LogLevel level, std::string_view msg) {
      if (level == eng::LogLevel::Error) errors.emplace_back(msg);
    });
    folder_.emplace("vellmora-records");
    dataDir = folder_->path();
    EstadoJuego::persistentDataPath = dataDir.string();
    EstadoJuego::onSave = nullptr;
    EstadoJuego::onLoad = nullptr;
    EstadoJuego::languageOverride = "en";
  }
  void TearDown() override {
    eng::Engine::Reset();
    EstadoJuego::persistentDataPath.clear();
    EstadoJuego::languageOverride.clear();
    eng::Debug::SetSink(previousSink_);
    folder_.reset();
  }

  // A game state on an object of its own, as the first scene makes it.
  EstadoJuego* MakeState(const std::string& objectName = "EstadoJuego") {
    auto* go = eng::GameObject::Create(objectName);
    return go->AddComponent<EstadoJuego>();
  }
  // Sets the game clock's first reading (the clock reading itself is elsewhere).
  static void SetClock(EstadoJuego& state, DateTime now) {
    state.serverTime = now;
    state.realtimeSinceGetDate = int(std::nearbyint(eng::Time::realtimeSinceStartupAsDouble()));
  }

  std::filesystem::path dataDir;
  std::vector<std::string> errors;

 private:
  eng::Debug::Sink previousSink_;
  std::optional<testsupport::OwnDataFolder> folder_;
};
