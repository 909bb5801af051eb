// --screenshot: the last frame drawn is written as a PNG, headless or not.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "support/run_program.h"

namespace {

// A scratch folder of this test alone (tests may run in parallel processes).
inline std::filesystem::path ScratchDir(const std::string& what) {
  return std::filesystem::temp_directory_path() /
         ("vellmora-" + what + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
          std::to_string(::getpid()));
}

namespace fs = std::filesystem;

struct GameRun {
  int code;
  std::string out;
};

GameRun Game(const std::string& args) {
  const auto r = testsupport::RunHeadless(VELLMORA_BIN, args);
  return {r.code, r.out};
}

class Screenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = ScratchDir("screenshot");
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string DataDir() const { return " --data-dir " + (dir / "data").string(); }
  fs::path dir;
};

TEST_F(Screenshot, HeadlessFramesAreWrittenAsAFullScreenPng) {
  const fs::path shot = dir / "frame.png";
  const GameRun r = Game("--headless --frames 2 --screenshot " + shot.string() + DataDir());
  ASSERT_EQ(r.code, 0) << r.out;
  SDL_Surface* s = IMG_Load(shot.string().c_str());
  ASSERT_NE(s, nullptr) << IMG_GetError();
  EXPECT_EQ(s->w, 1920);
  EXPECT_EQ(s->h, 1080);
  SDL_FreeSurface(s);
}

TEST_F(Screenshot, AWindowedRunWritesItsLastFrameToo) {
  const fs::path shot = dir / "window.png";
  const GameRun r = Game("--frames 2 --screenshot " + shot.string() + DataDir());
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(fs::is_regular_file(shot));
}

TEST_F(Screenshot, AFileThatCannotBeWrittenFailsWithAClearMessage) {
  const fs::path shot = dir / "no-such-folder" / "frame.png";
  const GameRun r = Game("--headless --frames 1 --screenshot " + shot.string() + DataDir());
  EXPECT_EQ(r.code, 1) << r.out;
  EXPECT_NE(r.out.find("cannot write the screenshot '" + shot.string() + "'"), std::string::npos) << r.out;
  const GameRun missing = Game("--headless --screenshot");
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.out.find("--screenshot needs a PNG file name"), std::string::npos) << missing.out;
}

// The widget gallery drawn headless: the picture is not blank and its colour
// swatch (230, 80, 40), centred at (300, 760) from the bottom-left, is where it should be.
TEST_F(Screenshot, TheWidgetGalleryIsDrawnWithItsSwatch) {
  for (const char* lang : {"es", "en"}) {
    const fs::path shot = dir / (std::string("gallery-") + lang + ".png");
    const GameRun r = Game("--headless --scene WidgetGallery --frames 3 --lang " + std::string(lang) +
                           " --screenshot " + shot.string() + DataDir());
    ASSERT_EQ(r.code, 0) << r.out;
    SDL_Surface* loaded = IMG_Load(shot.string().c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(s, nullptr);
    auto pixel = [&](int x, int yFromBottom) {
      const auto* row = static_cast<const Uint8*>(s->pixels) + (s->h - 1 - yFromBottom) * s->pitch;
      const Uint8* p = row + x * 4;
      return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const auto swatch = pixel(300, 760);
    EXPECT_NEAR(swatch[0], 230, 3) << lang;
    EXPECT_NEAR(swatch[1], 80, 3) << lang;
    EXPECT_NEAR(swatch[2], 40, 3) << lang;
    std::set<std::array<int, 3>> colours;
    for (int y = 0; y < s->h; y += 7)
      for (int x = 0; x < s->w; x += 7) colours.insert(pixel(x, y));
    EXPECT_GT(colours.size(), 20u) << lang << ": the picture looks blank";
    SDL_FreeSurface(s);
  }
}

}  // namespace
