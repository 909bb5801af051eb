// The nickname rules and the tutorial's data file.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Domain/Nickname.h"
#include "content/ArtCheck.h"
#include "content/ContentFiles.h"
#include "content/ContentLoader.h"
#include "support/data_file.h"

// Each row gives the raw bytes as typed and the name that must come out. In "Jo\xFF\xC3" the byte
// FF can never occur in UTF-8, and C3 opens a two-byte character that the string ends before
// finishing, so both go. C0 AF is a two-byte spelling of '/', and it must vanish rather than come
// out as a slash. A name of blanks alone cleans to the empty string, which Check then reports as
// Empty.
TEST(Nickname, CleanTrimsAndDropsWhatCannotBeShown) {
  struct Case {
    std::string typed, cleaned;
  };
  const Case cases[] = {
      {"  Ana  ", "Ana"},
      {"\tBo\xC2\xA0", "Bo"},                       // tab and no-break space
      {"\xE3\x80\x80Li Na\xE3\x80\x80", "Li Na"},   // ideographic spaces; the inner space stays
      {"<b>Zed</b>", "<b>Zed</b>"},                 // kept as typed: labels never read it as markup
      {"Ca\x07t\x7F", "Cat"},                       // control characters
      {"Jo\xFF\xC3", "Jo"},                         // bytes that are not UTF-8
      {"\xC0\xAFx", "x"},                           // an overlong form
      {"Ñandú 🐉", "Ñandú 🐉"},
      {"   ", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Nickname::Clean(c.typed), c.cleaned) << c.typed;
}

// Lengths are in code points, not bytes: "Ñandú🐉" is 6 characters but 11 bytes (2+1+1+1+2+4).
// Cutting "🐉🐉" to 1 must therefore keep four whole bytes, and a limit above the length returns the
// text unchanged.
TEST(Nickname, LengthCountsCharactersAndNeverCutsOne) {
  EXPECT_EQ(Nickname::CodePoints("Ñandú🐉"), 6);
  EXPECT_EQ(Nickname::Truncate("Ñandú🐉x", 6), "Ñandú🐉");
  EXPECT_EQ(Nickname::Truncate("🐉🐉", 1), "🐉");
  EXPECT_EQ(Nickname::Truncate("ab", 5), "ab");
}

// The second argument is the name now in use. The comparison is case-sensitive, so changing "Old"
// to "old" counts as a new name.
TEST(Nickname, Verdicts) {
  EXPECT_EQ(Nickname::Check("", "Old"), Nickname::Verdict::Empty);
  EXPECT_EQ(Nickname::Check("Old", "Old"), Nickname::Verdict::SameAsCurrent);
  EXPECT_EQ(Nickname::Check("old", "Old"), Nickname::Verdict::Ok);
  // The length counts characters: 16 of them pass, however many bytes they take.
  struct Case {
    std::string name;
    Nickname::Verdict verdict;
  };
  // The limit is tried on both sides, in ASCII and in multi-byte text: three times "Ñandú" plus
  // the dragon is 16 characters in 25 bytes and passes, and one more x makes 17. Markup counts as
  // the plain characters it is typed with, so "<size=200>x" is 11 long.
  const Case cases[] = {
      {std::string(16, 'a'), Nickname::Verdict::Ok},
      {std::string(17, 'a'), Nickname::Verdict::TooLong},
      {"ÑandúÑandúÑandú🐉", Nickname::Verdict::Ok},
      {"ÑandúÑandúÑandú🐉x", Nickname::Verdict::TooLong},
      {"<size=200>x", Nickname::Verdict::Ok},
  };
  for (const Case& c : cases) EXPECT_EQ(Nickname::Check(c.name, "Old"), c.verdict) << c.name;
}

TEST(Nickname, EveryVerdictButOkIsExplainedInBothLanguages) {
  EXPECT_EQ(Nickname::Explain(Nickname::Verdict::Ok), BilingualText{});
  // The verdicts are listed by hand, so a new one has to be added here to have its texts tested.
  for (Nickname::Verdict v : {Nickname::Verdict::Empty, Nickname::Verdict::TooLong, Nickname::Verdict::SameAsCurrent}) {
    const BilingualText t = Nickname::Explain(v);
    EXPECT_FALSE(t.spanish.empty());
    EXPECT_FALSE(t.english.empty());
    EXPECT_NE(t.spanish, t.english);
  }
  // Ties the wording to the limit: if the maximum changes, the message has to change with it.
  EXPECT_NE(Nickname::Explain(Nickname::Verdict::TooLong).english.find("16"), std::string::npos);
}

namespace {

using testsupport::BilingualPair;

// Builds the smallest file the fault cases start from: eight bilingual labels, 14 narrator lines
// and 3 pictures. The spoilers below erase by index, so they depend on these counts: erase(13)
// removes the last line and erase(2) the last picture. nicknameMaxLength is left out, and the
// length-0 case adds it.
nlohmann::json ValidTutorialFile() {
  nlohmann::json root;
  for (const char* key : {"introText", "nicknamePlaceholder", "confirmButton", "nextButton", "hintEmptyName",
                          "hintSameName", "hintChooseAvatar", "hintReady"})
    root[key] = BilingualPair(key);
  root["narratorTexts"] = nlohmann::json::array();
  for (int i = 0; i < 14; ++i) root["narratorTexts"].push_back(BilingualPair("line " + std::to_string(i)));
  root["storyImages"] = nlohmann::json::array();
  for (int i = 0; i < 3; ++i)
    root["storyImages"].push_back(
        {{"sprite", "tutorial/story" + std::to_string(i)}, {"caption", BilingualPair("caption")}});
  return root;
}

}  // namespace

TEST(TutorialFile, FaultsAreReportedByField) {
  // Each row holds a label, an edit that spoils the JSON, and the field the fault should name. A
  // blank line inside the list is reported under the list, narratorTexts, while a missing language
  // is reported under its own key, spanish.
  const testsupport::Spoiled cases[] = {
      {"valid", [](nlohmann::json&) {}, ""},
      {"a line short", [](nlohmann::json& j) { j["narratorTexts"].erase(13); }, "narratorTexts"},
      {"blank English line", [](nlohmann::json& j) { j["narratorTexts"][4]["english"] = "  "; }, "narratorTexts"},
      {"missing intro", [](nlohmann::json& j) { j.erase("introText"); }, "introText"},
      {"Spanish missing", [](nlohmann::json& j) { j["nextButton"].erase("spanish"); }, "spanish"},
      {"two pictures", [](nlohmann::json& j) { j["storyImages"].erase(2); }, "storyImages"},
      {"picture without sprite", [](nlohmann::json& j) { j["storyImages"][1]["sprite"] = ""; }, "sprite"},
      {"nickname length 0", [](nlohmann::json& j) { j["nicknameMaxLength"] = 0; }, "nicknameMaxLength"},
      {"misspelt key", [](nlohmann::json& j) { j["narratorText"] = 1; }, ""},
  };
  testsupport::ExpectFaultsByField(ValidTutorialFile(), Content::LoadTutorial, Content::CheckTutorial, cases);
}

TEST(TutorialFile, AuthoredTextsLoadAndTheirPicturesAreDrawn) {
  auto loaded = Content::LoadContent(VELLMORA_TEST_DATA_DIR);
  // front() on an empty list is undefined, so the message looks for a first problem before
  // printing it.
  ASSERT_TRUE(loaded.ok()) << (loaded.problems.empty() ? "" : loaded.problems.front().ToString());
  EXPECT_TRUE(Content::CheckContent(loaded.content).empty());
  const TutorialTexts& t = loaded.content.tutorial;
  ASSERT_EQ(t.narratorTexts.size(), 14u);
  ASSERT_EQ(t.storyImages.size(), 3u);
  Content::Problems artProblems;
  const std::set<std::string> art = Content::DescribedArtKeys(VELLMORA_TEST_DATA_DIR, artProblems);
  for (const auto& image : t.storyImages) EXPECT_TRUE(art.count(image.sprite)) << image.sprite;
  // These keys are spelled out because the loop above covers just the sprites named in
  // storyImages.
  for (const char* key : {"tutorial/sage", "tutorial/pointer_ring", "tutorial/avatar_ring"})
    EXPECT_TRUE(art.count(key)) << key;
}
