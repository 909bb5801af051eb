// The campaign map drawn headless in both languages: the first world's style
// fills the picture, the world banner is drawn, and the two languages' texts
// differ on the picture.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "support/picture.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

using testsupport::Picture;
using testsupport::Rgb;

class MapScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vellmora-map-shot-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  testsupport::ProgramRun Game(const std::string& args) const {
    return testsupport::RunHeadless(VELLMORA_BIN, args + " --data-dir " + (dir / "data").string());
  }
  fs::path dir;
};

TEST_F(MapScreenshot, TheMapIsDrawnInBothLanguages) {
  // The first visit shows the welcome over a veil and clears the first-run flag on disk.
  const fs::path welcome = dir / "welcome.png";
  auto r = Game("--headless --scene StageSelectScene --frames 3 --lang en --screenshot " + welcome.string());
  ASSERT_EQ(r.code, 0) << r.out;

  const Rgb meadow{124, 179, 66};   // the first world's ground
  const Rgb banner{216, 67, 21};    // the world banner
  const Rgb panel{243, 229, 192};   // the welcome panel
  {
    const Picture first = testsupport::LoadPicture(welcome);
    ASSERT_TRUE(first.ok()) << IMG_GetError();
    EXPECT_GT(first.Share(panel, 8, 700, 400, 1200, 700), 0.3) << "the welcome panel is missing";
  }

  fs::path shots[2];
  const char* langs[] = {"es", "en"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(langs[i]);
    shots[i] = dir / (std::string("map-") + langs[i] + ".png");
    r = Game("--headless --scene StageSelectScene --frames 3 --lang " + std::string(langs[i]) + " --screenshot " +
             shots[i].string());
    ASSERT_EQ(r.code, 0) << r.out;
    const Picture p = testsupport::LoadPicture(shots[i]);
    ASSERT_TRUE(p.ok()) << IMG_GetError();
    ASSERT_EQ(p.w, 1920);
    ASSERT_EQ(p.h, 1080);
    EXPECT_GT(p.DistinctColours(7), 40u) << "the picture looks blank";
    // No welcome this time: the meadow fills the lower half, the banner sits at the top.
    EXPECT_GT(p.Share(meadow, 6, 0, 0, 1920, 540), 0.4);
    EXPECT_LT(p.Share(panel, 8, 700, 400, 1200, 700), 0.05);
    EXPECT_GT(p.Share(banner, 10, 380, 990, 780, 1040), 0.4);  // left of the currency bar's place
  }
  // The banner and the back button carry different words in each language.
  const Picture es = testsupport::LoadPicture(shots[0]), en = testsupport::LoadPicture(shots[1]);
  int differ = 0;
  for (int y = 980; y < 1060; y += 2)
    for (int x = 0; x < 1200; x += 2) differ += es.at(x, y) != en.at(x, y);
  EXPECT_GT(differ, 100);
}

}  // namespace
