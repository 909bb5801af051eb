// The abyss guide's texts of the survival entry screen: the shipped file and
// how a broken one is reported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scriptables/SurvivalTexts.h"
#include "content/ContentFiles.h"
#include "content/ContentLoader.h"
#include "support/data_file.h"

namespace {

// Ties the shared one-file fixture to the survival texts, so the broken cases below need to give
// only this file's contents.
class SurvivalTextsFileTest : public testsupport::OneDataFileTest {
 protected:
  SurvivalTextsFileTest() : OneDataFileTest(SurvivalTexts::FILE_NAME) {}
};

TEST_F(SurvivalTextsFileTest, TheShippedFileHasEveryTextInBothLanguages) {
  const Content::Problems problems = Content::CheckContent(VELLMORA_TEST_DATA_DIR);
  // Each problem is added as a failure of its own without stopping the test, so one run lists them
  // all.
  for (const Content::Problem& p : problems) ADD_FAILURE() << p.ToString();
  const auto loaded = Content::LoadContent(VELLMORA_TEST_DATA_DIR);
  // Stops here when the file was not loaded, since the checks below would then be reading texts
  // that never came from it.
  ASSERT_TRUE(loaded.content.Loaded(SurvivalTexts::FILE_NAME));
  const SurvivalTexts& texts = loaded.content.survivalTexts;
  EXPECT_EQ(texts.firstVisit.size(), 4u);
  EXPECT_GE(texts.generic.size(), 3u);
  // Puts the two single texts and both lists through the same checks. The pointers lead into
  // `loaded`, which must stay alive and unchanged until the loop ends.
  std::vector<const SurvivalTexts::Line*> all = {&texts.notReady, &texts.usedUp};
  for (const auto* lines : {&texts.firstVisit, &texts.generic})
    for (const SurvivalTexts::Line& line : *lines) all.push_back(&line);
  for (const SurvivalTexts::Line* line : all) {
    EXPECT_FALSE(line->textES.empty());
    EXPECT_FALSE(line->textEN.empty());
    // Catches a text copied into the other language and left untranslated; a text that is rightly
    // the same in both would fail too.
    EXPECT_NE(line->textES, line->textEN) << line->textEN;
  }
  // The first visit tells of the four runs a day, as does the used-up text.
  EXPECT_NE(texts.firstVisit[3].textEN.find('4'), std::string::npos);
  // Each of the two texts is searched in one language only, English above and Spanish here, and
  // for the digit: the number written out as a word would not pass.
  EXPECT_NE(texts.usedUp.textES.find('4'), std::string::npos);
}

TEST_F(SurvivalTextsFileTest, BrokenTextsAreReportedWithWhereTheyAre) {
  const std::string ok = R"({"textES": "Hola", "textEN": "Hi"})";
  const std::string four = "[" + ok + "," + ok + "," + ok + "," + ok + "]";
  // Builds the JSON around the given values. An empty notReady or usedUp leaves out the key
  // itself, which is how the "missing" cases are made; the two lists are always written. The
  // commas go with the optional keys, so the result stays well formed: without notReady it begins
  // with "firstVisit".
  auto file = [&](const std::string& notReady, const std::string& firstVisit, const std::string& generic,
                  const std::string& usedUp) {
    std::string out = "{";
    if (!notReady.empty()) out += R"("notReady": )" + notReady + ",";
    out += R"("firstVisit": )" + firstVisit + R"(, "generic": )" + generic;
    if (!usedUp.empty()) out += R"(, "usedUp": )" + usedUp;
    return out + "}";
  };
  // Each broken case has a single fault, so its report can be traced to one place. Positions count
  // from 0: the blank text is second in its list and is reported as index 1.
  const Reported cases[] = {
      {"sound", file(ok, four, "[" + ok + "]", ok), "", 0},
      {"three first-visit texts", file(ok, "[" + ok + "," + ok + "," + ok + "]", "[" + ok + "]", ok),
       "survival_texts.json: firstVisit: needs exactly 4 texts, has 3"},
      {"no generic text", file(ok, four, "[]", ok), "survival_texts.json: generic: needs at least one text"},
      {"no not-open text", file("", four, "[" + ok + "]", ok), "survival_texts.json: notReady: missing"},
      {"no used-up text", file(ok, four, "[" + ok + "]", ""), "survival_texts.json: usedUp: missing"},
      {"used-up text without English", file(ok, four, "[" + ok + "]", R"({"textES": "Mañana"})"),
       "survival_texts.json: usedUp: textEN: missing"},
      {"blank Spanish first-visit text",
       file(ok, "[" + ok + "," + R"({"textES": " ", "textEN": "Go"})" + "," + ok + "," + ok + "]", "[" + ok + "]", ok),
       "survival_texts.json: firstVisit index 1: textES: must not be empty"},
      {"a generic text that is no object", file(ok, four, R"(["Hi"])", ok),
       "survival_texts.json: generic index 0: must be an object, found a text"},
      {"misspelt key", file(ok, four, R"([{"textES": "a", "textEN": "b", "text": "c"}])", ok),
       "survival_texts.json: generic index 0: text: unknown field"},
  };
  ExpectReports(cases);
}

}  // namespace
