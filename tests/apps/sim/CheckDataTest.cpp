/*
 * Checks the data check of vellmora-sim from outside, by exit status and printed text: 0 for good
 * data, 1 for problems in the data, 2 for a wrong command line. Each test runs the program through
 * the shell with its output sent to a temporary file, which is read back and removed. Broken data
 * is made in a private copy, so the shared data folder stays unchanged.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace fs = std::filesystem;

namespace {

struct SimRun {
  int status;
  std::string out;
};

// Runs vellmora-sim with the given arguments; stdout and stderr together.
SimRun Sim(const std::string& args) {
  // One output file per test and process: ctest runs the tests of this program
  // in parallel, and other checkouts may run the same test at the same time.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const fs::path out = fs::path(::testing::TempDir()) /
                       ("vellmora-sim-" + std::string(info->name()) + "-" + std::to_string(getpid()) + ".txt");
  const std::string cmd = std::string("'") + VELLMORA_SIM_BIN + "' " + args + " > '" + out.string() + "' 2>&1";
  const int raw = std::system(cmd.c_str());
  std::stringstream text;
  {
    // The inner block closes the file before it is removed.
    std::ifstream in(out);
    text << in.rdbuf();
  }
  fs::remove(out);
  // std::system returns a wait status, not the exit code, so it has to be unpacked. An abnormal
  // end gives -1, which matches none of the expected codes.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
}

TEST(SimCheckDataTest, CleanDataGivesASummaryAndZero) {
  const SimRun r = Sim(std::string("--check-data --assets '") + VELLMORA_TEST_DATA_DIR + "'");
  EXPECT_EQ(r.status, 0) << r.out;
  // rfind with position 0 looks only at the start, so this is a prefix test.
  EXPECT_EQ(r.out.rfind("data OK: ", 0), 0u) << r.out;
  // One newline means the summary is a single line with nothing else printed, on stderr either.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
}

TEST(SimCheckDataTest, ProblemsArePrintedAndGiveOne) {
  const fs::path dir = fs::path(::testing::TempDir()) / ("vellmora-sim-broken-" + std::to_string(getpid()));
  // Clears what an earlier process with the same id may have left behind.
  fs::remove_all(dir);
  fs::copy(VELLMORA_TEST_DATA_DIR, dir, fs::copy_options::recursive);
  // The temporary stream is destroyed at the end of this statement, so the truncated JSON is on
  // disk before the program starts.
  std::ofstream(dir / "cards.json") << "{\"cards\": [";
  const SimRun r = Sim("--check-data --assets '" + dir.string() + "'");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("cards.json: malformed JSON: "), std::string::npos) << r.out;
  fs::remove_all(dir);

  // The folder has just been deleted, so the same path now serves as the missing one. That counts
  // as a data problem, status 1, not as wrong usage.
  const SimRun missing = Sim("--check-data --assets '" + dir.string() + "'");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("assets folder not found"), std::string::npos) << missing.out;
}

TEST(SimCheckDataTest, WrongCommandLinesPrintUsageAndGiveTwo) {
  // Covers an unknown option, an option lacking its value, no arguments at all and a stray word.
  for (const char* args : {"--frobnicate", "--check-data --assets", "", "--check-data extra"}) {
    const SimRun r = Sim(args);
    EXPECT_EQ(r.status, 2) << args << ": " << r.out;
    EXPECT_NE(r.out.find("usage: vellmora-sim"), std::string::npos) << args;
  }
}

// --check-data reads only the data: an option of the battles or the sweep is
// refused rather than ignored.
TEST(SimCheckDataTest, OptionsItWouldIgnoreAreRefused) {
  // The messages differ by option: --draw is tied to --level, and --seeds and --jobs to --sweep,
  // while the others get the general refusal.
  const std::pair<const char*, const char*> cases[] = {
      {"--lap 1", "--check-data takes no option but --assets"},
      {"--seed 3", "--check-data takes no option but --assets"},
      {"--army 1,2", "--check-data takes no option but --assets"},
      {"--cards 1", "--check-data takes no option but --assets"},
      {"--upgrades 2", "--check-data takes no option but --assets"},
      {"--progression", "--check-data takes no option but --assets"},
      {"--repeat 2", "--check-data takes no option but --assets"},
      {"--draw", "--draw goes with --level"},
      {"--seeds 4", "go with --sweep"},
      {"--jobs 2", "go with --sweep"},
  };
  for (const auto& [option, says] : cases) {
    const SimRun r = Sim(std::string("--check-data ") + option);
    EXPECT_EQ(r.status, 2) << option << ": " << r.out;
    EXPECT_NE(r.out.find(says), std::string::npos) << option << ": " << r.out;
    EXPECT_NE(r.out.find("usage: vellmora-sim"), std::string::npos) << option;
  }
}

}  // namespace
