// vellmora-sim playing survival waves (--survival), driven through the program itself.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "support/run_program.h"

namespace {

// Runs the simulator as a separate process and judges it by its exit code and printed text. Sim
// builds the command line and returns both, and Field picks single values out of the printed JSON
// line so that runs can be compared. The tests cover repeatable output, the wave count, refused
// options and an ending for each authored wave.
struct SurvivalRun {
  int status;
  std::string out;
};

SurvivalRun Sim(const std::string& args) {
  const auto r = testsupport::RunCommand(std::string("'") + VELLMORA_SIM_BIN + "' --assets '" + VELLMORA_TEST_DATA_DIR +
                                         "' " + args);
  return {r.code, r.out};
}

// Returns the value as it stands in the JSON, so a string keeps its quotes: the result of a won
// run comes back as "victory" with the quote marks included. A missing key gives an empty string,
// on which std::stoi and std::stod throw. The key goes into the pattern unescaped, so it must hold
// no regex characters.
std::string Field(const std::string& json, const std::string& key) {
  const std::regex re("\"" + key + "\":(\"[^\"]*\"|[-0-9.]+)");
  std::smatch m;
  return std::regex_search(json, m, re) ? m[1].str() : "";
}

TEST(SimSurvivalTest, ARunPrintsOneLineAndTheSameArgumentsTheSameDigest) {
  const std::string args = "--survival 10 --seed 4 --progression --waves 2";
  const SurvivalRun a = Sim(args);
  ASSERT_EQ(a.status, 0) << a.out;
  // regex_match must cover the whole output, so one extra line or a missing final newline fails
  // here. With --waves 2 the count of won waves can only be 0, 1 or 2.
  EXPECT_TRUE(std::regex_match(
      a.out, std::regex(R"re(\{"survival":10,"seed":4,"waves_won":[0-2],"result":"(victory|defeat|timeout)","seconds":[0-9.]+,"frames":[0-9]+,"kills":[0-9]+,"digest":"[0-9a-f]{16}"\}\n)re")))
      << a.out;
  EXPECT_GT(std::stoi(Field(a.out, "kills")), 0) << "the wave was fought";
  EXPECT_EQ(Sim(args).out, a.out);
  // Another seed plays another run.
  EXPECT_NE(Field(Sim("--survival 10 --seed 5 --progression --waves 2").out, "digest"), Field(a.out, "digest"));
}

TEST(SimSurvivalTest, WonWavesGoOnWithNextUntilTheCountAskedFor) {
  const SurvivalRun one = Sim("--survival 0 --progression");
  const SurvivalRun three = Sim("--survival 0 --progression --waves 3");
  ASSERT_EQ(one.status, 0) << one.out;
  ASSERT_EQ(three.status, 0) << three.out;
  // Both runs must be won before they are compared, since a defeat would stop the count early.
  ASSERT_EQ(Field(one.out, "result"), "\"victory\"") << one.out;
  EXPECT_EQ(Field(one.out, "waves_won"), "1");
  ASSERT_EQ(Field(three.out, "result"), "\"victory\"") << three.out;
  EXPECT_EQ(Field(three.out, "waves_won"), "3");
  EXPECT_GT(std::stod(Field(three.out, "seconds")), std::stod(Field(one.out, "seconds")));
  EXPECT_GT(std::stoi(Field(three.out, "kills")), std::stoi(Field(one.out, "kills")));
}

TEST(SimSurvivalTest, WrongSurvivalOptionsPrintUsageAndGiveTwo) {
  const std::pair<const char*, const char*> cases[] = {
      {"--survival -1", "--survival"},
      {"--survival x", "not a valid number"},
      {"--survival 3 --waves 0", "--waves"},
      {"--survival 3 --level 2", "--survival takes only"},
      {"--survival 3 --army 1,2", "--survival takes only"},
      {"--waves 2", "--waves goes with --survival"},
  };
  for (const auto& [args, says] : cases) {
    const SurvivalRun r = Sim(args);
    EXPECT_EQ(r.status, 2) << args << ": " << r.out;
    EXPECT_NE(r.out.find(says), std::string::npos) << args << ": " << r.out;
  }
}

// Every authored wave, and the first one again doubled (index 100), is played
// to its end: won or lost, never left running.
class EveryWave : public ::testing::TestWithParam<int> {};

TEST_P(EveryWave, IsPlayedToAnEnd) {
  const SurvivalRun r = Sim("--survival " + std::to_string(GetParam()) + " --progression");
  ASSERT_EQ(r.status, 0) << r.out;
  // A "timeout" result fails this check even though the program exits with 0.
  const std::string result = Field(r.out, "result");
  EXPECT_TRUE(result == "\"victory\"" || result == "\"defeat\"") << r.out;
}

// Range leaves out its end, so the indices run from 0 to 100.
INSTANTIATE_TEST_SUITE_P(Waves, EveryWave, ::testing::Range(0, 101));

}  // namespace
