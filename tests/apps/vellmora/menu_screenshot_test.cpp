// The main menu drawn headless in both languages, on a first run.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <set>
#include <string>

#include "support/picture.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

class MenuScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vellmora-menu-shot-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(MenuScreenshot, TheMenuIsDrawnWithItsPlayButtonAndBottomBar) {
  for (const char* lang : {"es", "en"}) {
    const fs::path shot = dir / (std::string("menu-") + lang + ".png");
    const auto r = testsupport::RunHeadless(VELLMORA_BIN, "--headless --scene MainScene --frames 60 --lang " +
                                                              std::string(lang) + " --screenshot " + shot.string() +
                                                              " --data-dir " + (dir / "data").string());
    ASSERT_EQ(r.code, 0) << r.out;
    const testsupport::Picture pic = testsupport::LoadPicture(shot);
    ASSERT_TRUE(pic.ok()) << IMG_GetError();
    // The play zone is in view: the green play button left of its label, and
    // the bottom bar. A fresh save is a first run, so both lie under the dark
    // veil of the menu's tour (57% black), and the queen's cream speech panel
    // is drawn above it.
    EXPECT_TRUE(testsupport::Picture::Near(pic.at(720, 540), {33, 75, 34}, 4)) << lang;
    EXPECT_TRUE(testsupport::Picture::Near(pic.at(100, 50), {16, 22, 32}, 4)) << lang;
    EXPECT_TRUE(testsupport::Picture::Near(pic.at(1580, 750), {251, 243, 220}, 6)) << lang;
    EXPECT_GT(pic.DistinctColours(7), 50u) << lang << ": the picture looks blank";
  }
}

}  // namespace
