#pragma once
#include <gtest/gtest.h>

#include <eng/core.h>
#include <filesystem>
#include <string>
#include <vector>

#include "Managers/EstadoJuego.h"
#include "Utils/EventListenersChallenges.h"

// A fresh world with a first-run game state (saves are only counted) and no
// recorded challenge events.
class CatalogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Engine::Reset();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dataDir_ = std::filesystem::path(::testing::TempDir()) / "vellmora-catalogs" /
               (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::create_directories(dataDir_);
    EstadoJuego::persistentDataPath = dataDir_.string();
    EstadoJuego::onSave = nullptr;
    EstadoJuego::onLoad = nullptr;
    EstadoJuego::languageOverride = "en";
    state = eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
    ASSERT_EQ(EstadoJuego::estadoJuego.get(), state);
    state->saveRequests = 0;
  }
  void TearDown() override {
    eng::Engine::Reset();
    EstadoJuego::persistentDataPath.clear();
    EstadoJuego::languageOverride.clear();
    std::filesystem::remove_all(dataDir_);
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
  std::filesystem::path dataDir_;
};
