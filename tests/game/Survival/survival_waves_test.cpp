// A survival wave: what it sends and when, its clear check, the end of a wave
// (first of "GameOver" / "GameSuccess" wins), checkpoints and the wave
// definitions past 100.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/ManageGameCards.h"
#include "Game/ManageGameFortress.h"
#include "Game/ManageGameUnits.h"
#include "Game/ManageSurvivalGame.h"
#include "Managers/Messages.h"
#include "scenes/LoadingScenes.h"
#include "survival_fixture.h"

namespace {

// ---- the wave generator ----

struct StreakCase {
  const char* name;
  std::vector<int> amounts;  // amountToSpawn per kind
  int perStreak;             // spawnAmount
  std::vector<std::vector<int>> streaks;  // the kinds each streak sends
};

class WaveStreaks : public SurvivalFixture, public ::testing::WithParamInterface<StreakCase> {};

TEST_P(WaveStreaks, SendKindsInStreaksAndExactlyTheWavesTotal) {
  const StreakCase& c = GetParam();
  const SurvivalLevel wave = Wave(c.amounts, c.perStreak, /*streakInterval=*/4);
  ASSERT_NE(BuildRunOf(wave), nullptr);
  int total = 0;
  for (int a : c.amounts) total += a;
  Watch(wave, kToFirstUnit + 4.0 * double(c.streaks.size()) + 6);
  EXPECT_EQ(run->totalAmountUnits, total);
  EXPECT_EQ(run->totalSpawnedUnits, total);
  ASSERT_EQ(int(sent.size()), total);
  // Streaks are told apart by the gap between them (0.5 s within a streak).
  std::vector<std::vector<int>> streaks(1);
  for (size_t i = 0; i < sent.size(); ++i) {
    if (i > 0 && sent[i].at - sent[i - 1].at > 1.0) streaks.emplace_back();
    streaks.back().push_back(sent[i].kind);
  }
  EXPECT_EQ(streaks, c.streaks);
  EXPECT_NEAR(sent.front().at, kToFirstUnit, 0.1) << "countdown 3 s, 5 s after the horn, then 1 s";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaveStreaks,
    ::testing::Values(
        // A kind's count starts again with every streak: kind 1 finishes in the
        // second streak, kind 2 gets only two.
        StreakCase{"FourFourFour", {4, 4, 4}, 6, {{0, 0, 0, 0, 1, 1}, {1, 1, 1, 1, 2, 2}}},
        StreakCase{"OneStreakEndsTheWave", {2, 3}, 6, {{0, 0, 1, 1, 1}}},
        StreakCase{"AKindLongerThanAStreak", {5}, 2, {{0, 0}, {0, 0}, {0}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SurvivalFixture, OverlappingStreaksAfterAReviveNeverSendMoreThanTheWave) {
  // Two kinds of 3, two a streak, 3 s between streaks.
  const SurvivalLevel wave = Wave({3, 3}, 2, 3);
  ASSERT_NE(BuildRunOf(wave), nullptr);
  Watch(wave, kToFirstUnit + 0.8);  // the first streak is out; its next streak waits 3 s
  ASSERT_EQ(run->totalSpawnedUnits, 2);
  // A revive now starts a streak at once, beside the one still waiting.
  run->ReviveWave();
  Watch(wave, 12);
  EXPECT_EQ(run->totalSpawnedUnits, 6);
  EXPECT_EQ(run->totalAmountUnits, 6);
  EXPECT_EQ(int(sent.size()), 6) << "the two sent before the revive count: four more, not six";
  for (const Sent& s : sent) EXPECT_TRUE(s.kind == 0 || s.kind == 1) << "never past the last kind";
  EXPECT_LE(run->currentWarriorIndex, 1);
}

TEST_F(SurvivalFixture, AReviveAfterTheLastUnitWasSentClearsTheFieldAndTheWaveIsWon) {
  const SurvivalLevel wave = Wave({2}, 2, 4);
  ASSERT_NE(BuildRunOf(wave), nullptr);
  Watch(wave, kToFirstUnit + 1);
  ASSERT_EQ(run->totalSpawnedUnits, 2);
  Post(Msg::GameOver);  // the player's fortress fell
  ASSERT_TRUE(run->gameFinished);
  run->ReviveWave();
  EXPECT_FALSE(run->gameFinished);
  EXPECT_EQ(run->CountUnitsInBattle(false), 0) << "both sides leave the field";
  EXPECT_EQ(run->totalUnitsKilled, 0) << "and are not counted as kills";
  ASSERT_TRUE(StepUntil([&] { return run->gameFinished; }, 2.0 + kFrame));
  EXPECT_EQ(state->survivalCurrentWave, 1) << "won";
  EXPECT_EQ(run->totalSpawnedUnits, 2) << "nothing more was sent";
}

// ---- the clear check ----

TEST_F(SurvivalFixture, ClearCheckWinsWithinTwoSecondsOfTheLastDeathAndNotBeforeAllWereSent) {
  const SurvivalLevel wave = Wave({2, 2}, 2, 4);
  ASSERT_NE(BuildRunOf(wave), nullptr);
  Watch(wave, kToFirstUnit + 0.8);
  ASSERT_EQ(run->totalSpawnedUnits, 2);
  // Every unit sent so far falls: the wave is not over, two are still to come.
  KillEnemies();
  Watch(wave, 3);
  EXPECT_FALSE(run->gameFinished);
  EXPECT_EQ(state->survivalCurrentWave, 0);
  Watch(wave, 2);  // the second streak
  ASSERT_EQ(run->totalSpawnedUnits, 4);
  Watch(wave, 0.5);
  KillEnemies();
  const double lastDeath = eng::Time::timeAsDouble();
  ASSERT_TRUE(StepUntil([&] { return run->gameFinished; }, 4));
  const double won = eng::Time::timeAsDouble() - lastDeath;
  EXPECT_LE(won, 2.0 + kFrame);
  EXPECT_EQ(state->survivalCurrentWave, 1) << "the wave was won";
}

// ---- the end of a wave ----

struct EndCase {
  const char* name;
  std::vector<const char*> messages;
  bool won;
};

class WaveEnd : public SurvivalFixture, public ::testing::WithParamInterface<EndCase> {};

TEST_P(WaveEnd, FirstMessageDecidesAndBothStopTheBattlefield) {
  const EndCase& c = GetParam();
  ASSERT_NE(BuildRun(9), nullptr);
  Step(0.1);
  EXPECT_FALSE(run->gameFinished);
  // One unit of each side on the field.
  run->manageGameUnits->InstantiateUnit_Player(0);
  ASSERT_NE(run->waveOrigin.get(), nullptr);
  run->manageGameUnits->InstantiateUnit_Survival(&content().units.units[0], 1, &run->waveOrigin->transform(), 1);
  Step(0.1);
  ASSERT_EQ(run->CountUnitsInBattle(true), 1);
  ASSERT_EQ(run->CountUnitsInBattle(false), 1);
  for (const char* m : c.messages) Post(m);
  EXPECT_TRUE(run->gameFinished);
  EXPECT_EQ(state->survivalCurrentWave, c.won ? 10 : 9);
  EXPECT_EQ(state->survivalCheckpoint, c.won ? 10 : 0);
  EXPECT_EQ(run->checkPointReached, c.won);
  // Each message stopped the battlefield: with both, both sides fell.
  const bool both = c.messages.size() == 2;
  EXPECT_EQ(run->CountUnitsInBattle(false), both || c.won ? 0 : 1);
  EXPECT_EQ(run->CountUnitsInBattle(true), both || !c.won ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, WaveEnd,
                         ::testing::Values(EndCase{"Won", {Msg::GameSuccess}, true},
                                           EndCase{"Lost", {Msg::GameOver}, false},
                                           EndCase{"WonThenFortressFalls", {Msg::GameSuccess, Msg::GameOver}, true},
                                           EndCase{"LostThenGateFalls", {Msg::GameOver, Msg::GameSuccess}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- checkpoints ----

struct CheckpointCase {
  int won;
  int checkpoint;
  int after;
};

TEST(SurvivalCheckpoint, RisesToTheTensBelowTheNextWave) {
  const CheckpointCase cases[] = {
      {0, 0, 0}, {8, 0, 0}, {9, 0, 10}, {14, 10, 10}, {18, 10, 10}, {19, 10, 20}, {99, 90, 100}, {29, 10, 30},
  };
  for (const CheckpointCase& c : cases)
    EXPECT_EQ(ManageSurvivalGame::CheckpointAfterWin(c.won, c.checkpoint), c.after) << c.won << " from " << c.checkpoint;
}

TEST_F(SurvivalFixture, ANewRunStartsAtTheCheckpointAndLeavingALostWaveGoesBackToIt) {
  eng::SceneManager::Register("LoadingGameScene", [](eng::Scene&) {});
  auto enterRun = [&] {
    state->survivalMode = true;
    eng::SceneManager::LoadScene(scenes::kSurvivalScene);
    run = ManageSurvivalGame::Instance.get();
    Step(0.1);  // the run starts: it listens for the end of its waves
    return run;
  };
  // A new game: index 0, labelled wave 1.
  ASSERT_NE(BuildRun(0), nullptr);
  Step(0.1);
  EXPECT_EQ(run->currentWave, 0);
  EXPECT_EQ(run->waveText->text, "Wave 1");

  // Index 9 won: checkpoint 10; leaving ends the run.
  state->survivalCurrentWave = 9;
  run->SetWave();
  Post(Msg::GameSuccess);
  EXPECT_EQ(state->survivalCheckpoint, 10);
  run->Button_Exit();
  EXPECT_EQ(state->survivalCurrentWave, 0);
  EXPECT_FALSE(state->survivalMode);
  EXPECT_EQ(state->nextScene, "MainScene");
  EXPECT_TRUE(eng::SceneManager::IsSceneLoaded("LoadingGameScene"));
  EXPECT_EQ(ManageSurvivalGame::Instance.get(), nullptr) << "the run's scene is gone";

  // The next run starts at index 10, labelled wave 11.
  ASSERT_NE(enterRun(), nullptr);
  EXPECT_EQ(run->currentWave, 10);
  EXPECT_EQ(run->waveText->text, "Wave 11");

  // Lost at 14 and left: the run after starts at 10 again.
  state->survivalCurrentWave = 14;
  run->SetWave();
  Post(Msg::GameOver);
  EXPECT_TRUE(run->gameFinished);
  EXPECT_EQ(state->survivalCheckpoint, 10);
  run->Button_Exit();
  ASSERT_NE(enterRun(), nullptr);
  EXPECT_EQ(run->currentWave, 10);
}

TEST_F(SurvivalFixture, TheLoadingScreenLeadsIntoTheRunAtItsCheckpoint) {
  scenes::RegisterLoadingScenes();
  state->survivalCheckpoint = 20;
  state->survivalCurrentWave = 0;
  state->nextScene = scenes::kSurvivalScene;
  eng::SceneManager::LoadScene(scenes::kLoadingGameScene);
  ASSERT_TRUE(StepUntil([] { return bool(ManageSurvivalGame::Instance); }, 30));
  run = ManageSurvivalGame::Instance.get();
  EXPECT_TRUE(eng::SceneManager::IsSceneLoaded(scenes::kSurvivalScene));
  EXPECT_EQ(run->currentWave, 20);
  EXPECT_EQ(run->currentSurvivalLevel, &content().survivalLevels.at(20));
  ASSERT_TRUE(StepUntil([&] { return run->totalSpawnedUnits > 0; }, kToFirstUnit + 1)) << "the wave is sent";
}

TEST_F(SurvivalFixture, WaveOneHundredPlaysTheFirstDefinitionWithDoubledLevels) {
  state->languageDetected = 0;
  ASSERT_NE(BuildRun(100, 100), nullptr);
  const SurvivalLevel& first = content().survivalLevels.at(0);
  EXPECT_EQ(run->currentSurvivalLevel, &first);
  EXPECT_EQ(run->difficultyMultiplier, 2);
  EXPECT_EQ(run->waveText->text, "Oleada 101");
  // The enemy's cards and the units sent are at twice the definition's levels.
  Step(kToFirstUnit - 0.5);
  for (int k = 0; k < ManageGameCards::NUM_SLOTS; ++k)
    EXPECT_EQ(run->manageGameCards->enemyCardsLevels[size_t(k)], first.enemyCardsLevels[size_t(k)] * 2);
  ASSERT_TRUE(StepUntil([&] { return run->CountUnitsInBattle(false) > 0; }, 2));
  const DisplayUnit* unit = run->GetUnitsInBattle(false).front()->GetComponent<DisplayUnit>();
  EXPECT_EQ(unit->enemyArmyLevel, first.waveUnitsLevels[0] * 2);
  EXPECT_EQ(unit->unit.id, first.waveUnits[0].enemyToSpawn->id);
}

TEST_F(SurvivalFixture, TheNextWaveCountsDownAtSpeedOneAndItsTotalsStartAgain) {
  ASSERT_NE(BuildRun(3), nullptr);
  Step(kToFirstUnit + 1);
  ASSERT_GT(run->totalSpawnedUnits, 0);
  run->totalUnitsKilled = 5;
  Post(Msg::GameSuccess);
  ASSERT_TRUE(run->gameFinished);
  run->Button_Next();
  EXPECT_FALSE(run->gameFinished);
  EXPECT_EQ(run->currentWave, 4);
  EXPECT_EQ(run->waveText->text, "Wave 5");
  EXPECT_EQ(run->totalUnitsKilled, 0);
  EXPECT_TRUE(run->countDownImage->gameObject()->activeSelf()) << "the countdown shows again";
  EXPECT_EQ(eng::Time::timeScale(), 1.f);
  Step(3.1);
  EXPECT_FALSE(run->countDownImage->gameObject()->activeSelf());
  EXPECT_EQ(run->totalSpawnedUnits, 0);
  EXPECT_EQ(run->totalAmountUnits, content().survivalLevels.at(4).TotalAmountUnits());
}

}  // namespace
