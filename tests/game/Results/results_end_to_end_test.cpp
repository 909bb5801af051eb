// One whole battle headless: the enemy fortress falls, the victory screen pays
// and saves to a real save file, its buttons are pressed, and the file is read
// back.
#include <filesystem>

#include "Game/DisplayFortress.h"
#include "Game/ManageGameFortress.h"
#include "Managers/SaveFile.h"
#include "results_fixture.h"

namespace {

// Turns the shared results fixture into a run against the real save file. The base setup comes
// first and the save hook is set after it, so saves requested during the battle are written to
// `rutaArchivo` and can be loaded back.
class EndToEndTest : public ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    EstadoJuego::onSave = &EstadoJuego::SaveToFile;
  }
};

TEST_F(EndToEndTest, ABattleWonEndsOnTheVictoryScreenAndIsSaved) {
  PrepareCampaign(3);
  state->equipment.coins = 500;
  state->speedIndex = 1;
  ASSERT_FALSE(state->rutaArchivo.empty());
  // Any older file is removed, so the later exists check proves that this battle wrote one.
  std::filesystem::remove(state->rutaArchivo);
  ASSERT_NE(StartBattle(3), nullptr);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.5f);
  Step(2);  // some fighting first

  DisplayFortress* enemy = fortress()->EnemyFortressObject()->GetComponent<DisplayFortress>();
  ASSERT_NE(enemy, nullptr);
  // One point of health is left, so a single hit brings the fortress down through the normal
  // damage path.
  enemy->runtimeHealth = 1;
  enemy->TakeBasicDamage(100000, 0);
  EXPECT_TRUE(ManageGameUI::gameFinished);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);
  ASSERT_TRUE(StepUntil([&] { return Active(ui->canvasSuccess); }, 4));
  EXPECT_FALSE(Active(ui->canvasUI));
  // Already on disk when the victory screen appears, before the prize sequence has run.
  ASSERT_TRUE(std::filesystem::exists(state->rutaArchivo));

  Step(kToVictoryEnd);
  EXPECT_EQ(ui->basicExpText->text, std::to_string(ui->expCollected));
  EXPECT_EQ(ui->coinsFinalText->text, std::to_string(ui->coinsCollected));
  EXPECT_TRUE(eng::SceneManager::IsSceneLoaded(ManagePrizes::GOT_PRIZE_GAME_SCENE));
  // The prize overlay is closed, then Next goes back to the campaign map.
  eng::UiTest::ClickPath("CanvasPlaceholder/Panel/ButtonClose");
  StepFrames(1);
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded(ManagePrizes::GOT_PRIZE_GAME_SCENE));
  // Read before Next is pressed, because that unloads the battle scene `ui` belongs to.
  const int coinsPaid = ui->coinsCollected;
  const int expPaid = ui->expCollected;
  eng::UiTest::ClickPath("CanvasSuccess/Panel/ButtonNext");
  EXPECT_TRUE(eng::SceneManager::IsSceneLoaded("StageSelectScene"));
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded(scenes::kBattleScene));
  EXPECT_EQ(state->levelsProgress.indexCurrentGameLevel, 4);

  const SaveFile::LoadReport saved = SaveFile::Load(state->rutaArchivo);
  ASSERT_EQ(saved.source, SaveFile::LoadReport::Source::File);
  ASSERT_TRUE(saved.save.has_value());
  const DatosAGuardar& d = saved.save->data;
  EXPECT_EQ(d.equipment.coins, 500 + coinsPaid);
  EXPECT_GE(coinsPaid, 100);
  EXPECT_EQ(d.equipment.totalExp, expPaid);
  EXPECT_GE(expPaid, 36);
  EXPECT_EQ(d.numTotalSuccessGames, 1);
  EXPECT_EQ(d.speedIndex, 1);
  EXPECT_EQ(d.levelsProgress.indexLastLevel, 4);
  // Next moved the level in memory to 4 after the save, so the file still holds 3, while the
  // unlocked level 4 was saved with the victory.
  EXPECT_EQ(d.levelsProgress.indexCurrentGameLevel, 3);
}

}  // namespace
