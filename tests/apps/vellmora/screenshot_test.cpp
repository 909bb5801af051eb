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

#include "support/picture.h"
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

// A write that fails anywhere (the device is full, the file takes no writes,
// the folder is read-only) is an error, never a 0-byte picture and exit 0.
TEST_F(Screenshot, AFailedWriteExitsWithOneAndSaysWhy) {
  struct Case {
    const char* what;
    std::string file;
    const char* says;
    bool needsPermissions;  // root writes into read-only folders
  };
  fs::create_directories(dir / "read-only");
  fs::permissions(dir / "read-only", fs::perms::owner_read | fs::perms::owner_exec);
  const Case cases[] = {
      {"a full device", "/dev/full", "No space left on device", false},
      {"a file that takes no writes", "/proc/version", "", false},
      {"a read-only folder", (dir / "read-only" / "frame.png").string(), "Permission denied", true},
      {"a folder that takes no new files, even from root", "/sys/vellmora-frame.png", "Permission denied", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needsPermissions && ::geteuid() == 0) continue;
    const GameRun r = Game("--headless --frames 1 --screenshot " + c.file + DataDir());
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find("cannot write the screenshot '" + c.file + "'"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
  EXPECT_TRUE(fs::is_empty(dir / "read-only"));
  fs::permissions(dir / "read-only", fs::perms::owner_all);
}

// The widget gallery drawn headless: the picture is not blank and its colour
// swatch (230, 80, 40), centred at (300, 760) from the bottom-left, is where it should be.
TEST_F(Screenshot, TheWidgetGalleryIsDrawnWithItsSwatch) {
  for (const char* lang : {"es", "en"}) {
    const fs::path shot = dir / (std::string("gallery-") + lang + ".png");
    const GameRun r = Game("--headless --scene WidgetGallery --frames 3 --lang " + std::string(lang) +
                           " --screenshot " + shot.string() + DataDir());
    ASSERT_EQ(r.code, 0) << r.out;
    const testsupport::Picture pic = testsupport::LoadPicture(shot);
    ASSERT_TRUE(pic.ok()) << IMG_GetError();
    EXPECT_TRUE(testsupport::Picture::Near(pic.at(300, 760), {230, 80, 40}, 3)) << lang;
    EXPECT_GT(pic.DistinctColours(7), 20u) << lang << ": the picture looks blank";
  }
}

}  // namespace
