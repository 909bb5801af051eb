// The training rooms screen drawn headless on its own: the first launch (in
// Spanish) shows the trainer's introduction; the flag is saved, so the second
// launch (in English) shows the rooms.
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/picture.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

class TrainingScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vellmora-training-shot-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  testsupport::Picture Shoot(const std::string& lang, const std::string& name) {
    const fs::path shot = dir / (name + "-" + lang + ".png");
    const auto r = testsupport::RunHeadless(VELLMORA_BIN, "--headless --scene CanvasTrainingScene --frames 60 --lang " +
                                                              lang + " --screenshot " + shot.string() + " --data-dir " +
                                                              (dir / "data").string());
    EXPECT_EQ(r.code, 0) << r.out;
    return testsupport::LoadPicture(shot);
  }
  fs::path dir;
};

TEST_F(TrainingScreenshot, TheFirstLaunchShowsTheIntroductionAndTheNextOneTheRooms) {
  // Points of the 1920 x 1080 picture, from the bottom left.
  const int bubbleX = 1260, bubbleY = 880;  // inside the introduction's speech bubble
  const int frameX = 668, frameY = 500;     // on the wooden frame of the room shown
  const testsupport::Rgb bubble{255, 253, 244}, wood{122, 82, 48};
  const testsupport::Picture first = Shoot("es", "first");
  ASSERT_TRUE(first.ok()) << IMG_GetError();
  EXPECT_TRUE(testsupport::Picture::Near(first.at(bubbleX, bubbleY), bubble, 4));
  EXPECT_FALSE(testsupport::Picture::Near(first.at(frameX, frameY), wood, 12));  // under the veil
  const testsupport::Picture second = Shoot("en", "second");
  ASSERT_TRUE(second.ok()) << IMG_GetError();
  EXPECT_FALSE(testsupport::Picture::Near(second.at(bubbleX, bubbleY), bubble, 12));
  EXPECT_TRUE(testsupport::Picture::Near(second.at(frameX, frameY), wood, 4));
  EXPECT_GT(second.DistinctColours(7), 50u) << "the picture looks blank";
}

}  // namespace
