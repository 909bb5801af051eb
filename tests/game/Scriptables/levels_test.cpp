/*
 * Checks the campaign's progress: which wins advance it, when a lap completes, and how level,
 * world and map positions turn into indices. The progress itself lives in the game state, while a
 * Levels object supplies the list of levels. A win is played by setting the current level and then
 * calling CheckProgressOnSuccessLevel, which compares it with the highest unlocked one. Map stops
 * for the spin wheel and the knives game have played flags stored per world, and a completed lap
 * clears them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CatalogFixture.h"
#include "Scriptables/Levels.h"

namespace {

// A campaign of `count` plain levels (468 = the full 18 worlds of 26) with
// distinct durations so that a level can be told by it.
Levels MakeCampaign(int count = 468) {
  Levels levels;
  for (int i = 0; i < count; ++i) {
    Level level;
    // Level i lasts 100 + i, so index 5 is recognised by 105.
    level.levelDuration = 100.f + static_cast<float>(i);
    levels.levels.push_back(level);
  }
  return levels;
}

class LevelsTest : public CatalogTest {
 protected:
  void SetUp() override {
    // The base comes first because it creates the state used below. The first-run flag is then
    // cleared, since wins in a first run do not advance the progress.
    CatalogTest::SetUp();
    state->isFirstTime = false;
    // Turns each logged event into one line such as "full_lap next_lap=1". The views are copied
    // into strings, so the log does not depend on the caller's text.
    Levels::onLogEvent = [this](std::string_view event, std::string_view param, int value) {
      logged.push_back(std::string(event) + " " + std::string(param) + "=" + std::to_string(value));
    };
  }
  LevelsProgress& progress() { return state->levelsProgress; }
  // Plays level `index` and wins it.
  void Win(int index) {
    // Must come before the check, which advances only if this level is the highest unlocked one.
    Levels::SetCurrentGameLevel(index);
    campaign.CheckProgressOnSuccessLevel();
  }

  Levels campaign = MakeCampaign();
  std::vector<std::string> logged;
};

TEST_F(LevelsTest, WinningAdvancesOnlyFromTheHighestUnlockedLevel) {
  struct Case {
    const char* what;
    int lastLevel;
    int won;
    int expectedLast;
  };
  // A world has 26 levels, so index 25 ends world 0. Index 259 = 9 x 26 + 25 ends world 9, and 260
  // begins world 10.
  const Case cases[] = {
      {"the first level unlocks the second", 0, 0, 1},
      {"the highest unlocked level unlocks the next", 7, 7, 8},
      {"replaying an earlier level changes nothing", 7, 3, 7},
      {"the last level of world 0 opens world 1", 25, 25, 26},
      {"a boss in the middle of the campaign", 259, 259, 260},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    progress() = LevelsProgress();
    progress().indexLastLevel = c.lastLevel;
    Win(c.won);
    EXPECT_EQ(progress().indexLastLevel, c.expectedLast);
    EXPECT_EQ(progress().indexCurrentGameLevel, c.won);
    EXPECT_EQ(progress().laps, 0);
  }
  EXPECT_TRUE(logged.empty());
  EXPECT_EQ(state->saveRequests, 0) << "the result screen saves, not the campaign step";
}

TEST_F(LevelsTest, BonusAndFirstRunWinsDoNotAdvance) {
  for (bool bonus : {true, false}) {
    SCOPED_TRACE(bonus ? "bonus battle" : "first-run battle");
    progress() = LevelsProgress();
    progress().indexLastLevel = 467;
    state->bonusLevel = bonus;
    // Exactly one of the two flags is set in each round, so each must block the advance on its
    // own. Index 467 is used because a normal win there would complete a lap.
    state->isFirstTime = !bonus;
    Win(467);  // even the last level
    EXPECT_EQ(progress().indexLastLevel, 467);
    EXPECT_EQ(progress().laps, 0);
  }
  EXPECT_TRUE(logged.empty());
}

TEST_F(LevelsTest, WinningTheLastLevelCompletesALap) {
  progress().indexLastLevel = 467;
  // All flags are set beforehand, so that the clearing at the end of the lap is visible.
  progress().openedChests.assign(LevelsProgress::NUM_OPENED_CHESTS, true);
  progress().knivesPlayed.assign(LevelsProgress::NUM_KNIVES_PLAYED, true);
  Win(467);
  EXPECT_EQ(progress().indexLastLevel, 0);
  EXPECT_EQ(progress().laps, 1);
  // The 18 worlds have 4 wheel flags and 5 knives flags each: 18 x 4 = 72 and 18 x 5 = 90.
  EXPECT_EQ(progress().openedChests, std::vector<bool>(72, false));
  EXPECT_EQ(progress().knivesPlayed, std::vector<bool>(90, false));
  EXPECT_EQ(logged, std::vector<std::string>{"full_lap next_lap=1"});
  // The current level stays the last one; Next wraps it to the first.
  EXPECT_EQ(progress().indexCurrentGameLevel, 467);
  campaign.LoadNextGameLevel();
  EXPECT_EQ(progress().indexCurrentGameLevel, 0);
  EXPECT_EQ(Levels::GetProgressWorld(false), 0);
  // The total adds 18 worlds for the finished lap to the current world 0.
  EXPECT_EQ(Levels::GetProgressWorld(true), 18);

  // A second lap counts on.
  progress().indexLastLevel = 467;
  Win(467);
  EXPECT_EQ(progress().laps, 2);
  EXPECT_EQ(logged.back(), "full_lap next_lap=2");
}

TEST_F(LevelsTest, AnEmptyCampaignNeverCompletesALap) {
  Levels none;
  progress().indexLastLevel = 3;
  // The current level equals the highest unlocked one, so this win would count in a campaign that
  // had levels.
  Levels::SetCurrentGameLevel(3);
  none.CheckProgressOnSuccessLevel();
  EXPECT_EQ(progress().indexLastLevel, 3);
  EXPECT_EQ(progress().laps, 0);
  EXPECT_TRUE(logged.empty());
}

TEST_F(LevelsTest, ProgressWorldCountsLapsOnlyWhenAskedForTheTotal) {
  struct Case {
    int lastLevel;
    int laps;
    int world;
    int total;
  };
  // The world is the index divided by 26, rounded down. In the last case 60 gives world 2, and two
  // laps raise the total to 2 + 2 x 18 = 38.
  const Case cases[] = {{0, 0, 0, 0}, {25, 0, 0, 0}, {26, 0, 1, 1}, {467, 0, 17, 17}, {0, 1, 0, 18}, {60, 2, 2, 38}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.lastLevel) + " lap " + std::to_string(c.laps));
    progress().indexLastLevel = c.lastLevel;
    progress().laps = c.laps;
    EXPECT_EQ(Levels::GetProgressWorld(false), c.world);
    EXPECT_EQ(Levels::GetProgressWorld(true), c.total);
    EXPECT_EQ(Levels::GetIndexOfLastLevelSuccess(), c.lastLevel);
  }
  // The level stops of the map follow the current world.
  progress().indexLastLevel = 60;
  // Index 60 lies in world 2, whose levels start at 2 x 26 = 52 and end at 52 + 25 = 77.
  EXPECT_EQ(Levels::GetIndexOfLevelButton(0), 52);
  EXPECT_EQ(Levels::GetIndexOfLevelButton(25), 77);
}

TEST_F(LevelsTest, CurrentAndNextLevel) {
  Levels::SetCurrentGameLevel(5);
  ASSERT_NE(campaign.GetCurrentGameLevel(), nullptr);
  EXPECT_EQ(campaign.GetCurrentGameLevel()->levelDuration, 105.f);
  campaign.LoadNextGameLevel();
  EXPECT_EQ(progress().indexCurrentGameLevel, 6);
  EXPECT_EQ(state->saveRequests, 0);

  // A saved index outside the campaign gives no level, and Next starts over.
  for (int bad : {-1, 468, 1000}) {
    Levels::SetCurrentGameLevel(bad);
    EXPECT_EQ(campaign.GetCurrentGameLevel(), nullptr) << bad;
    // Even -1, whose successor would be a valid index anyway, must lead to 0, as do indices past
    // the end.
    campaign.LoadNextGameLevel();
    EXPECT_EQ(progress().indexCurrentGameLevel, 0) << bad;
  }
}

TEST_F(LevelsTest, MapStops) {
  struct Case {
    int position;
    bool wheel;
    bool knives;
    bool final;
  };
  // The final stops 34 and 69 are 35 apart, matching the 26 levels, 4 wheels and 5 knives games of
  // a world.
  const Case cases[] = {{0, false, false, false}, {3, false, true, false},  {6, true, false, false},
                        {25, false, false, false}, {27, true, false, false}, {31, false, true, false},
                        {34, false, false, true},  {69, false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(campaign.IsSpinWheelButton(c.position), c.wheel);
    EXPECT_EQ(campaign.IsKnivesButton(c.position), c.knives);
    EXPECT_EQ(Levels::IsFinalLevelButton(c.position), c.final);
  }
}

TEST_F(LevelsTest, MiniGameFlagsBelongToTheCurrentWorld) {
  progress().indexLastLevel = 2 * 26 + 4;  // world 2
  // Flags lie world after world: the wheel at 20 is the third of its world, so 2 x 4 + 2 = 10. The
  // knives stop at 31 is the fifth, so 2 x 5 + 4 = 14.
  EXPECT_EQ(campaign.SpinWheelFlagIndex(2, 20), 10);
  EXPECT_EQ(campaign.KnivesFlagIndex(2, 31), 14);

  campaign.PlaySpinWheel(20);
  campaign.PlayKnives(31);
  EXPECT_TRUE(progress().openedChests[10]);
  EXPECT_TRUE(progress().knivesPlayed[14]);
  EXPECT_TRUE(campaign.IsSpinWheelPlayed(20));
  EXPECT_FALSE(campaign.IsSpinWheelPlayed(6));
  EXPECT_TRUE(campaign.IsKnivesPlayed(31));
  EXPECT_EQ(std::count(progress().openedChests.begin(), progress().openedChests.end(), true), 1);
  EXPECT_EQ(std::count(progress().knivesPlayed.begin(), progress().knivesPlayed.end(), true), 1);
  EXPECT_EQ(state->saveRequests, 0) << "the mini-game saves with its prize";

  // A position that is no such stop has no flag and marks nothing.
  campaign.PlaySpinWheel(3);
  campaign.PlayKnives(6);
  EXPECT_FALSE(campaign.IsSpinWheelPlayed(3));
  EXPECT_EQ(std::count(progress().openedChests.begin(), progress().openedChests.end(), true), 1);
  EXPECT_EQ(std::count(progress().knivesPlayed.begin(), progress().knivesPlayed.end(), true), 1);

  // Winning the world's boss moves on to world 3, whose stops start unplayed.
  progress().indexLastLevel = 77;
  Win(77);
  EXPECT_EQ(Levels::GetProgressWorld(false), 3);
  EXPECT_FALSE(campaign.IsSpinWheelPlayed(20));
  EXPECT_FALSE(campaign.IsKnivesPlayed(31));

  Levels::ResetSpinWheels();
  Levels::ResetKnives();
  EXPECT_EQ(progress().openedChests, std::vector<bool>(72, false));
  EXPECT_EQ(progress().knivesPlayed, std::vector<bool>(90, false));
}

TEST_F(LevelsTest, AProgressBeyondTheLastWorldMarksNoFlag) {
  // A damaged save: the flags of a world 18 would lie past the arrays.
  progress().indexLastLevel = 18 * 26;
  campaign.PlaySpinWheel(27);
  campaign.PlayKnives(31);
  EXPECT_FALSE(campaign.IsSpinWheelPlayed(27));
  EXPECT_EQ(progress().openedChests.size(), 72u);
  EXPECT_EQ(progress().knivesPlayed.size(), 90u);
}

TEST(LevelsWithoutState, ReadsGiveNothingAndChangesDoNothing) {
  // Runs without the fixture, so no EstadoJuego is created; the reset drops the world of an
  // earlier test.
  eng::Engine::Reset();
  Levels campaign = MakeCampaign(30);
  EXPECT_EQ(campaign.GetCurrentGameLevel(), nullptr);
  EXPECT_EQ(Levels::GetProgressWorld(true), 0);
  EXPECT_FALSE(campaign.IsSpinWheelPlayed(6));
  Levels::SetCurrentGameLevel(4);
  campaign.LoadNextGameLevel();
  campaign.PlaySpinWheel(6);
  Levels::ResetKnives();
  campaign.CheckProgressOnSuccessLevel();
  // Still 0 after setting a level, loading the next one and checking a win, since there is no
  // progress to change.
  EXPECT_EQ(Levels::GetIndexOfLastLevelSuccess(), 0);
}

}  // namespace
