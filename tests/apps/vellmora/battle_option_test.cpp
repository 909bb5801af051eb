// The game program opening a campaign battle directly.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"
#include "support/run_program.h"

namespace {

// Starts the game program with --battle and checks its exit code and messages: 0 for a battle that
// runs its frames, 2 for options that are refused.
struct Result {
  int code;
  std::string out;
};

Result Game(const std::string& args) {
  // Each run gets its own data folder, so it neither reads nor changes the settings of whoever
  // runs the tests.
  const auto dir = testsupport::OwnTempDir("vellmora-battle-option-test");
  const auto r = testsupport::RunHeadless(VELLMORA_BIN, args + " --data-dir '" + dir.string() + "'");
  return {r.code, r.out};
}

TEST(BattleOptionTest, HeadlessBattleRunsItsFrames) {
  const Result r = Game("--battle 3 --headless --frames 300");
  EXPECT_EQ(r.code, 0) << r.out;
}

TEST(BattleOptionTest, BadBattleOptionsAreRefused) {
  // Arguments paired with a part of the expected message. The text is checked as well as the code,
  // because 2 alone would not tell which option was refused.
  const std::pair<const char*, const char*> cases[] = {
      {"--battle -1 --headless --frames 1", "--battle needs a level index"},
      {"--battle abc --headless --frames 1", "--battle needs a level index"},
      {"--battle 100000 --headless --frames 1", "there is no level 100000"},
      {"--battle 2 --scene GameScene --headless --frames 1", "do not go together"},
  };
  for (const auto& [args, says] : cases) {
    const Result r = Game(args);
    EXPECT_EQ(r.code, 2) << args << ": " << r.out;
    EXPECT_NE(r.out.find(says), std::string::npos) << args << ": " << r.out;
  }
}

}  // namespace
