// One Engine::Reset brings the game back to a fresh start: every kind of
// per-run state a battle, a menu or a test leaves behind is back at its fresh
// value, and the program's configuration (its data folder, its language) stays.
#include <gtest/gtest.h>

#include <eng/core.h>
#include <eng/ui.h>

#include <string>
#include <vector>

#include "Domain/Challenges.h"
#include "Game/ManageGame.h"
#include "Game/ManageGameUI.h"
#include "Game/ManageGameUsedCards.h"
#include "Managers/EstadoJuego.h"
#include "Services/Analytics.h"
#include "Services/DesktopAdsService.h"
#include "Utils/EventListenersChallenges.h"

namespace {

class FreshRunTest : public ::testing::Test {
 protected:
  void SetUp() override { eng::Engine::Reset(); }
  void TearDown() override {
    eng::Engine::Reset();
    EstadoJuego::persistentDataPath.clear();
    EstadoJuego::languageOverride.clear();
  }
};

TEST_F(FreshRunTest, ResetForgetsEveryKindOfPerRunState) {
  // The program's configuration, set once from its options.
  EstadoJuego::persistentDataPath = "/tmp/vellmora-fresh-run-player";
  EstadoJuego::languageOverride = "es";

  // An engine hook, game flags, game handles, recorded lists and test hooks.
  int drawListCalls = 0, saves = 0;
  eng::UiDrawListBuilderHook() = [&](eng::UiDrawList&) { ++drawListCalls; };
  ManageGameUI::gameFinished = true;
  ManageGameUI::skipBossPanel = true;
  ManageGameUsedCards::cardsPlayer.extraDefense = 5;
  EstadoJuego::onSave = [&] { ++saves; };
  EstadoJuego::onLoad = nullptr;  // a new player, read from nowhere
  EstadoJuego* state = eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
  ManageGame* game = eng::GameObject::Create("ManageGame")->AddComponent<ManageGame>();
  Challenges::recordedEvents.push_back({ChallengeTypes::KILL_25_UNITS, 1, true});
  EventListenersChallenges::calls.push_back({"EL_KillUnit", 1});
  Analytics::LogEvent("level_start");
  DesktopAdsService::settingsOverride = DesktopAdsSettings{DesktopAdsMode::Fail, 1};

  // Each was really set.
  eng::UiDrawList list;
  eng::UiDrawListBuilderHook()(list);
  EXPECT_EQ(drawListCalls, 1);
  EXPECT_TRUE(ManageGameUI::gameFinished);
  EXPECT_TRUE(ManageGameUI::skipBossPanel);
  EXPECT_EQ(EstadoJuego::estadoJuego.get(), state);
  EXPECT_EQ(ManageGame::Instance.get(), game);
  EXPECT_EQ(Challenges::recordedEvents.size(), 1u);
  EXPECT_EQ(EventListenersChallenges::calls.size(), 1u);
  EXPECT_EQ(Analytics::events().size(), 1u);
  EstadoJuego::RequestSave();
  EXPECT_EQ(saves, 1);
  EXPECT_FALSE(EstadoJuego::onLoad);
  EXPECT_TRUE(DesktopAdsService::settingsOverride.has_value());

  eng::Engine::Reset();

  // The UI's own draw-list builder is back (it draws an empty world, calling no test code).
  ASSERT_TRUE(eng::UiDrawListBuilderHook());
  eng::UiDrawListBuilderHook()(list);
  EXPECT_EQ(drawListCalls, 1);
  EXPECT_TRUE(list.commands.empty());
  EXPECT_FALSE(ManageGameUI::gameFinished);
  EXPECT_FALSE(ManageGameUI::skipBossPanel);
  EXPECT_EQ(ManageGameUsedCards::cardsPlayer.extraDefense, 0);
  EXPECT_EQ(EstadoJuego::estadoJuego.get(), nullptr);
  EXPECT_EQ(ManageGame::Instance.get(), nullptr);
  EXPECT_TRUE(Challenges::recordedEvents.empty());
  EXPECT_TRUE(EventListenersChallenges::calls.empty());
  EXPECT_TRUE(Analytics::events().empty());
  // Saves and loads go to the save file again.
  ASSERT_NE(EstadoJuego::onSave.target<void (*)()>(), nullptr);
  EXPECT_EQ(*EstadoJuego::onSave.target<void (*)()>(), &EstadoJuego::SaveToFile);
  ASSERT_NE(EstadoJuego::onLoad.target<bool (*)(EstadoJuego&)>(), nullptr);
  EXPECT_EQ(*EstadoJuego::onLoad.target<bool (*)(EstadoJuego&)>(), &EstadoJuego::LoadFromFile);
  EXPECT_EQ(saves, 1);
  EXPECT_FALSE(DesktopAdsService::settingsOverride.has_value());

  // The configuration is the program's, not the run's.
  EXPECT_EQ(EstadoJuego::persistentDataPath, "/tmp/vellmora-fresh-run-player");
  EXPECT_EQ(EstadoJuego::languageOverride, "es");
}

}  // namespace
