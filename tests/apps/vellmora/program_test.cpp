// Runs the game program the way a player or a script would.
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"
#include "support/run_program.h"

namespace {
struct RunResult {
  int code;
  std::string out;
};
RunResult RunGame(const std::string& args) {
  const auto r = testsupport::RunHeadless(VELLMORA_BIN, args);
  return {r.code, r.out};
}
}  // namespace

// `says` is looked for as a substring of the output. An empty string is found at position 0 of
// every text, so a row with "" checks the exit code alone.
struct ExitCase {
  const char* args;
  int code;
  const char* says;
};

class ProgramExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(ProgramExit, ExitsWithTheRightCodeAndMessage) {
  const auto& c = GetParam();
  const auto dir = testsupport::OwnTempDir("vellmora-program-test");
  // The data folder comes after the row's own options, so the bare "--frames" row is run with
  // "--data-dir" standing where the number belongs. That must still be refused with "--frames
  // needs".
  RunResult r = RunGame(std::string(c.args) + " --data-dir " + dir.string());
  EXPECT_EQ(r.code, c.code) << r.out;
  EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
}

// Code 2 is for a command line the program refuses: an unknown option, a missing or malformed
// value, an unknown scene. Bad game data exits with 1 instead, as the next test checks.
INSTANTIATE_TEST_SUITE_P(
    Options, ProgramExit,
    ::testing::Values(ExitCase{"--headless --frames 5", 0, ""},
                      ExitCase{"--headless --frames 2 --lang es", 0, ""},
                      ExitCase{"--list-scenes", 0, "LoadingMainScene"},
                      ExitCase{"--help", 0, "usage: vellmora"},
                      ExitCase{"--bogus", 2, "unknown option '--bogus'"},
                      ExitCase{"--frames", 2, "--frames needs"},
                      ExitCase{"--headless --frames ten", 2, "whole number"},
                      ExitCase{"--lang fr", 2, "es or en"},
                      ExitCase{"--headless --scene NoSuchScene", 2, "no scene is called 'NoSuchScene'"},
                      // The prize overlays open over the menu, never alone.
                      ExitCase{"--headless --frames 3 --scene CanvasGotPrizeScene --print-scene", 0,
                               "scene: MainScene"},
                      ExitCase{"--headless --frames 3 --scene CanvasGotPrizeGameScene --print-scene", 0,
                               "scene: MainScene"}));

TEST(Program, BrokenOrMissingDataStopsStartUpNamingTheFault) {
  const auto dir = testsupport::OwnTempDir("vellmora-broken-assets");
  // Leftovers must go first: without an overwrite option, the copy throws on a file that already
  // exists.
  std::filesystem::remove_all(dir);
  std::filesystem::copy(VELLMORA_TEST_DATA_DIR, dir, std::filesystem::copy_options::recursive);
  { std::ofstream(dir / "units.json") << "{ \"units\": [ {\"id\": 0, "; }
  RunResult broken = RunGame("--headless --frames 1 --assets " + dir.string());
  EXPECT_EQ(broken.code, 1) << broken.out;
  EXPECT_NE(broken.out.find("units.json"), std::string::npos) << broken.out;
  // The second run gets the same path with nothing there, so a missing folder is tested apart from
  // a damaged file.
  std::filesystem::remove_all(dir);

  RunResult missing = RunGame("--headless --frames 1 --assets " + dir.string());
  EXPECT_EQ(missing.code, 1) << missing.out;
  EXPECT_NE(missing.out.find(dir.filename().string()), std::string::npos) << missing.out;
}

TEST(Program, DataDirIsCreated) {
  // Both the parent and "nested" are absent at launch, so the program has to create two levels,
  // not just the last one. The process id keeps parallel runs apart.
  const auto dir = std::filesystem::temp_directory_path() /
                   ("vellmora-datadir-test-" + std::to_string(::getpid())) / "nested";
  std::filesystem::remove_all(dir.parent_path());
  RunResult r = RunGame("--headless --frames 1 --data-dir " + dir.string());
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_TRUE(std::filesystem::is_directory(dir));
  std::filesystem::remove_all(dir.parent_path());
}
