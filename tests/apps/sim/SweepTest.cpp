// vellmora-sim --sweep: every level with its world's expected progression.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

// Checks the sweep's printed report, the effect of its job count and its refusal of wrong options
// by running the simulator as a program. Sim returns the output as RunCommand gives it, while
// SimOut drops stderr so that the report can be parsed and compared exactly. Rows then splits that
// report into one entry per level and collects each line it can't place, which lets a test demand
// that there are none.
testsupport::ProgramRun Sim(const std::string& args) {
  return testsupport::RunCommand(std::string("'") + VELLMORA_SIM_BIN + "' --assets '" + VELLMORA_TEST_DATA_DIR +
                                 "' " + args);
}

// The same with the progress lines on stderr left out.
testsupport::ProgramRun SimOut(const std::string& args) {
  // The redirection sits inside the braces, so it binds to the simulator itself and one added
  // after the closing brace would not bring its stderr back.
  return testsupport::RunCommand(std::string("{ '") + VELLMORA_SIM_BIN + "' --assets '" + VELLMORA_TEST_DATA_DIR +
                                 "' " + args + " 2>/dev/null; }");
}

// One level's line of the report: the win rate in percent, and the full line kept for failure
// messages.
struct Row {
  double winRate = 0;
  std::string text;
};

// Rows by level; comments are skipped, anything else is a fault.
std::map<int, Row> Rows(const std::string& out, std::vector<std::string>& faults) {
  std::map<int, Row> rows;
  // A row is three numbers separated by single spaces: the level, the win rate and a third one
  // that must be there but is not kept. A line such as "24 50 61.5" gives level 24 with a win rate
  // of 50.
  const std::regex row(R"(^(\d+) (\d+(?:\.\d+)?) (\d+(?:\.\d+)?)$)");
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) {
    // Skipped before matching, or every heading and summary would be counted as a fault.
    if (line.rfind("#", 0) == 0) continue;
    std::smatch m;
    if (std::regex_match(line, m, row))
      rows[std::stoi(m[1])] = {std::stod(m[2]), line};
    else
      faults.push_back(line);
  }
  return rows;
}


TEST(SweepTest, PrintsCommentsRowsAndWorldSummaries) {
  // Levels 24 to 27 straddle a world border: 24 and 25 belong to world 0, 26 and 27 to world 1.
  // This small range therefore yields summaries for two worlds, one with its boss and one without.
  const auto r = SimOut("--sweep --seeds 2 --from 24 --to 27 --jobs 2 --compare-seeds 1");
  ASSERT_EQ(r.code, 0) << r.out;
  std::vector<std::string> faults;
  const auto rows = Rows(r.out, faults);
  EXPECT_TRUE(faults.empty()) << r.out;
  ASSERT_EQ(rows.size(), 4u) << r.out;
  EXPECT_EQ(rows.begin()->first, 24);
  for (const auto& [level, row] : rows) {
    // Two seeds mean 0, 1 or 2 wins, so no other rate than 0, 50 or 100 is possible.
    EXPECT_TRUE(row.winRate == 0 || row.winRate == 50 || row.winRate == 100) << row.text;
  }
  const std::string text = r.out;
  // The first heading repeats the options, with the default lap filled in but without --jobs. The
  // output has to stay the same for any job count, as the next test compares it whole.
  for (const char* says : {"# vellmora-sim --sweep --seeds 2 --lap 0 --from 24 --to 27 --compare-seeds 1\n",
                           "# data digest ", "# player in world 0: army ", "# player in world 1 of the next lap: ",
                           "# world 0: normal mean ", "# world 1: normal mean ", "# next lap world 0: ",
                           "# next lap world 1: "}) {
    EXPECT_NE(text.find(says), std::string::npos) << says << "\n" << text;
  }
  // World 0's boss (level 25) is in the range, world 1's is not.
  const std::regex world0(R"(# world 0: normal mean [0-9.]+ % \(min [0-9.]+, max [0-9.]+\), boss [0-9.]+ %)");
  EXPECT_TRUE(std::regex_search(text, world0)) << text;
  const std::regex world1(R"(# world 1: normal mean [0-9.]+ % \(min [0-9.]+, max [0-9.]+\), boss not played)");
  EXPECT_TRUE(std::regex_search(text, world1)) << text;
}

TEST(SweepTest, ChildProcessesChangeNothingAndRowsMatchSingleBattles) {
  const std::string range = "--sweep --seeds 2 --from 40 --to 41";
  const auto alone = SimOut(range + " --jobs 1");
  const auto parallel = SimOut(range + " --jobs 3");
  ASSERT_EQ(alone.code, 0) << alone.out;
  // Compares the full text, so rows finished out of order by parallel children must still be
  // printed in the same order as with one job.
  EXPECT_EQ(alone.out, parallel.out);
  std::vector<std::string> faults;
  const auto rows = Rows(alone.out, faults);
  // Without this row, rows.at(41) below would throw instead of failing with the output shown.
  ASSERT_EQ(rows.count(41), 1u) << alone.out;
  // The row is the same battles as --level --progression with seeds 1 and 2.
  const auto single = Sim("--level 41 --progression --seed 1 --repeat 2");
  ASSERT_EQ(single.code, 0) << single.out;
  const std::regex wins("\"victories\":(\\d+)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(single.out, m, wins)) << single.out;
  // Turns the count of victories into a percentage of the two battles: 1 victory gives 100.0 * 1 /
  // 2 = 50.
  EXPECT_DOUBLE_EQ(rows.at(41).winRate, 100.0 * std::stoi(m[1]) / 2);
}

TEST(SweepTest, WrongSweepOptionsPrintUsageAndGiveTwo) {
  // Each pair holds the arguments and a piece of the message they must produce. Several sit just
  // past a limit, such as level 468 where 467 is the last and 1001 seeds where 1000 is the most,
  // so moving a limit means changing its case here.
  const std::pair<const char*, const char*> cases[] = {
      {"--sweep --seeds 0", "--seeds"},
      {"--sweep --from 468", "--from must be between 0 and 467"},
      {"--sweep --from 30 --to 20", "--to must not be below --from"},
      {"--sweep --to 900", "--to must be between 0 and 467"},
      {"--sweep --level 3", "--sweep goes with neither"},
      {"--sweep --check-data", "--sweep goes with neither"},
      {"--sweep --army 1", "--sweep plays with the expected progression"},
      {"--level 3 --seeds 4", "go with --sweep"},
      {"--level 3 --progression --upgrades 2", "--progression replaces"},
      // Every battle is planned ahead: more seeds than that would not fit in memory.
      {"--sweep --seeds 1000000", "--seeds: not a valid number from 1 to 1000: 1000000"},
      {"--sweep --seeds 1001", "--seeds: not a valid number from 1 to 1000"},
      {"--sweep --compare-seeds 1001", "--compare-seeds: not a valid number from 0 to 1000"},
  };
  for (const auto& [args, says] : cases) {
    const auto r = Sim(args);
    EXPECT_EQ(r.code, 2) << args << ": " << r.out;
    EXPECT_NE(r.out.find(says), std::string::npos) << args << ": " << r.out;
  }
}

}  // namespace
