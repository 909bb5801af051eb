// The main menu drawn headless in both languages.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <set>
#include <string>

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
    auto near = [](std::array<int, 3> got, std::array<int, 3> want) {
      for (int i = 0; i < 3; ++i)
        if (std::abs(got[std::size_t(i)] - want[std::size_t(i)]) > 4) return false;
      return true;
    };
    // The play zone is in view: the green play button left of its label, and the bottom bar.
    EXPECT_TRUE(near(pixel(720, 540), {76, 175, 80})) << lang;
    EXPECT_TRUE(near(pixel(100, 50), {38, 50, 74})) << lang;
    std::set<std::array<int, 3>> colours;
    for (int y = 0; y < s->h; y += 7)
      for (int x = 0; x < s->w; x += 7) colours.insert(pixel(x, y));
    EXPECT_GT(colours.size(), 50u) << lang << ": the picture looks blank";
    SDL_FreeSurface(s);
  }
}

}  // namespace
