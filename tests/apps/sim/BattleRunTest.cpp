// vellmora-sim running campaign battles, driven through the program itself.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace {

struct BattleRun {
  int status;
  std::string out;
};

// The two paths are quoted, but args is not, so the shell splits it into separate options.
BattleRun Sim(const std::string& args) {
  const auto r = testsupport::RunCommand(std::string("'") + VELLMORA_SIM_BIN + "' --assets '" + VELLMORA_TEST_DATA_DIR +
                                         "' " + args);
  return {r.code, r.out};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// Returns the first match in the text, with the quotes kept on string values, so a victory
// compares equal to "\"victory\"". A missing key gives an empty string. The pattern allows no
// space after the colon.
std::string Field(const std::string& json, const std::string& key) {
  const std::regex re("\"" + key + "\":(\"[^\"]*\"|[-0-9.]+)");
  std::smatch m;
  return std::regex_search(json, m, re) ? m[1].str() : "";
}

TEST(SimBattleTest, OneBattlePrintsOneJsonLineWithEveryField) {
  const BattleRun r = Sim("--level 1 --seed 5");
  ASSERT_EQ(r.status, 0) << r.out;
  // Exactly one line also means that a single battle prints no summary.
  const auto lines = Lines(r.out);
  ASSERT_EQ(lines.size(), 1u) << r.out;
  const std::string& j = lines[0];
  EXPECT_EQ(Field(j, "level"), "1");
  EXPECT_EQ(Field(j, "lap"), "0");
  EXPECT_EQ(Field(j, "seed"), "5");
  EXPECT_TRUE(std::regex_search(j, std::regex(R"re("result":"(victory|defeat|timeout)")re"))) << j;
  EXPECT_TRUE(std::regex_search(j, std::regex(R"re("player":\{"summons":[0-9]+,"kills":[0-9]+,"cards":[0-9]+\})re")))
      << j;
  EXPECT_TRUE(std::regex_search(j, std::regex(R"re("enemy":\{"summons":[0-9]+,"kills":[0-9]+,"cards":[0-9]+\})re")))
      << j;
  EXPECT_TRUE(std::regex_search(j, std::regex(R"re("digest":"[0-9a-f]{16}")re"))) << j;
  EXPECT_GT(std::stoi(Field(j, "frames")), 0);
  // The player's side summons: the battle really is played.
  EXPECT_TRUE(std::regex_search(j, std::regex(R"re("player":\{"summons":[1-9])re"))) << j;
}

TEST(SimBattleTest, SameArgumentsGiveTheSameDigest) {
  const std::string args = "--level 40 --lap 1 --seed 11 --army 62,0,5 --cards 0,2 --upgrades 2";
  const BattleRun a = Sim(args);
  const BattleRun b = Sim(args);
  ASSERT_EQ(a.status, 0) << a.out;
  // The whole output is compared, not just the digest, so a battle line must not carry anything
  // that varies between runs, such as wall time.
  EXPECT_EQ(a.out, b.out);
  EXPECT_EQ(Field(a.out, "lap"), "1");
}

TEST(SimBattleTest, RepeatRunsConsecutiveSeedsAndSummarises) {
  const BattleRun r = Sim("--level 2 --seed 7 --repeat 3");
  ASSERT_EQ(r.status, 0) << r.out;
  const auto lines = Lines(r.out);
  // Three battle lines plus the summary.
  ASSERT_EQ(lines.size(), 4u) << r.out;
  // The seeds count up from the given one: 7, 8, 9.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Field(lines[size_t(k)], "seed"), std::to_string(7 + k));
  const std::string& s = lines[3];
  EXPECT_EQ(Field(s, "runs"), "3");
  const double rate = std::stod(Field(s, "win_rate"));
  int wins = 0;
  for (int k = 0; k < 3; ++k) wins += Field(lines[size_t(k)], "result") == "\"victory\"" ? 1 : 0;
  // The rate is a fraction, not a percentage: two wins give 0.666... The comparison allows only a
  // few units in the last place, so the program has to print it with nearly full precision; 0.6667
  // would fail.
  EXPECT_DOUBLE_EQ(rate, wins / 3.0);
  EXPECT_GT(std::stod(Field(s, "sim_seconds_per_wall_second")), 0);
  // A repeated seed reproduces its single run.
  EXPECT_EQ(Sim("--level 2 --seed 8").out, lines[1] + "\n");
}

TEST(SimBattleTest, WrongBattleOptionsPrintUsageAndGiveTwo) {
  // Each entry pairs a command line with text its output must contain. Levels run from 0 to 467,
  // as 18 worlds of 26 make 468, so 468 is the first one refused.
  const std::pair<const char*, const char*> cases[] = {
      {"--level -1", "--level"},
      {"--level 468", "--level must be between 0 and 467"},
      {"--level x", "not a valid number"},
      {"--level 1 --army 1,2,3,4,5", "at most 4"},
      {"--level 1 --army 999", "no unit has id 999"},
      {"--level 1 --cards 1,,2", "comma-separated"},
      {"--level 1 --cards 77", "no spell card has id 77"},
      {"--level 1 --upgrades 7", "--upgrades must be between 0 and 6"},
      {"--level 1 --repeat 0", "--repeat"},
      {"--level 1 --check-data", "do not go together"},
      {"--seed 3", "nothing to do"},
      {"--check-data --draw", "--draw goes with --level"},
  };
  for (const auto& [args, says] : cases) {
    const BattleRun r = Sim(args);
    EXPECT_EQ(r.status, 2) << args << ": " << r.out;
    EXPECT_NE(r.out.find(says), std::string::npos) << args << ": " << r.out;
  }
}

}  // namespace

// Every frame of every battle is drawn, and the battles end exactly as they do
// undrawn. Two battles in one run: the second is drawn too, after the engine
// reset between them.
TEST(SimBattleTest, DrawingEveryFrameDoesNotChangeTheBattle) {
  const BattleRun plain = Sim("--level 3 --seed 21 --repeat 2");
  const BattleRun drawn = Sim("--level 3 --seed 21 --repeat 2 --draw");
  ASSERT_EQ(plain.status, 0) << plain.out;
  ASSERT_EQ(drawn.status, 0) << drawn.out;
  const auto plainLines = Lines(plain.out), drawnLines = Lines(drawn.out);
  // Two battles and a summary. The loop below stops at index 2, leaving the summary uncompared,
  // since it holds a speed measured in wall time.
  ASSERT_EQ(plainLines.size(), 3u) << plain.out;
  ASSERT_EQ(drawnLines.size(), 3u) << drawn.out;
  for (size_t k = 0; k < 2; ++k) {
    const std::string& p = plainLines[k];
    const std::string& d = drawnLines[k];
    // An undrawn battle leaves the field out altogether, so Field gives an empty string.
    EXPECT_EQ(Field(p, "drawn"), "") << p;
    // Must stop the test here: stoi on the next line throws when given an empty string.
    ASSERT_NE(Field(d, "frames"), "") << d;
    EXPECT_GT(std::stoi(Field(d, "frames")), 0) << d;
    // As many frames drawn as simulated. Both are compared as text, exactly as printed.
    EXPECT_EQ(Field(d, "drawn"), Field(d, "frames")) << d;
    // The digest, frame count and result must all match the undrawn run with the same seed, so
    // drawing may not touch the battle's state.
    EXPECT_EQ(Field(d, "digest"), Field(p, "digest")) << "battle " << k;
    EXPECT_EQ(Field(d, "frames"), Field(p, "frames")) << "battle " << k;
    EXPECT_EQ(Field(d, "result"), Field(p, "result")) << "battle " << k;
  }
}

// Every authored campaign level plays to an end: one test per world, so CTest
// runs the worlds side by side.
class EveryLevel : public ::testing::TestWithParam<int> {};

TEST_P(EveryLevel, EachLevelOfTheWorldEndsWithAResult) {
  const int world = GetParam();
  const std::regex result(R"re("result":"(victory|defeat|timeout)")re");
  // World 3 covers levels 78 to 103, and the last world, 17, ends at level 467.
  for (int level = world * 26; level < (world + 1) * 26; ++level) {
    const BattleRun r = Sim("--level " + std::to_string(level) + " --seed 1");
    // A failed exit ends this world's test at that level, while a missing result below is noted
    // and the loop goes on. A timeout counts as a result.
    ASSERT_EQ(r.status, 0) << "level " << level << ": " << r.out;
    EXPECT_TRUE(std::regex_search(r.out, result)) << "level " << level << ": " << r.out;
  }
}

// The end of Range is excluded, giving worlds 0 to 17. It has to stay in step with the 26 levels
// per world above and the program's upper bound of 467.
INSTANTIATE_TEST_SUITE_P(Worlds, EveryLevel, ::testing::Range(0, 18));
