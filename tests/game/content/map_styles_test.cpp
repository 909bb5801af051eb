// map_styles.json: six map styles of 35 stops each, inside the map, in path
// order, each level's stop on screen where the map opens; one motivation text
// per world.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "content/ContentFiles.h"
#include "content/ContentLoader.h"
#include "content/MapStylesFile.h"
#include "content/Startup.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Reads and parses the file anew on each call, so a test that breaks its copy leaves the next
// caller an unbroken one. A file that can't be opened ends in a parse exception, which fails the
// calling test.
json AuthoredFile() {
  std::ifstream in(fs::path(VELLMORA_TEST_DATA_DIR) / "map_styles.json");
  return json::parse(in);
}

// Loads and checks one map_styles.json given as JSON; every problem as text.
std::vector<std::string> Problems(const json& root) {
  // Content and problem list are local, so nothing from one call reaches the next.
  Content::GameContent content;
  Content::Problems problems;
  Content::LoadMapStyles(root, content, problems);
  // The rules are checked only on content that loaded without a problem, so the check isn't run on
  // half-filled styles. An edit that already fails in loading therefore shows loading problems
  // only.
  if (problems.empty()) Content::CheckMapStyles(content, problems);
  std::vector<std::string> out;
  for (const auto& p : problems) out.push_back(p.ToString());
  return out;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

TEST(MapStylesFile, TheAuthoredStylesAreSound) {
  const json root = AuthoredFile();
  // The text after << is built only when the expectation fails, so a passing run loads the file
  // once here and not twice.
  EXPECT_TRUE(Problems(root).empty()) << Joined(Problems(root));
  Content::GameContent content;
  Content::Problems problems;
  Content::LoadMapStyles(root, content, problems);
  ASSERT_EQ(content.mapStyles.size(), 6u);
  for (const MapStyle& s : content.mapStyles) {
    EXPECT_EQ(s.stops.size(), 35u) << s.name;
    EXPECT_GE(s.width, MapStyle::VIEW_WIDTH) << s.name;
  }
  EXPECT_EQ(content.mapMotivationTexts.size(), 18u);
}

TEST(MapStylesFile, EachBrokenRuleIsReportedWhereItLies) {
  // One row per rule: breakIt changes an otherwise sound file, and expected must appear somewhere
  // in the joined problems. Indexes count from 0, so erasing stop 34 removes the last of 35 and
  // the message reports 34 left.
  struct Case {
    const char* what;
    std::function<void(json&)> breakIt;
    const char* expected;  // a part of the problem's text
  };
  const Case cases[] = {
      {"a style missing", [](json& r) { r["styles"].erase(5); }, "map_styles.json: styles: must hold 6 map styles, found 5"},
      {"a stop missing", [](json& r) { r["styles"][1]["stops"].erase(34); },
       "map_styles.json: index 1: stops: must hold 35 stops, found 34"},
      {"a stop off the map", [](json& r) { r["styles"][2]["stops"][4][1] = 1070; },
       "map_styles.json: index 2: stops: stop 4 at ("},
      {"a stop out of path order",
       [](json& r) {
         // Whole [x, y] pairs trade places, so each point is still one of the authored ones and
         // only the left-to-right order along the path is broken.
         auto& s = r["styles"][0]["stops"];
         std::swap(s[10], s[11]);
       },
       "is not to the right of stop"},
      {"two stops on top of each other",
       [](json& r) {
         // Stop 8 lands 20 pixels to the right of stop 7 at the same height. It still lies to the
         // right of stop 7, so the order of this pair holds and the distance between them is what
         // is wrong.
         auto& s = r["styles"][3]["stops"];
         s[8][0] = s[7][0].get<float>() + 20;
         s[8][1] = s[7][1];
       },
       "map_styles.json: index 3: stops: stop 8 at ("},
      {"a level off screen where the map opens",
       [](json& r) {
         // Stretching the map moves the right end's levels out of the first view.
         r["styles"][4]["width"] = 9000;
       },
       "is off screen when the map opens on that level"},
      {"a stop that is no pair", [](json& r) { r["styles"][0]["stops"][3] = json::array({1, 2, 3}); },
       "stop 3 must be a pair of numbers [x, y]"},
      {"a bad ground colour", [](json& r) { r["styles"][0]["ground"] = "green"; },
       "index 0: ground: must be a colour \"#RRGGBB\""},
      {"a narrow map", [](json& r) { r["styles"][0]["width"] = 800; },
       "index 0: width: must lie between 1920 and 20000 pixels, found 800"},
      {"two styles of one name", [](json& r) { r["styles"][1]["name"] = r["styles"][0]["name"]; },
       "index 1: name: \"meadow\" names another style too"},
      {"a world without motivation text", [](json& r) { r["motivationTexts"].erase(17); },
       "motivationTexts: must hold one text per world (18), found 17"},
      {"an empty English text", [](json& r) { r["motivationTexts"][2]["textEN"] = ""; },
       "motivation text index 2: textEN: must not be empty"},
      {"a misspelt key", [](json& r) { r["styles"][0]["widht"] = 4000; }, "widht"},
  };
  // Each case gets a freshly parsed file, so edits don't pile up. A case that yields no problem
  // ends the whole test through ASSERT_FALSE, while a wrong text only marks a failure and lets the
  // later cases run.
  for (const Case& c : cases) {
    json root = AuthoredFile();
    c.breakIt(root);
    const std::vector<std::string> problems = Problems(root);
    ASSERT_FALSE(problems.empty()) << c.what;
    // Searching for a part of the text allows further problems beside the expected one, since a
    // single edit may break more than one rule.
    EXPECT_NE(Joined(problems).find(c.expected), std::string::npos) << c.what << ":\n" << Joined(problems);
  }
}

// The game refuses to start on a broken map file and says what is wrong.
TEST(MapStylesFile, ABrokenFileStopsTheGameWithAClearMessage) {
  // The process id in the name keeps test processes that run at the same time out of each other's
  // directory. Leftovers of an earlier run with the same id are removed before the directory is
  // filled.
  const fs::path dir = fs::temp_directory_path() / ("vellmora-map-styles-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Copies each file on the content list, so the map file replaced below is the only one that
  // differs from the authored data.
  for (const auto& entry : Content::ContentFiles())
    fs::copy_file(fs::path(VELLMORA_TEST_DATA_DIR) / entry.file, dir / entry.file);
  json root = AuthoredFile();
  root["styles"][0]["stops"].erase(0);
  // Opening the stream empties the copied file before writing. The stream is a temporary that
  // closes at the end of the statement, so the full text is on disk when LoadForGame reads it.
  std::ofstream(dir / "map_styles.json") << root.dump();

  std::string report;
  EXPECT_FALSE(Content::LoadForGame(dir, report));
  EXPECT_NE(report.find("map_styles.json: index 0: stops: must hold 35 stops, found 34"), std::string::npos) << report;

  // This text is cut off and is no JSON at all, which must also end in a refusal with a report and
  // not in an escaping exception. Only the file name is looked for, so the parser's own wording
  // may change.
  std::ofstream(dir / "map_styles.json") << "{ \"styles\": [";
  // Without clearing, the file name left from the first report could satisfy the search below.
  report.clear();
  EXPECT_FALSE(Content::LoadForGame(dir, report));
  EXPECT_NE(report.find("map_styles.json"), std::string::npos) << report;
  fs::remove_all(dir);
}

}  // namespace
