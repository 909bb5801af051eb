// backgrounds.json: every background index the levels may name has its look,
// and faults in the file are reported against the record and field.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "Scriptables/Levels.h"
#include "content/BackgroundsFile.h"
#include "content/ContentLoader.h"

namespace {

TEST(BackgroundsContent, TheRealDataHasOneLookForEveryIndexTheLevelsUse) {
  const Content::LoadResult loaded = Content::LoadContent(VELLMORA_TEST_DATA_DIR);
  // A failed assertion prints the first problem. The test for an empty list is needed because
  // front() on an empty vector is undefined.
  ASSERT_TRUE(loaded.ok()) << (loaded.problems.empty() ? "" : loaded.problems.front().ToString());
  EXPECT_TRUE(Content::CheckContent(loaded.content).empty());
  const Backgrounds& all = loaded.content.backgrounds;
  // One look per index: with this size and a lookup that succeeds for the indices in use, no look
  // is left over from an index that doesn't exist.
  ASSERT_EQ(all.backgrounds.size(), std::size_t(Levels::NUM_BACKGROUNDS));
  for (const Level& level : loaded.content.levels.levels) {
    const BattleBackground* look = all.Get(level.background);
    // Get gives null for an index without a look, so this has to stop the test before look is read
    // below.
    ASSERT_NE(look, nullptr) << level.background;
    // Stricter than the file's own rule: the loader accepts 1 to 4 layers, but the shipped looks
    // must each fill every layer.
    EXPECT_EQ(look->layers.size(), std::size_t(BattleBackground::MAX_LAYERS));
    EXPECT_FALSE(look->floor.empty());
  }
  for (const SurvivalLevel& wave : loaded.content.survivalLevels) EXPECT_NE(all.Get(wave.background), nullptr);
}

// Six good records with one changed by `edit`.
std::string File(int index, const std::string& record) {
  // The record is swapped in by its position in the list, whatever its own "background" says.
  // File(2, ...) with a record that says background 0 therefore gives two looks for 0 and none for
  // 2. An index of -1 matches no position and leaves all the records good.
  std::string out = R"({"backgrounds": [)";
  for (int i = 0; i < Levels::NUM_BACKGROUNDS; ++i) {
    // Puts a comma before each record but the first, as JSON allows none at the end of a list.
    if (i) out += ",";
    out += i == index ? record
                      : R"({"background": )" + std::to_string(i) +
                            R"(, "name": "Look", "layers": ["a/sky", "a/hills"], "floor": "a/floor"})";
  }
  return out + "]}";
}

// Some faults are found while loading and others by the check, and a case doesn't say which. The
// last case asks for just the misspelt key, "flor", which isn't part of the word "floor", so a
// complaint about the real field can't satisfy it.
TEST(BackgroundsContent, FaultsAreReportedAgainstTheirRecordAndField) {
  struct Case {
    const char* what;
    std::string text;
    std::string expected;  // the problem, or "" for none
  } cases[] = {
      {"good", File(-1, ""), ""},
      {"an index missing", File(2, R"({"background": 0, "name": "Twin", "layers": ["x"], "floor": "f"})"),
       "backgrounds.json: background 0: background: appears more than once"},
      {"out of range", File(5, R"({"background": 9, "name": "Far", "layers": ["x"], "floor": "f"})"),
       "backgrounds.json: background 9: background: out of range: backgrounds run from 0 to 5"},
      {"no layers", File(1, R"({"background": 1, "name": "Bare", "layers": [], "floor": "f"})"),
       "backgrounds.json: background 1: layers: must list 1 to 4 pictures, found 0"},
      {"five layers", File(1, R"({"background": 1, "name": "Busy", "layers": ["a","b","c","d","e"], "floor": "f"})"),
       "backgrounds.json: background 1: layers: must list 1 to 4 pictures, found 5"},
      {"a layer not a key", File(3, R"({"background": 3, "name": "Odd", "layers": ["a", 4], "floor": "f"})"),
       "backgrounds.json: background 3: layers: entry 1 must be an art key (a string)"},
      {"blank floor", File(4, R"({"background": 4, "name": "Sunk", "layers": ["a"], "floor": " "})"),
       "backgrounds.json: background 4: floor: must not be empty"},
      {"misspelt key", File(0, R"({"background": 0, "name": "Typo", "layers": ["a"], "floor": "f", "flor": "f"})"),
       "flor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Content::GameContent content;
    Content::Problems problems;
    Content::LoadBackgrounds(nlohmann::json::parse(c.text), content, problems);
    // The check runs on content that loaded without a problem, so it doesn't report again what the
    // loader already refused.
    if (problems.empty()) Content::CheckBackgrounds(content, problems);
    if (c.expected.empty()) {
      EXPECT_TRUE(problems.empty()) << problems.front().ToString();
      // The good case ends here; the assertion below demands a problem.
      continue;
    }
    ASSERT_FALSE(problems.empty());
    bool found = false;
    // One fault may give several problems: a doubled index, for example, also leaves another one
    // without a look. It is enough that one of them contains the expected text.
    for (const Content::Problem& p : problems) found = found || p.ToString().find(c.expected) != std::string::npos;
    EXPECT_TRUE(found) << problems.front().ToString();
  }
}

}  // namespace
