// progression.json: the expected loadout per world, loaded and checked against
// the real catalogs.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "content/ContentLoader.h"
#include "content/Progression.h"

namespace {

using nlohmann::json;

// A new document per call, which the cases can edit without touching each other.
json RealProgression() {
  std::ifstream in(std::string(VELLMORA_TEST_DATA_DIR) + "/progression.json");
  return json::parse(in);
}

// The real catalogs with the given progression.json in place of the real one.
std::vector<std::string> Problems(const json& root) {
  // The catalogs are loaded once, on the first call, and shared by later calls in the process; c
  // is a reference to them, not a copy. Only the progression part is replaced from call to call.
  static Content::LoadResult loaded = Content::LoadContent(VELLMORA_TEST_DATA_DIR);
  Content::GameContent& c = loaded.content;
  // Empties what the previous call loaded, so entries of one case can't carry over into the next.
  c.progression = {};
  Content::Problems problems;
  Content::LoadProgression(root, c, problems);
  // Cross-checks run only after a clean load, so a problem found in loading is returned without
  // any follow-up problems from the check.
  if (problems.empty()) Content::CheckProgression(c, problems);
  std::vector<std::string> out;
  for (const auto& p : problems) out.push_back(p.ToString());
  return out;
}

// Returns a reference into root, so assigning through it edits the caller's document. Use it at
// once: adding or erasing entries may leave it dangling. A world and lap that aren't listed throw,
// which fails the test instead of editing nothing.
json& Entry(json& root, int world, int lap) {
  for (json& e : root["progression"])
    if (e["world"] == world && e["lap"] == lap) return e;
  throw std::runtime_error("no entry");
}

TEST(ProgressionFileTest, TheRealFileHasEveryWorldOfBothLaps) {
  const Content::LoadResult r = Content::LoadContent(VELLMORA_TEST_DATA_DIR);
  ASSERT_TRUE(r.ok()) << r.problems.front().ToString();
  EXPECT_TRUE(Content::CheckContent(r.content).empty());
  for (int lap = 0; lap < 2; ++lap)
    for (int world = 0; world < 18; ++world) {
      // Find returns a pointer into the loaded content, null when there is no such entry, hence
      // the ASSERT before it is read.
      const Content::ExpectedProgress* p = r.content.progression.Find(world, lap);
      ASSERT_NE(p, nullptr) << world << " " << lap;
      EXPECT_EQ(p->world, world);
      // Army slots hold unit ids with -1 for an empty one, so this says that the first slot is
      // filled.
      EXPECT_GE(p->army[0], 0);
    }
  // Every lap after the second plays like the second.
  EXPECT_EQ(r.content.progression.Find(4, 3), r.content.progression.Find(4, 1));
  // Worlds count from 0 to 17, so 18 is the first one past the end and must give null, not the
  // nearest entry.
  EXPECT_EQ(r.content.progression.Find(18, 0), nullptr);
}

TEST(ProgressionFileTest, FaultsAreReportedByWorldAndField) {
  struct Case {
    const char* what;
    std::function<void(json&)> edit;
    // The complete list of problems, compared for equality and in order, so an extra problem fails
    // the case as well.
    std::vector<std::string> says;
  };
  // Start of the messages for the cases that edit world 5 of lap 0. The duplicate case counts
  // through the file instead: 18 entries of lap 0 come first, so world 5 of lap 1 is at index 18 +
  // 5 = 23 and world 6, renamed to 5, at 24.
  const std::string w5 = "progression.json: world 5 lap 0: ";
  const Case cases[] = {
      {"an unknown unit", [](json& r) { Entry(r, 5, 0)["army"][1] = 90; }, {w5 + "army: unit id 90 does not exist"}},
      {"a unit of a later world in the first lap", [](json& r) { Entry(r, 5, 0)["army"][1] = 66; },
       {w5 + "army: unit id 66 is first given in world 17"}},
      {"the same unit twice", [](json& r) { Entry(r, 5, 0)["army"] = {0, 2, 0, -1}; },
       {w5 + "army: id 0 is equipped twice"}},
      {"an empty first slot", [](json& r) { Entry(r, 5, 0)["army"][0] = -1; }, {w5 + "army: slot 0 must hold a unit"}},
      {"three army slots", [](json& r) { Entry(r, 5, 0)["army"] = {0, 1, 2}; },
       {w5 + "army: must list 4 ids (-1 for an empty slot), found 3"}},
      {"a card of a later world", [](json& r) { Entry(r, 5, 0)["cards"][0] = 22; },
       {w5 + "cards: spell card id 22 is first given in world 12"}},
      {"a card level above 10", [](json& r) { Entry(r, 5, 0)["cardLevel"] = 11; },
       {w5 + "cardLevel: must lie between 0 and 10, found 11"}},
      {"an upgrade level above 6", [](json& r) { Entry(r, 5, 0)["unitLevel"] = 7; },
       {w5 + "unitLevel: must lie between 0 and 6, found 7"}},
      {"an unknown fortress", [](json& r) { Entry(r, 5, 0)["fortress"] = 15; },
       {w5 + "fortress: fortress id 15 does not exist"}},
      {"a world given twice", [](json& r) { Entry(r, 6, 1)["world"] = 5; },
       {"progression.json: index 24: world: world 5 lap 1 is also given at index 23"}},
      {"a missing world", [](json& r) { r["progression"].erase(r["progression"].begin() + 3); },
       {"progression.json: progression: world 3 lap 0 is missing"}},
      {"a misspelt key", [](json& r) { Entry(r, 5, 0)["cardLevels"] = 1; }, {w5 + "cardLevels: unknown field"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Parsed again for each case; the edit changes this copy only.
    json root = RealProgression();
    c.edit(root);
    EXPECT_EQ(Problems(root), c.says);
  }
}

TEST(ProgressionFileTest, AUnitTheFortressCannotPayForIsReported) {
  json root = RealProgression();
  json& e = Entry(root, 17, 1);
  e["fortress"] = 0;
  e["fortressLevel"] = 0;  // a mana ball of at most 300
  // World 17 is where unit 66 is first given, so the rule about later worlds has nothing to
  // report. What remains is the price: 515 mana against the 300 of this fortress. Unit 0 must fit
  // within 300, as a second problem would fail the comparison.
  e["army"] = {66, 0, -1, -1};
  EXPECT_EQ(Problems(root),
            std::vector<std::string>{
                "progression.json: world 17 lap 1: army: unit id 66 costs 515 mana, more than the fortress's 300"});
}

}  // namespace
