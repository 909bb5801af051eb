// bosses.json: one boss per campaign world, with both names and a portrait of its own.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "content/BossesFile.h"
#include "content/ContentLoader.h"

namespace {

using nlohmann::json;

// Loads the shipped data on the first call and hands the same object to each later one, which
// saves loading it per test. It is const because the tests share it; a case that needs changes
// builds content of its own.
const Content::GameContent& RealContent() {
  static const std::unique_ptr<Content::GameContent> content = [] {
    auto loaded = Content::LoadContent(VELLMORA_TEST_DATA_DIR);
    // Not a fatal assertion, because those can be used just in functions that return void and this
    // lambda returns a value. After a failed load the callers still get whatever was loaded.
    EXPECT_TRUE(loaded.ok()) << (loaded.problems.empty() ? "" : loaded.problems.front().ToString());
    return std::make_unique<Content::GameContent>(std::move(loaded.content));
  }();
  return *content;
}

TEST(BossesContent, EveryWorldHasItsBossInBothLanguagesWithAPortraitOfItsOwn) {
  const Content::GameContent& content = RealContent();
  ASSERT_TRUE(content.Loaded(Bosses::FILE_NAME));
  ASSERT_EQ(content.bosses.bosses.size(), 18u);
  for (int world = 0; world < 18; ++world) {
    const Boss* boss = content.bosses.ForWorld(world);
    ASSERT_NE(boss, nullptr) << world;
    EXPECT_FALSE(boss->nameES.empty());
    EXPECT_FALSE(boss->nameEN.empty());
    // Tests that the key starts with "bosses/"; finding it further along wouldn't do.
    EXPECT_EQ(boss->picture.rfind("bosses/", 0), 0u) << boss->picture;
  }
  // Worlds run from 0 to 17, so 18 is the first index past the end and must give null.
  EXPECT_EQ(content.bosses.ForWorld(18), nullptr);
}

// The real bosses with one record changed (or the whole list replaced).
json Bosses(const std::function<void(json&)>& change) {
  // Reads the file again on each call, so a change made for one case can't reach the next.
  std::ifstream in(std::string(VELLMORA_TEST_DATA_DIR) + "/bosses.json");
  json root = json::parse(in);
  change(root);
  return root;
}

// One edit of the real file and what the resulting problem must show. An empty field means that
// the problem's field isn't compared.
struct FaultCase {
  const char* name;
  std::function<void(json&)> change;
  const char* field;
  const char* message;  // a part of the problem's text
};

// The edits rely on the shipped order, in which the record at position n belongs to world n.
// Giving position 3 world 2, for example, must name world 2 as doubled.
TEST(BossesContent, FaultsAreReportedWithTheirWorldAndField) {
  const FaultCase cases[] = {
      {"missing world", [](json& r) { r["bosses"].erase(17); }, "", "17"},
      {"duplicate world", [](json& r) { r["bosses"][3]["world"] = 2; }, "", "2"},
      {"empty Spanish name", [](json& r) { r["bosses"][0]["nameES"] = ""; }, "nameES", "empty"},
      {"empty English name", [](json& r) { r["bosses"][5]["nameEN"] = ""; }, "nameEN", "empty"},
      {"not a boss portrait", [](json& r) { r["bosses"][1]["picture"] = "ui/panel"; }, "picture", "bosses/"},
      {"a unit's drawing", [](json& r) { r["bosses"][2]["picture"] = "units/Ogre"; }, "picture", "units/Ogre"},
      {"shared portrait", [](json& r) { r["bosses"][13]["picture"] = r["bosses"][12]["picture"]; }, "picture",
       "world 12 too"},
      {"misspelt key", [](json& r) { r["bosses"][4]["nombre"] = "x"; }, "nombre", ""},
      {"missing picture", [](json& r) { r["bosses"][6].erase("picture"); }, "picture", ""},
  };
  const Content::GameContent& real = RealContent();
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.name);
    Content::GameContent content;
    content.units = real.units;
    // Marks the copied units as read. The other catalogs stay unmarked, so the content holds just
    // the bosses and the units.
    content.loadedFiles = {"units.json"};
    Content::Problems problems;
    Content::LoadBosses(Bosses(c.change), content, problems);
    if (problems.empty()) Content::CheckBosses(content, problems);
    ASSERT_FALSE(problems.empty());
    bool found = false;
    for (const Content::Problem& p : problems) {
      // Applies to each problem, even those the case doesn't look for. Before "::" the compiler
      // ignores functions, so Bosses means the type here and not the helper of that name above.
      EXPECT_EQ(p.file, Bosses::FILE_NAME);
      // Field and text must match in the same problem; a match spread over two of them doesn't
      // count.
      if ((std::string(c.field).empty() || p.field == c.field) &&
          p.ToString().find(c.message) != std::string::npos)
        found = true;
    }
    EXPECT_TRUE(found) << problems.front().ToString();
  }
}

// The counterpart of the fault cases: the unchanged file gives nothing, so the problems there come
// from the edits.
TEST(BossesContent, TheRealFilePassesItsChecks) {
  Content::Problems problems;
  Content::CheckBosses(RealContent(), problems);
  EXPECT_TRUE(problems.empty()) << problems.front().ToString();
}

}  // namespace
