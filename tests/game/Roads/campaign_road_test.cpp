// A returning player's road: the menu, the map, a level, the battle won, the
// result screen, back to the map with the progress saved, and a relaunch that
// keeps it.
#include "roads_fixture.h"

namespace {

class CampaignRoadTest : public RoadTest {};

TEST_F(CampaignRoadTest, MenuMapBattleResultAndBackKeepTheProgress) {
  // A player past the first run, with a save of their own.
  EstadoJuego* first = MakeState();
  ASSERT_NE(first, nullptr);
  first->isFirstTime = false;
  first->equipment.coins = 300;
  first->Guardar();
  Quit();

  Launch();
  ASSERT_GT(StepUntilScene("MainScene", 6), 0) << "the launch never reached the menu";
  EXPECT_EQ(State()->equipment.coins, 300);

  // The menu's play button opens the map; the first level's stop opens its panel.
  ASSERT_TRUE(Press("ZoneJugar/ButtonPlay"));
  ASSERT_EQ(ActiveScene(), "StageSelectScene");
  ASSERT_TRUE(Press(StopPath(StopOfLevel(0))));
  ASSERT_TRUE(Press("Canvas/InfoLevelPanel/Panel/ButtonFight"));
  EXPECT_EQ(State()->nextScene, "GameScene");
  ASSERT_GT(StepUntilScene("LoadingGameScene", 2), 0);
  ASSERT_GT(StepUntilScene("GameScene", 6), 0);
  ASSERT_NE(ManageGame::Instance.get(), nullptr);
  EXPECT_EQ(State()->levelsProgress.indexCurrentGameLevel, 0);

  StepFrames(120);  // some fighting first
  ASSERT_TRUE(WinBattle());
  // The victory screen, its prizes counted up, then Next back to the map.
  ASSERT_TRUE(Press("CanvasSuccess/Panel/ButtonNext", 20));
  ASSERT_EQ(ActiveScene(), "StageSelectScene");
  EXPECT_EQ(State()->levelsProgress.indexLastLevel, 1);
  EXPECT_EQ(State()->levelsProgress.indexCurrentGameLevel, 1);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);

  const SaveFile::LoadReport saved = Saved();
  ASSERT_TRUE(saved.save.has_value());
  EXPECT_EQ(saved.save->data.levelsProgress.indexLastLevel, 1);
  EXPECT_GE(saved.save->data.equipment.coins, 300 + 100);
  EXPECT_FALSE(saved.save->data.isFirstTime);
  const int coins = saved.save->data.equipment.coins;

  // Quit and relaunch: the menu again, the progress and the purse kept.
  Quit();
  Launch();
  ASSERT_GT(StepUntilScene("MainScene", 6), 0);
  EXPECT_EQ(State()->levelsProgress.indexLastLevel, 1);
  EXPECT_EQ(State()->equipment.coins, coins);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(CampaignRoadTest, RetryAndExitFromTheDefeatScreenGoThroughTheLoadingScreen) {
  EstadoJuego* first = MakeState();
  first->isFirstTime = false;
  first->Guardar();
  Quit();
  Launch();
  ASSERT_GT(StepUntilScene("MainScene", 6), 0);
  ASSERT_TRUE(Press("ZoneJugar/ButtonPlay"));
  ASSERT_TRUE(Press(StopPath(StopOfLevel(0))));
  ASSERT_TRUE(Press("Canvas/InfoLevelPanel/Panel/ButtonFight"));
  ASSERT_GT(StepUntilScene("GameScene", 8), 0);
  StepFrames(30);

  // Paused, then Retry: the battle again, with time running.
  ASSERT_TRUE(Press("CanvasGame/ButtonPause"));
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0);
  ASSERT_TRUE(Press("CanvasPause/Panel/ButtonRetry"));
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1) << ActiveScene();
  ASSERT_GT(StepUntilScene("LoadingGameScene", 1), 0);
  ASSERT_GT(StepUntilScene("GameScene", 6), 0);
  StepFrames(30);

  // Paused, then Exit: back to the menu through the loading screen.
  ASSERT_TRUE(Press("CanvasGame/ButtonPause"));
  ASSERT_TRUE(Press("CanvasPause/Panel/ButtonExit"));
  ASSERT_GT(StepUntilScene("LoadingGameScene", 1), 0);
  ASSERT_GT(StepUntilScene("MainScene", 6), 0);
  EXPECT_EQ(State()->levelsProgress.indexLastLevel, 0);
}

}  // namespace
