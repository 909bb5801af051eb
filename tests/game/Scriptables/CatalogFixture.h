/*
 * Gives the catalog tests a shared base that builds a new engine world, a data folder and one
 * EstadoJuego before each test. Tests reach the game state through the state pointer and compare
 * reported challenge operations through Events.
 */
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

// A fresh world with a first-run game state (saves are only counted) and no
// recorded challenge events.
class CatalogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Engine::Reset();
    dataDir_.emplace("vellmora-catalogs");
    EstadoJuego::persistentDataPath = dataDir_->path().string();
    EstadoJuego::onSave = nullptr;
    EstadoJuego::onLoad = nullptr;
    EstadoJuego::languageOverride = "en";
    // Adding the component also fills the static estadoJuego, so the path, hooks and language are
    // set beforehand.
    state = eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
    ASSERT_EQ(EstadoJuego::estadoJuego.get(), state);
    // Zeroed last, so that a test counts only its own save requests.
    state->saveRequests = 0;
  }
  void TearDown() override {
    eng::Engine::Reset();
    EstadoJuego::persistentDataPath.clear();
    EstadoJuego::languageOverride.clear();
    dataDir_.reset();
  }

  // The challenge operations reported so far, in order.
  static std::vector<std::string> Events() {
    std::vector<std::string> out;
    for (const auto& call : EventListenersChallenges::calls) {
      out.push_back(call.operation + "(" + std::to_string(call.amount) + ")");
    }
    return out;
  }

  EstadoJuego* state = nullptr;

 private:
  std::optional<testsupport::OwnDataFolder> dataDir_;
};
