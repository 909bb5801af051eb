#pragma once
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "sim/BattleRunner.h"

namespace Content {
struct GameContent;
}

// The balance sweep: every campaign level of a range played with the expected
// progression of its world (progression.json) for a few seeds, one row per
// level (index, win rate in percent, mean battle seconds) and a summary per
// world. The engine is one global instance, so battles run side by side in
// child processes; the output does not depend on how many.
namespace sim {

struct SweepOptions {
  int seeds = 5;         // seeds firstSeed..firstSeed + seeds - 1 per level
  int firstSeed = 1;
  int lap = 0;           // completed laps of the rows
  int from = 0;          // first level index
  int to = -1;           // last level index, included; -1: the last level
  int jobs = 0;          // child processes; 0: one per processor
  int compareSeeds = 0;  // above 0: also play the next lap with this many seeds and summarise it per world
};

// "" when the options fit the content, else what is wrong.
std::string CheckSweepOptions(const SweepOptions& options, const Content::GameContent& content);

// The outcome of one (level, seed) battle, as the sweep keeps it.
struct SweepResult {
  char result = 't';  // 'v' victory, 'd' defeat, 't' timeout
  double seconds = 0;
};

// Runs every battle of `runs` with `jobs` child processes (1: in this process)
// and returns the outcomes in the order of `runs`. `progress(done, total)` is
// called as battles finish. Throws std::runtime_error when a child fails.
std::vector<SweepResult> RunBattles(const std::vector<BattleOptions>& runs, int jobs,
                                    const std::function<void(std::size_t, std::size_t)>& progress);

// One row of the sweep.
struct SweepRow {
  int level = 0;
  double winRate = 0;      // percent
  double meanSeconds = 0;  // over every seed, won or not
};

// A 16-hex-digit digest over the data files the battles read.
std::string BattleDataDigest(const std::filesystem::path& assetsDir);

// Runs the sweep with the current content (Content::Current()) and writes it
// to `out`; progress lines go to `log` (may be null).
void RunSweep(const SweepOptions& options, const std::filesystem::path& assetsDir, std::FILE* out, std::FILE* log);

}  // namespace sim
