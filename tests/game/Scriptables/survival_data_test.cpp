/*
 * Feeds hand-built wave lists to the survival loader and checks the loaded values and the exact
 * text of the reported problems. Wave builds one wave, Waves repeats it under the root key, and
 * LoadAndCheck loads the result over the fixture's content, then checks it. The tests spoil a few
 * fields of a sound list and compare the complete list of problems, so an extra, absent or
 * reordered message fails too.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scriptables/SurvivalLevel.h"
#include "content/CampaignFiles.h"
#include "game/content/campaign_fixture.h"

namespace {

using nlohmann::json;
using campaign_fixture::Strings;
using Lines = std::vector<std::string>;

// Each amount becomes one wave unit of enemy 0, and tests overwrite single fields afterwards. The
// default streak of 6 suits {3, 3, 6, 6}: its units end at 3, 6, 12 and 18, so 6, 12 and 18 all
// close a streak.
json Wave(std::vector<int> amounts, int spawnAmount = 6) {
  json w = {{"spawnAmount", spawnAmount}, {"waveUnits", json::array()}};
  for (int a : amounts) w["waveUnits"].push_back({{"enemyToSpawn", 0}, {"amountToSpawn", a}});
  return w;
}

// `count` copies of one wave.
json Waves(const json& wave, int count = 100) {
  // The default count of 100 is the smallest the checks accept.
  json root = {{"survivalLevels", json::array()}};
  for (int i = 0; i < count; ++i) root["survivalLevels"].push_back(wave);
  return root;
}

Lines LoadAndCheck(const json& root, Content::GameContent* out = nullptr) {
  Content::GameContent content = campaign_fixture::MakeContent();
  Content::Problems problems;
  Content::LoadSurvival(root, content, problems);
  // The checks run only on content that loaded without problems, so a test sees messages from one
  // stage, never from both.
  if (problems.empty()) Content::CheckSurvival(content, problems);
  if (out) *out = std::move(content);
  return Strings(problems);
}

TEST(SurvivalData, AWaveLoadsWithItsUnitsAndConstructionValues) {
  json wave = Wave({3, 3, 6, 6});
  wave["waveUnits"][2]["enemyToSpawn"] = 2;
  wave["waveUnitsLevels"] = {1, 2, 3, 4};
  wave["enemyCards"] = {1, -1, -1, -1};
  wave["enemyCardsLevels"] = {2, 0, 0, 0};
  Content::GameContent content;
  ASSERT_EQ(LoadAndCheck(Waves(wave), &content), Lines{});
  ASSERT_EQ(content.survivalLevels.size(), 100u);
  const SurvivalLevel& w = content.survivalLevels[0];
  EXPECT_EQ(w.TotalAmountUnits(), 18);
  // The id has been resolved to the same entry the content's own catalogue returns, and this still
  // holds after LoadAndCheck has moved the content out.
  EXPECT_EQ(w.waveUnits[2].enemyToSpawn, content.units.GetUnitById(2));
  EXPECT_EQ(w.waveUnits[2].amountToSpawn, 6);
  EXPECT_EQ(w.waveUnitsLevels, (std::array<int, 4>{1, 2, 3, 4}));
  EXPECT_EQ(w.enemyCards[0], content.cards.GetCardById(1));
  // A card id of -1 marks an empty slot and loads as null.
  EXPECT_EQ(w.enemyCards[1], nullptr);
  // Left out: the construction values.
  EXPECT_EQ(w.background, 0);
  EXPECT_EQ(w.distanceBetweenFortresses, 2200.f);
  EXPECT_EQ(w.spawnInterval, 0.5f);
  EXPECT_EQ(w.spawnStreakInterval, 10.f);
  EXPECT_EQ(w.spellUseInterval, 10.f);
}

TEST(SurvivalData, BrokenWaveUnitsAreNamed) {
  json wave = Wave({2, 2, 2, 2});
  wave["waveUnits"][1]["enemyToSpawn"] = 99;
  wave["waveUnits"][2].erase("enemyToSpawn");
  wave["waveUnits"][3]["amountToSpawn"] = "many";
  // Three waves draw no message about the count, because problems found while loading keep the
  // checks from running.
  json root = Waves(Wave({2, 2, 2, 2}), 3);
  root["survivalLevels"][1] = wave;
  root["survivalLevels"][2]["waveUnits"].erase(3);
  // Loading carries on after a bad field, so one run reports all four problems, in file order.
  EXPECT_EQ(LoadAndCheck(root), (Lines{
                                    "survival.json: index 1: waveUnits[1].enemyToSpawn: unit id 99 does not exist",
                                    "survival.json: index 1: waveUnits[2].enemyToSpawn: missing",
                                    "survival.json: index 1: waveUnits[3].amountToSpawn: must be an integer, "
                                    "found a text",
                                    "survival.json: index 2: waveUnits: must hold 4 wave units, found 3",
                                }));
}

TEST(SurvivalData, EveryStreakEndsWhereAWaveUnitEnds) {
  struct Case {
    std::vector<int> amounts;
    int spawnAmount;
    Lines problems;
  };
  // Add up the amounts to follow a case: {2, 4, 7, 1} ends its units at 2, 6, 13 and 14, so the
  // streak end at 12 falls inside the third one, units 7 to 13. {2, 4, 2, 4} ends at 2, 6, 8 and
  // 12 and meets both 6 and 12.
  const Case cases[] = {
      {{3, 3, 6, 6}, 6, {}},
      {{2, 4, 2, 4}, 6, {}},
      {{6, 6, 6, 20}, 6, {}},  // the last wave unit may run on: the wave ends with its total
      {{1, 1, 1, 1}, 4, {}},
      {{4, 4, 4, 4},
       6,
       {"survival.json: index 0: waveUnits[1].amountToSpawn: units 5 to 8 cross the end of a streak of 6 (after "
        "unit 6): every streak must end where a wave unit ends, or the wave sends another mix"}},
      {{2, 4, 7, 1},
       6,
       {"survival.json: index 0: waveUnits[2].amountToSpawn: units 7 to 13 cross the end of a streak of 6 (after "
        "unit 12): every streak must end where a wave unit ends, or the wave sends another mix"}},
      {{3, 0, 3, 3}, 6, {"survival.json: index 0: waveUnits[1].amountToSpawn: must be at least 1, found 0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.amounts));
    json root = Waves(Wave(c.amounts, c.spawnAmount), 1);
    // Fills the list up to 100 with sound waves, so only the wave at index 0 can be at fault.
    for (int i = 1; i < 100; ++i) root["survivalLevels"].push_back(Wave({3, 3, 6, 6}));
    EXPECT_EQ(LoadAndCheck(root), c.problems);
  }
}

TEST(SurvivalData, ChecksCountsAndRanges) {
  json wave = Wave({3, 3, 6, 6});
  EXPECT_EQ(LoadAndCheck(Waves(wave, 99)),
            Lines{"survival.json: survivalLevels: must hold at least 100 waves, found 99"});

  json bad = wave;
  bad["spawnAmount"] = 0;
  bad["spawnInterval"] = 0;
  bad["background"] = -1;
  bad["enemyCardsLevels"] = {11, 0, 0, 0};
  json root = Waves(wave);
  root["survivalLevels"][42] = bad;
  // The messages follow the order in which the fields are checked, not the order they were set
  // above. A spawnAmount of 0 brings its own message and none about streaks.
  EXPECT_EQ(LoadAndCheck(root), (Lines{
                                    "survival.json: index 42: background: must lie between 0 and 5, found -1",
                                    "survival.json: index 42: spawnInterval: must be above 0, found 0",
                                    "survival.json: index 42: spawnAmount: must be at least 1, found 0",
                                    "survival.json: index 42: enemyCardsLevels: must lie between 0 and 10, found 11",
                                }));
}

}  // namespace
