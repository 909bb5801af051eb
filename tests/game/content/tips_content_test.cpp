/*
 * Checks that the authored loading tips load with different Spanish and English texts, and that
 * each kind of broken tip list is reported with its exact message. The broken lists start from
 * GoodTips, a small valid document built in memory, with one edit made to it. LoadAndCheckTips
 * takes such a document through loading and then, if that found nothing, through the check, and
 * returns the problems as text to compare.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "campaign_fixture.h"
#include "content/ContentLoader.h"
#include "content/TipsFile.h"

namespace {

using nlohmann::json;
using campaign_fixture::Strings;
using Lines = std::vector<std::string>;

// Builds exactly the minimum number of tips, so the document is valid but removing a single tip
// already breaks the rule, as the case with 11 of 12 does.
json GoodTips() {
  json root;
  root["tips"] = json::array();
  for (int i = 0; i < Content::kMinTips; ++i)
    root["tips"].push_back({{"es", "Consejo " + std::to_string(i)}, {"en", "Tip " + std::to_string(i)}});
  return root;
}

Lines LoadAndCheckTips(const json& root, Content::GameContent* out = nullptr) {
  Content::GameContent content;
  Content::Problems problems;
  Content::LoadTips(root, content, problems);
  // The check is skipped after a failed load, so a case sees the loading problem alone.
  if (problems.empty()) Content::CheckTips(content, problems);
  // Moved out last, because the check above still reads the content. The caller gets it even when
  // there were problems.
  if (out) *out = std::move(content);
  return Strings(problems);
}

}  // namespace

TEST(TipsContent, TheAuthoredTipsLoadInBothLanguages) {
  const auto loaded = Content::LoadContent(VELLMORA_TEST_DATA_DIR, {{Content::kTipsFile, &Content::LoadTips,
                                                                     &Content::CheckTips}});
  ASSERT_TRUE(loaded.ok()) << loaded.problems.front().ToString();
  EXPECT_EQ(Strings(Content::CheckContent(loaded.content)), Lines{});
  ASSERT_GE(loaded.content.loadingTips.size(), std::size_t(Content::kMinTips));
  // Catches a tip whose text was pasted into both languages without being translated.
  for (const LoadingTip& tip : loaded.content.loadingTips) EXPECT_NE(tip.es, tip.en) << tip.en;

  Content::GameContent content;
  ASSERT_EQ(LoadAndCheckTips(GoodTips(), &content), Lines{});
  // The number in the text shows that tips keep their file order, and the two wordings show that
  // the languages aren't swapped.
  EXPECT_EQ(content.loadingTips[3].es, "Consejo 3");
  EXPECT_EQ(content.loadingTips[3].en, "Tip 3");
}

TEST(TipsContent, BrokenTipsAreNamed) {
  struct Case {
    const char* what;
    std::function<void(json&)> edit;
    // Compared as a whole list, so one edit must give exactly this one line. A text of two spaces
    // counts as empty.
    Lines problems;
  };
  const std::vector<Case> cases = {
      {"a blank English text", [](json& r) { r["tips"][2]["en"] = "  "; }, {"tips.json: index 2: en: must not be empty"}},
      {"no Spanish text", [](json& r) { r["tips"][0].erase("es"); }, {"tips.json: index 0: es: missing"}},
      {"a misspelt key", [](json& r) { r["tips"][1]["fr"] = "x"; }, {"tips.json: index 1: fr: unknown field"}},
      {"too few tips", [](json& r) { r["tips"].erase(0); },
       {"tips.json: tips: needs at least 12 tips, found 11"}},
      {"no list", [](json& r) { r.erase("tips"); }, {"tips.json: tips: missing"}},
  };
  for (const Case& c : cases) {
    json root = GoodTips();
    c.edit(root);
    EXPECT_EQ(LoadAndCheckTips(root), c.problems) << c.what;
  }
}
