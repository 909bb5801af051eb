// The knife game's data: the authored file loads whole, and a broken target
// is named instead of reaching the game (a pattern without elements would
// leave its target still, a duration of 0 would switch speeds every frame).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "campaign_fixture.h"
#include "content/ContentLoader.h"
#include "content/KnifeGameFile.h"

namespace {

using nlohmann::json;
using campaign_fixture::Strings;
using Lines = std::vector<std::string>;

// A small valid file: one target with two pattern steps and every effect the check asks for. The
// cases below break one value each and count on the rest being accepted.
json GoodGame() {
  json root = json::parse(R"({
    "throwForce": [0, 20],
    "targets": [
      {"name": "Oak", "sprite": "knife/target_oak", "radius": 2, "knivesCount": 5,
       "rotationPattern": [{"speed": 90, "duration": 2}, {"speed": -180, "duration": 1}],
       "tomatoes": [180], "hitSfx": "knife/hit_wood", "finalSfx": "knife/burst_wood", "splinter": "knife/splinter_oak"}
    ]})");
  // The effects follow the order of kEffectNames, and the cases below depend on it: position 1 is
  // tomatoSplash and position 4 is coinsExplode. Reordering the names changes which effect those
  // cases break.
  json effects = json::array();
  for (const char* name : KnifeGameData::kEffectNames)
    effects.push_back({{"name", name}, {"sprite", "knife/spark"}, {"count", 3}, {"size", 20}, {"speedMin", 100},
                       {"speedMax", 200}, {"lifetime", 0.4}});
  root["effects"] = effects;
  return root;
}

Lines LoadAndCheck(const json& root, Content::GameContent* out = nullptr) {
  Content::GameContent content;
  Content::Problems problems;
  Content::LoadKnifeGame(root, content, problems);
  // Loading deals with the shape of the file and the check with its rules, such as durations above
  // 0. The second needs the result of the first, so it is skipped once there is a problem.
  if (problems.empty()) Content::CheckKnifeGame(content, problems);
  // Hands the content over last, because the check still reads it.
  if (out) *out = std::move(content);
  return Strings(problems);
}

}  // namespace

// Holds the shipped targets to a rising difficulty, then loads the small file to compare exact
// values, which shipped data that may be retuned isn't suited for.
TEST(KnifeGameContent, TheAuthoredTargetsLoadInRoundOrder) {
  const auto loaded = Content::LoadContent(
      VELLMORA_TEST_DATA_DIR, {{Content::kKnifeGameFile, &Content::LoadKnifeGame, &Content::CheckKnifeGame}});
  ASSERT_TRUE(loaded.ok()) << loaded.problems.front().ToString();
  const KnifeGameData& game = loaded.content.knifeGame;
  // Fatal and first, so that a list with a round or two can't pass the loop below with little or
  // nothing compared. Equal counts are fine there: 5, 5, 7 passes, while 7, 5 fails.
  ASSERT_GE(game.targets.size(), 3u);
  // Each round is harder: at least as many knives as the one before.
  for (std::size_t i = 1; i < game.targets.size(); ++i)
    EXPECT_GE(game.targets[i].knivesCount, game.targets[i - 1].knivesCount) << game.targets[i].name;

  Content::GameContent content;
  ASSERT_EQ(LoadAndCheck(GoodGame(), &content), Lines{});
  const KnifeTargetData& oak = content.knifeGame.targets.at(0);
  EXPECT_EQ(content.knifeGame.throwForce.y, 20);
  // Guards the reads of step 1 below.
  ASSERT_EQ(oak.rotationPattern.size(), 2u);
  // The sign must survive loading: the second step has the opposite sign to the first, 90 then
  // -180.
  EXPECT_EQ(oak.rotationPattern[1].speed, -180);
  EXPECT_EQ(oak.rotationPattern[1].duration, 1);
  EXPECT_EQ(oak.tomatoes, std::vector<float>{180});
  // Effect looks up by name and can give null, so this comes before the pointer is used.
  ASSERT_NE(content.knifeGame.Effect("coinsHit"), nullptr);
  EXPECT_EQ(content.knifeGame.Effect("coinsHit")->count, 3);
}

// Each edit leaves the file well formed and breaks one rule. The problems name a target by its
// position and an effect by its name.
TEST(KnifeGameContent, BrokenTargetsAreNamed) {
  struct Case {
    const char* what;
    std::function<void(json&)> edit;
    Lines problems;
  };
  const std::vector<Case> cases = {
      {"no target", [](json& r) { r["targets"] = json::array(); },
       {"knife_game.json: targets: needs at least one target"}},
      {"an empty pattern", [](json& r) { r["targets"][0]["rotationPattern"] = json::array(); },
       {"knife_game.json: target 0: rotationPattern: needs at least one element"}},
      {"a pattern step of no time", [](json& r) { r["targets"][0]["rotationPattern"][1]["duration"] = 0; },
       {"knife_game.json: target 0: rotationPattern: every duration must be above 0"}},
      {"no knives", [](json& r) { r["targets"][0]["knivesCount"] = 0; },
       {"knife_game.json: target 0: knivesCount: must be at least 1"}},
      {"a downward throw", [](json& r) { r["throwForce"] = {0, -5}; },
       {"knife_game.json: throwForce: must point upwards"}},
      {"an effect missing", [](json& r) { r["effects"].erase(1); },
       {"knife_game.json: effects: needs the effect 'tomatoSplash'"}},
      {"an effect of no pieces", [](json& r) { r["effects"][4]["count"] = 0; },
       {"knife_game.json: effect coinsExplode: count: must be at least 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts again from the good file, so exactly one fault is present.
    json root = GoodGame();
    c.edit(root);
    // An exact match, so the single fault must not set off a second message elsewhere.
    EXPECT_EQ(LoadAndCheck(root), c.problems);
  }
}
