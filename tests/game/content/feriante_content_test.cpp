// The fairground host's lines: the authored file gives every kind lines in
// both languages, and a broken file names what is wrong.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "campaign_fixture.h"
#include "content/ContentLoader.h"
#include "content/FerianteFile.h"

namespace {

using nlohmann::json;
using campaign_fixture::Strings;
using Lines = std::vector<std::string>;

// Goes through kFerianteKinds, so a new kind gets its lines here by itself. Four lines is the
// least the check accepts, which is why removing a single one is enough for the "too few lines"
// case.
json GoodLines() {
  json root;
  for (const FerianteKind& kind : kFerianteKinds) {
    json es = json::array(), en = json::array();
    for (int i = 0; i < 4; ++i) {
      // Each text carries its kind, language and position, such as "Reward es 2", so a line that
      // ends up in the wrong list or place can be recognised.
      es.push_back(std::string(kind.key) + " es " + std::to_string(i));
      en.push_back(std::string(kind.key) + " en " + std::to_string(i));
    }
    root[kind.key] = {{"spanish", es}, {"english", en}};
  }
  return root;
}

Lines LoadAndCheck(const json& root, Content::GameContent* out = nullptr) {
  Content::GameContent content;
  Content::Problems problems;
  Content::LoadFeriante(root, content, problems);
  // The check runs after a clean load, so the returned problems come from one of the two steps and
  // never from both.
  if (problems.empty()) Content::CheckFeriante(content, problems);
  // Has to come after the check, since moving the content out leaves the local one unusable. The
  // caller gets it even when there were problems.
  if (out) *out = std::move(content);
  return Strings(problems);
}

}  // namespace

TEST(FerianteContent, EveryKindHasAuthoredLinesInBothLanguages) {
  // Names this one file together with the functions that load and check it.
  const auto loaded = Content::LoadContent(
      VELLMORA_TEST_DATA_DIR, {{FerianteLines::FILE_NAME, &Content::LoadFeriante, &Content::CheckFeriante}});
  ASSERT_TRUE(loaded.ok()) << loaded.problems.front().ToString();
  EXPECT_EQ(Strings(Content::CheckContent(loaded.content)), Lines{});
  // lists and kFerianteKinds go by the same index, so list k belongs to kind k.
  for (std::size_t k = 0; k < kFerianteKinds.size(); ++k) {
    SCOPED_TRACE(kFerianteKinds[k].key);
    const FerianteMessageList& list = loaded.content.feriante.lists[k];
    EXPECT_GE(list.spanish.size(), FerianteLines::MIN_LINES);
    EXPECT_GE(list.english.size(), FerianteLines::MIN_LINES);
    // Two languages, not one copied.
    EXPECT_NE(list.spanish, list.english);
  }

  // The lists land under their own kinds, in the order of the kinds.
  Content::GameContent content;
  // Made-up lines are used for this because their text says where they belong: list 3 must hold
  // the ExtraRound lines and list 4 the Goodbye lines.
  ASSERT_EQ(LoadAndCheck(GoodLines(), &content), Lines{});
  EXPECT_EQ(content.feriante.lists[3].spanish[2], "ExtraRound es 2");
  EXPECT_EQ(content.feriante.lists[4].english[0], "Goodbye en 0");
}

// Some of these faults stop the load and others are left to the check; both go through
// LoadAndCheck. The misspelt kind is added as a copy beside the real Welcome, so the unknown name
// is its one fault.
TEST(FerianteContent, BrokenLinesAreNamed) {
  struct Case {
    const char* what;
    std::function<void(json&)> edit;
    Lines problems;
  };
  const std::vector<Case> cases = {
      {"a kind missing", [](json& r) { r.erase("Reward"); }, {"feriante.json: Reward: missing"}},
      {"a language missing", [](json& r) { r["Welcome"].erase("english"); },
       {"feriante.json: Welcome: english: missing"}},
      {"too few lines", [](json& r) { r["Goodbye"]["spanish"].erase(0); },
       {"feriante.json: Goodbye: spanish: needs at least 4 lines, has 3"}},
      {"a blank line", [](json& r) { r["Spinning"]["english"][1] = " "; },
       {"feriante.json: Spinning: english: line 1 must not be empty"}},
      {"a line that is no text", [](json& r) { r["Spinning"]["spanish"][2] = 7; },
       {"feriante.json: Spinning: spanish: line 2 must be a string"}},
      {"a misspelt kind", [](json& r) { r["Welcom"] = r["Welcome"]; }, {"feriante.json: Welcom: unknown field"}},
      {"a misspelt language", [](json& r) { r["ExtraRound"]["french"] = json::array(); },
       {"feriante.json: ExtraRound: french: unknown field"}},
  };
  for (const Case& c : cases) {
    // A new good file per case, as the edits change it in place.
    json root = GoodLines();
    c.edit(root);
    // Compares the whole list, so a second, unexpected problem fails the case as well.
    EXPECT_EQ(LoadAndCheck(root), c.problems) << c.what;
  }
}
