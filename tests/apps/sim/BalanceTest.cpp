// The committed balance table (data/balance.txt) and the sweep that writes it.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <numeric>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sim/Sweep.h"
#include "support/run_program.h"

namespace {

constexpr int kWorlds = 18;
constexpr int kPerWorld = 26;
constexpr int kLevels = kWorlds * kPerWorld;
constexpr int kEasyWorlds = 4;  // worlds 0-3 may be won every time

// vellmora-sim's standard output (the progress lines on stderr left out).
testsupport::ProgramRun SimOut(const std::string& args) {
  return testsupport::RunCommand(std::string("{ '") + VELLMORA_SIM_BIN + "' --assets '" + VELLMORA_TEST_DATA_DIR +
                                 "' " + args + " 2>/dev/null; }");
}

struct Row {
  int level = -1;
  double winRate = 0;
  double seconds = 0;
  std::string text;  // the line as written
};

struct Table {
  std::vector<std::string> comments;
  std::map<int, Row> rows;
  std::vector<std::string> faults;  // lines that are neither comments nor rows, repeated indexes
};

Table Parse(std::istream& in) {
  Table t;
  const std::regex row(R"(^(\d+) (\d+(?:\.\d+)?) (\d+(?:\.\d+)?)$)");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("#", 0) == 0) {
      t.comments.push_back(line);
      continue;
    }
    std::smatch m;
    if (!std::regex_match(line, m, row)) {
      t.faults.push_back("not a row: \"" + line + "\"");
      continue;
    }
    Row r{std::stoi(m[1]), std::stod(m[2]), std::stod(m[3]), line};
    if (!t.rows.emplace(r.level, r).second) t.faults.push_back("level " + std::to_string(r.level) + " twice");
  }
  return t;
}

const Table& BalanceFile() {
  static const Table t = [] {
    std::ifstream in(std::string(VELLMORA_TEST_DATA_DIR) + "/balance.txt");
    return Parse(in);
  }();
  return t;
}

// The number after `key` in the first comment that has it, or -1.
int HeaderNumber(const Table& t, const std::string& key) {
  const std::regex re(key + " (\\d+)");
  for (const std::string& c : t.comments) {
    std::smatch m;
    if (std::regex_search(c, m, re)) return std::stoi(m[1]);
  }
  return -1;
}

struct World {
  double normalMean = 0, normalMin = 0, normalMax = 0, boss = 0, seconds = 0;
};

World Summarise(const Table& t, int w) {
  World out;
  std::vector<double> normal;
  double seconds = 0;
  for (int level = w * kPerWorld; level < (w + 1) * kPerWorld; ++level) {
    const Row& r = t.rows.at(level);
    seconds += r.seconds;
    if (level % kPerWorld == kPerWorld - 1)
      out.boss = r.winRate;
    else
      normal.push_back(r.winRate);
  }
  out.normalMean = std::accumulate(normal.begin(), normal.end(), 0.0) / double(normal.size());
  out.normalMin = *std::min_element(normal.begin(), normal.end());
  out.normalMax = *std::max_element(normal.begin(), normal.end());
  out.seconds = seconds / kPerWorld;
  return out;
}

TEST(BalanceTableTest, HasOneRowPerLevelAndCommentsOnly) {
  const Table& t = BalanceFile();
  EXPECT_TRUE(t.faults.empty()) << t.faults.front();
  ASSERT_EQ(t.rows.size(), std::size_t(kLevels));
  EXPECT_EQ(t.rows.begin()->first, 0);
  EXPECT_EQ(t.rows.rbegin()->first, kLevels - 1);
  for (const auto& [level, r] : t.rows) {
    EXPECT_GE(r.winRate, 0) << level;
    EXPECT_LE(r.winRate, 100) << level;
    EXPECT_GT(r.seconds, 0) << level;
  }
  EXPECT_GT(HeaderNumber(t, "--seeds"), 0);
}

TEST(BalanceTableTest, WasMadeFromTheCurrentData) {
  const Table& t = BalanceFile();
  const std::string digest = sim::BattleDataDigest(VELLMORA_TEST_DATA_DIR);
  const bool found = std::any_of(t.comments.begin(), t.comments.end(), [&](const std::string& c) {
    return c.find("# data digest " + digest) == 0;
  });
  EXPECT_TRUE(found) << "data/balance.txt is out of date: run the sweep again (digest " << digest << ")";
}

// The shape of the campaign: normal levels are won most of the time but not
// always (from world 4 on), a boss is clearly harder than its world, and the
// later worlds are harder than the first ones.
TEST(BalanceTableTest, TheCurveHoldsInEveryWorld) {
  const Table& t = BalanceFile();
  ASSERT_EQ(t.rows.size(), std::size_t(kLevels));
  constexpr double kMinNormal = 60, kBossBelowMean = 15;
  std::vector<World> worlds;
  for (int w = 0; w < kWorlds; ++w) worlds.push_back(Summarise(t, w));
  for (int level = 0; level < kLevels; ++level) {
    if (level % kPerWorld == kPerWorld - 1) continue;
    const double rate = t.rows.at(level).winRate;
    EXPECT_GE(rate, kMinNormal) << "level " << level;
    if (level / kPerWorld >= kEasyWorlds) {
      EXPECT_LT(rate, 100) << "level " << level;
    }
  }
  for (int w = 0; w < kWorlds; ++w) {
    const World& s = worlds[size_t(w)];
    EXPECT_LE(s.boss, s.normalMean - kBossBelowMean) << "world " << w;
    EXPECT_GT(s.boss, 0) << "world " << w << ": a boss must be beatable";
  }
  // Difficulty grows: the second half of the campaign (worlds 9-17) has longer
  // battles and is won less often than the first.
  auto half = [&](int h, double World::*field) {
    double sum = 0;
    for (int w = h * kWorlds / 2; w < (h + 1) * kWorlds / 2; ++w) sum += worlds[size_t(w)].*field;
    return sum / (kWorlds / 2);
  };
  EXPECT_LT(half(0, &World::seconds), half(1, &World::seconds));
  EXPECT_GT(half(0, &World::normalMean), half(1, &World::normalMean));
}

TEST(BalanceTableTest, TheNextLapIsHarder) {
  const Table& t = BalanceFile();
  const std::regex re(R"(^# next lap world (\d+): normal mean (\d+\.\d) %.*boss (\d+\.\d) %)");
  std::set<int> seen;
  double first = 0, next = 0, bossesFirst = 0, bossesNext = 0;
  for (const std::string& c : t.comments) {
    std::smatch m;
    if (!std::regex_search(c, m, re)) continue;
    const int w = std::stoi(m[1]);
    seen.insert(w);
    const World lap1 = Summarise(t, w);
    const double lap2 = std::stod(m[2]);
    EXPECT_LE(lap2, lap1.normalMean) << c;
    if (lap1.normalMean < 100) {
      EXPECT_LT(lap2, lap1.normalMean) << c;
    }
    first += lap1.normalMean;
    next += lap2;
    bossesFirst += lap1.boss;
    bossesNext += std::stod(m[3]);
  }
  EXPECT_EQ(seen.size(), std::size_t(kWorlds));
  EXPECT_LT(next, first - 10.0 * kWorlds) << "normal levels, mean over the worlds";
  EXPECT_LT(bossesNext, bossesFirst) << "bosses, all worlds together";
}

// A few rows played again must come out exactly as written, so the table
// cannot drift from the game. One level per test: CTest runs them side by side.
class BalanceRow : public ::testing::TestWithParam<int> {};

TEST_P(BalanceRow, PlaysAgainToTheSameRow) {
  const Table& t = BalanceFile();
  const int level = GetParam();
  const int seeds = HeaderNumber(t, "--seeds");
  ASSERT_GT(seeds, 0);
  const auto r = SimOut("--sweep --jobs 4 --seeds " + std::to_string(seeds) + " --from " + std::to_string(level) +
                        " --to " + std::to_string(level));
  ASSERT_EQ(r.code, 0) << r.out;
  std::istringstream in(r.out);
  const Table again = Parse(in);
  ASSERT_EQ(again.rows.count(level), 1u) << r.out;
  EXPECT_EQ(again.rows.at(level).text, t.rows.at(level).text);
}

INSTANTIATE_TEST_SUITE_P(Levels, BalanceRow, ::testing::Values(27, 160, 301));

}  // namespace
