// The first-run tour's data file: what it must hold, and the authored one.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "content/ArtCheck.h"
#include "content/ContentLoader.h"
#include "content/MenuTourFile.h"
#include "support/data_file.h"

namespace {

using testsupport::BilingualPair;

// Checks the tour's data file from two sides: small JSON trees with one thing spoiled, and the
// authored file with the art and sound it refers to. The spoiled cases start from the tree built
// here, which has to stay valid, since a fault in it would show up in every case. Its lists are
// sized by the MenuTour constants, while the authored file is held to written-out counts.
nlohmann::json ValidTourFile() {
  nlohmann::json root;
  // A null json value turns into an object at the first operator[] with a key and into an array at
  // the first push_back, so no list has to be created beforehand.
  for (int i = 0; i < MenuTour::NUM_LINES; ++i) root["lines"].push_back(BilingualPair("line " + std::to_string(i)));
  for (const char* who : {"queen", "captain", "keeper"})
    root["narrators"].push_back({{"name", BilingualPair(who)},
                                 {"sprite", std::string("tour/") + who},
                                 {"mouth", std::string("tour/") + who + "_mouth"}});
  for (int i = 0; i < MenuTour::NUM_PANELS; ++i) root["panels"].push_back({{"at", {0, 300}}});
  for (int i = 0; i < MenuTour::NUM_MASKS; ++i)
    root["masks"].push_back({{"scene", "MainScene"}, {"names", {"ButtonPlay"}}, {"performsAction", true}});
  root["nextButton"] = BilingualPair("Next");
  root["prizeSound"] = "ui/prize";
  return root;
}

}  // namespace

TEST(MenuTourFile, FaultsAreReportedByField) {
  // Each change spoils one place in the valid tree. Erasing by index throws in nlohmann::json when
  // the position does not exist, so erase(19) and erase(12) need at least 20 lines and 13 masks.
  const testsupport::Spoiled cases[] = {
      {"valid", [](nlohmann::json&) {}, ""},
      {"a line short", [](nlohmann::json& j) { j["lines"].erase(19); }, "lines"},
      {"a line too many", [](nlohmann::json& j) { j["lines"].push_back(BilingualPair("extra")); }, "lines"},
      {"blank Spanish line", [](nlohmann::json& j) { j["lines"][7]["spanish"] = " "; }, ""},
      {"English line missing", [](nlohmann::json& j) { j["lines"][3].erase("english"); }, "english"},
      {"two narrators", [](nlohmann::json& j) { j["narrators"].erase(2); }, "narrators"},
      {"narrator without mouth", [](nlohmann::json& j) { j["narrators"][1]["mouth"] = ""; }, "mouth"},
      {"a panel short", [](nlohmann::json& j) { j["panels"].erase(0); }, "panels"},
      {"panel place of one number", [](nlohmann::json& j) { j["panels"][4]["at"] = {10}; }, "at"},
      {"a mask short", [](nlohmann::json& j) { j["masks"].erase(12); }, "masks"},
      {"mask naming nothing", [](nlohmann::json& j) { j["masks"][5]["names"] = nlohmann::json::array(); }, "names"},
      {"mask name only a prefix mark", [](nlohmann::json& j) { j["masks"][5]["names"] = {"*"}; }, "names"},
      {"mask without scene", [](nlohmann::json& j) { j["masks"][2]["scene"] = ""; }, "scene"},
      {"blank Next", [](nlohmann::json& j) { j["nextButton"]["english"] = ""; }, "nextButton"},
      {"misspelt key", [](nlohmann::json& j) { j["mask"] = 1; }, ""},
  };
  testsupport::ExpectFaultsByField(ValidTourFile(), Content::LoadMenuTour, Content::CheckMenuTour, cases);
}

TEST(MenuTourFile, AnElementThatIsNoObjectIsReportedOnceAndLeftOut) {
  nlohmann::json root = ValidTourFile();
  root["masks"][3] = 7;
  Content::GameContent content;
  Content::Problems problems;
  Content::LoadMenuTour(root, content, problems);
  int aboutMask3 = 0;
  // The comparison adds 1 for each problem filed under "mask 3", so a second report about the same
  // element would make the count 2.
  for (const Content::Problem& p : problems) aboutMask3 += p.record == "mask 3";
  EXPECT_EQ(aboutMask3, 1);
  // The bad element leaves no blank mask in its place, so the list ends one short.
  EXPECT_EQ(content.menuTour.masks.size(), std::size_t(MenuTour::NUM_MASKS - 1));
}

TEST(MenuTourFile, TheAuthoredTourIsCompleteInBothLanguagesAndDrawn) {
  auto loaded = Content::LoadContent(VELLMORA_TEST_DATA_DIR);
  ASSERT_TRUE(loaded.ok()) << (loaded.problems.empty() ? "" : loaded.problems.front().ToString());
  ASSERT_TRUE(loaded.content.Loaded(MenuTour::FILE_NAME));
  const Content::Problems checked = Content::CheckContent(loaded.content);
  // The streamed message is evaluated only when the expectation fails, so front() is not called on
  // an empty list.
  EXPECT_TRUE(checked.empty()) << checked.front().ToString();
  const MenuTour& tour = loaded.content.menuTour;
  ASSERT_EQ(tour.lines.size(), 20u);
  ASSERT_EQ(tour.panels.size(), 19u);
  ASSERT_EQ(tour.masks.size(), 13u);
  ASSERT_EQ(tour.narrators.size(), 3u);
  for (const BilingualText& line : tour.lines) {
    EXPECT_FALSE(line.spanish.empty());
    EXPECT_FALSE(line.english.empty());
    // Equal texts would mean that a line was copied across without being translated.
    EXPECT_NE(line.spanish, line.english);
  }
  // Every panel stands on the reference screen.
  for (const MenuTour::Panel& panel : tour.panels) {
    // The limits are 440 across and 425 up or down from zero. A panel reaching 520 sideways from x
    // = 440 ends exactly at 960, and one reaching 115 from y = 425 ends at 540.
    EXPECT_LE(std::abs(panel.at.x), 960 - 520);
    EXPECT_LE(std::abs(panel.at.y), 540 - 115);
  }
  Content::Problems artProblems;
  const std::set<std::string> art = Content::DescribedArtKeys(VELLMORA_TEST_DATA_DIR, artProblems);
  EXPECT_TRUE(artProblems.empty());
  for (const MenuTour::NarratorArt& narrator : tour.narrators) {
    EXPECT_TRUE(art.count(narrator.sprite)) << narrator.sprite;
    EXPECT_TRUE(art.count(narrator.mouth)) << narrator.mouth;
  }
  // These keys are not named in the tour's data, so the narrator loop above does not cover them.
  for (const char* key : {"tour/speech_panel", "tour/name_tag", "tour/hole_ring", "tour/prize_ribbon"})
    EXPECT_TRUE(art.count(key)) << key;
  // The prize sound is one of the described sounds.
  bool described = false;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(VELLMORA_TEST_DATA_DIR) / "audio")) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path());
    // With exceptions switched off, a malformed file gives a discarded value. contains() is false
    // on that, so the file just adds nothing to the search.
    const nlohmann::json audio = nlohmann::json::parse(in, nullptr, false);
    // The test for "clips" has to come first, because operator[] on a const json must not be given
    // a missing key.
    described = described || (audio.contains("clips") && audio["clips"].contains(tour.prizeSound));
  }
  EXPECT_TRUE(described) << tour.prizeSound;
}
