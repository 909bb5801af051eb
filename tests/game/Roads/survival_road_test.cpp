// A survival run the way a player takes it: the menu's survival entry, the
// start (one of the day's runs, saved), the loading screen, a wave won, the
// next wave, a second wave won, Exit back to the menu, and a relaunch that
// keeps the prizes and the day's count.
#include "roads_fixture.h"

#include "Managers/ConstantsDM.h"
#include "Game/ManageSurvivalGame.h"

namespace {

constexpr const char* kSurvivalButton = "ZoneJugar/ButtonSurvival";
constexpr const char* kStart = "CanvasUI/CanvasSurvival/Panel/BaseInstructions/ButtonStart";
constexpr const char* kNext = "CanvasSuccess/Panel/ButtonNext";
constexpr const char* kExit = "CanvasSuccess/Panel/ButtonExit";

class SurvivalRoadTest : public RoadTest {
 protected:
  // Brings the wave's gate down, which wins the wave at once; false when the
  // run has no gate standing.
  static bool WinWave() {
    ManageSurvivalGame* run = ManageSurvivalGame::Instance.get();
    if (!run || !run->manageGameFortress) return false;
    eng::GameObject* gate = run->manageGameFortress->EnemyFortressObject();
    auto* fortress = gate ? gate->GetComponent<DisplayFortress>() : nullptr;
    if (!fortress) return false;
    fortress->runtimeHealth = 1;
    fortress->TakeBasicDamage(100000, 0);
    return run->gameFinished;
  }
};

TEST_F(SurvivalRoadTest, EntryTwoWavesAndExitKeepThePrizesAndTheDaysCount) {
  // A player in the second world who has read the guide's first texts.
  EstadoJuego* first = MakeState();
  ASSERT_NE(first, nullptr);
  first->isFirstTime = false;
  first->isFirstTimeSurvival = false;
  first->levelsProgress.indexLastLevel = ConstantsDM::LEVELS_PER_WORLD + 3;
  first->equipment.coins = 300;
  first->Guardar();
  Quit();

  Launch();
  ASSERT_GT(StepUntilScene("MainScene", 6), 0) << "the launch never reached the menu";
  ASSERT_TRUE(Press(kSurvivalButton));
  ASSERT_TRUE(Press(kStart)) << "the entry board never offered its start button";
  EXPECT_EQ(State()->numDailyGamesSurvival, 1);
  EXPECT_TRUE(State()->survivalMode);
  ASSERT_GT(StepUntilScene("LoadingGameScene", 2), 0);
  ASSERT_GT(StepUntilScene("SurvivalGameScene", 6), 0);
  ManageSurvivalGame* run = ManageSurvivalGame::Instance.get();
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->currentWave, 0);
  ASSERT_TRUE(Saved().save.has_value());
  EXPECT_EQ(Saved().save->data.numDailyGamesSurvival, 1);  // counted at the start

  // The countdown, the horn, the first streak; then the gate falls.
  ASSERT_TRUE(StepUntil([&] { return run->totalSpawnedUnits > 0; }, 15)) << "the wave never sent a unit";
  ASSERT_TRUE(WinWave());
  ASSERT_TRUE(Press(kNext, 20));
  EXPECT_EQ(run->currentWave, 1);
  EXPECT_FALSE(run->gameFinished);
  const int coinsAfterOne = Saved().save->data.equipment.coins;
  EXPECT_GE(coinsAfterOne, 300 + 400);

  // The next wave's count restarts when its countdown ends, then it sends again.
  ASSERT_TRUE(StepUntil([&] { return run->totalSpawnedUnits == 0; }, 5)) << "the second wave never began";
  ASSERT_TRUE(StepUntil([&] { return run->totalSpawnedUnits > 0; }, 15)) << "the second wave sent nothing";
  ASSERT_TRUE(WinWave());
  ASSERT_TRUE(Press(kExit, 20));
  ASSERT_GT(StepUntilScene("MainScene", 8), 0) << "Exit never led back to the menu";
  EXPECT_FALSE(State()->survivalMode);
  EXPECT_EQ(State()->survivalCurrentWave, 0);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);

  const SaveFile::LoadReport saved = Saved();
  ASSERT_TRUE(saved.save.has_value());
  EXPECT_GE(saved.save->data.equipment.coins, coinsAfterOne + 400);
  EXPECT_EQ(saved.save->data.survivalCheckpoint, 0);  // two waves do not reach the first checkpoint
  const int coins = saved.save->data.equipment.coins;

  Quit();
  Launch();
  ASSERT_GT(StepUntilScene("MainScene", 6), 0);
  EXPECT_EQ(State()->equipment.coins, coins);
  EXPECT_EQ(State()->numDailyGamesSurvival, 1);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
