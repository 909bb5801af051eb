// vellmora-sim: the headless simulator. It checks the data assets, or runs
// campaign battles at a fixed frame time with the player's side played by a
// simple policy and prints one JSON line per battle.
//
//   vellmora-sim --check-data [--assets DIR]      (the catalogs, art/ and audio/)
//   vellmora-sim --level N [--lap L] [--seed S] [--army IDS] [--cards IDS]
//                [--upgrades K] [--progression] [--repeat K] [--draw] [--assets DIR]
//   vellmora-sim --sweep [--seeds K] [--first-seed S] [--lap L] [--from N]
//                [--to M] [--jobs J] [--compare-seeds K] [--assets DIR]
//   vellmora-sim --survival N [--seed S] [--progression] [--waves K] [--assets DIR]
//
// Exit status: 0 when the data are clean / the battles ran, 1 when problems
// were found (or the assets folder is missing), 2 for a wrong command line.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <eng/render.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "content/ArtCheck.h"
#include "content/ContentFiles.h"
#include "content/ContentLoader.h"
#include "content/Startup.h"
#include "sim/BattleRunner.h"
#include "sim/Sweep.h"

namespace {

constexpr const char* kUsage =
    "usage: vellmora-sim --check-data [--assets DIR]\n"
    "       vellmora-sim --level N [--lap L] [--seed S] [--army IDS] [--cards IDS] [--upgrades K] [--progression]\n"
    "                    [--repeat K] [--draw]\n"
    "       vellmora-sim --sweep [--seeds K] [--first-seed S] [--lap L] [--from N] [--to M] [--jobs J]\n"
    "                    [--compare-seeds K]\n"
    "       vellmora-sim --survival N [--seed S] [--progression] [--waves K]\n"
    "  --check-data    load every data file, the drawings (art/) and the sounds (audio/) and check them with\n"
    "                  the game's own readers; prints each problem (it takes no option but --assets)\n"
    "  --level N       run the campaign level of index N (0 to 467) headless and print one JSON line\n"
    "  --lap L         completed campaign laps (default 0)\n"
    "  --seed S        random seed (default 1); the same arguments give the same digest\n"
    "  --army IDS      the player's unit ids, comma-separated (at most 4)\n"
    "  --cards IDS     the player's spell card ids, comma-separated (at most 4)\n"
    "  --upgrades K    level 0..6 of every attribute of the army, cards and fortress\n"
    "  --progression   play with the expected progression of the level's world (progression.json)\n"
    "  --repeat K      run seeds S..S+K-1 and print a summary line after them\n"
    "  --sweep         play every level (or --from N --to M) with its world's expected progression, seeds\n"
    "                  1..K (--seeds, default 5, at most 1000), and print one row per level: index, win\n"
    "                  rate in percent, mean battle seconds, then a summary per world; progress goes to stderr\n"
    "  --first-seed S  the sweep's seeds start at S instead of 1\n"
    "  --jobs J        battles side by side in J child processes (default: one per processor)\n"
    "  --compare-seeds K  also play the next lap with K seeds per level (at most 1000) and summarise it\n"
    "                  per world\n"
    "  --survival N    play survival from wave index N (0-based; 100 and on play the waves again, doubled)\n"
    "                  headless and print one JSON line: waves won, result, battle seconds, kills, digest\n"
    "  --waves K       with --survival: go on through K won waves (default 1); a lost wave ends the run;\n"
    "                  --progression plays it with the expected progression of world 1 + N / 6\n"
    "  --draw          also draw every frame offscreen (the result must not change); each line then says\n"
    "                  how many frames it drew (\"drawn\")\n"
    "  --assets DIR    read the data from DIR instead of the installed or source data folder\n"
    "  --help          show this help\n";

// Caps both --seeds and --compare-seeds; the other sweep numbers may go up to 1000000. The usage
// text spells out the 1000 by hand, so change both together.
constexpr long long kMaxSweepSeeds = 1000;

// Returns the exit status as well as printing, so a caller can end with "return UsageError(...)".
// Everything goes to stderr, which keeps stdout to the result lines a script may be reading.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "vellmora-sim: %s\n%s", message.c_str(), kUsage);
  return 2;
}

// Collects the problems of the load and of the three later checks in one list before printing, so
// a single run shows them all. The checks run even when loading already reported problems, on
// whatever content was loaded. A missing folder is the one case that stops early.
int CheckData(const std::optional<std::filesystem::path>& assets) {
  const Content::AssetsDir dir = Content::FindAssetsDir(assets);
  if (!dir.ok()) {
    std::fprintf(stderr, "vellmora-sim: %s\n", dir.error.c_str());
    return 1;
  }
  Content::LoadResult loaded = Content::LoadContent(dir.path);
  // Only the problem list is moved out; loaded.content stays usable for the checks and the counts
  // below.
  Content::Problems problems = std::move(loaded.problems);
  // The art and sounds are read by the game's own readers: whatever the game
  // would draw as a placeholder or play as silence is a problem here.
  for (const Content::Problems& more :
       {Content::CheckContent(loaded.content), Content::CheckSpriteArt(loaded.content, dir.path),
        Content::CheckSoundDescriptions(dir.path)})
    problems.insert(problems.end(), more.begin(), more.end());
  for (const Content::Problem& p : problems) std::printf("%s\n", p.ToString().c_str());
  if (!problems.empty()) {
    std::printf("%zu problem%s in %s\n", problems.size(), problems.size() == 1 ? "" : "s", dir.path.string().c_str());
    return 1;
  }
  const Content::GameContent& c = loaded.content;
  std::printf("data OK: %zu files in %s (%zu units, %zu cards, %zu fortresses)\n", Content::ContentFiles().size(),
              dir.path.string().c_str(), c.units.units.size(), c.cards.cards.size(), c.fortresses.fortresses.size());
  return 0;
}

// Accepts text only when the whole of it is a number in [min, max]. For "12x" stoll reads 12 and
// sets used to 2, which differs from the size 3, so it is refused. Text without digits and numbers
// too big for long long make stoll throw, which also ends as false. `out` is written on success
// only.
bool ParseInt(const std::string& text, long long min, long long max, long long& out) {
  try {
    std::size_t used = 0;
    const long long v = std::stoll(text, &used);
    if (used != text.size() || v < min || v > max) return false;
    out = v;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// With a renderer (--draw), each battle's line also says how many frames it drew.
int RunBattles(const std::optional<std::filesystem::path>& assets, sim::BattleOptions options, int repeat,
               bool progression, const eng::Renderer* renderer) {
  // Loading comes first because the option check and the progression lookup below both dereference
  // Content::Current(). A failed load is exit 1, while options that do not fit the loaded data are
  // a usage error, exit 2.
  std::string report;
  if (!Content::LoadForGame(assets, report)) {
    std::fprintf(stderr, "vellmora-sim: the game data cannot be used, %s", report.c_str());
    return 1;
  }
  if (const std::string bad = sim::CheckOptions(options, *Content::Current()); !bad.empty()) return UsageError(bad);
  if (progression) {
    // A world is 26 levels in a row, counted from 0: levels 0 to 25 give world 0, level 26 gives
    // world 1, and 467, the last index in the usage text, gives 17.
    const int world = options.level / 26;
    const Content::ExpectedProgress* p = Content::Current()->progression.Find(world, options.lap);
    if (!p) return UsageError("progression.json has no entry for world " + std::to_string(world));
    // Copied into the shared options before the loop, so each repeat plays with the same
    // progression.
    options.progress = *p;
  }
  int victories = 0;
  double simulated = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int k = 0; k < repeat; ++k) {
    // A fresh copy for each run keeps options.seed as the base to count from: --seed 7 --repeat 3
    // plays seeds 7, 8 and 9.
    sim::BattleOptions run = options;
    run.seed = options.seed + std::uint32_t(k);
    // The renderer is shared by the whole series and its frame count is read as a running total,
    // so the battle's own share is the difference between the counts before and after it.
    const long long drawnBefore = renderer ? renderer->framesDrawn() : 0;
    sim::BattleReport r = sim::RunBattle(run);
    if (renderer) r.drawn = renderer->framesDrawn() - drawnBefore;
    std::printf("%s\n", r.ToJson().c_str());
    // Sends each line out as soon as its battle ends; into a pipe or a file, stdout would
    // otherwise hold lines back until its buffer fills.
    std::fflush(stdout);
    if (r.result == "victory") ++victories;
    simulated += r.seconds;
  }
  // The summary comes only after a series. Its win rate is a fraction, not a percentage: 3
  // victories in 4 runs print 0.7500. The speed is simulated seconds divided by the real seconds
  // of the whole loop, or 0.0 if the clock shows no time passed.
  if (repeat > 1) {
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("{\"runs\":%d,\"victories\":%d,\"win_rate\":%.4f,\"sim_seconds_per_wall_second\":%.1f}\n", repeat,
                victories, double(victories) / repeat, wall > 0 ? simulated / wall : 0.0);
  }
  return 0;
}

// Follows the same order as RunBattles: load, check the options against the data, look up the
// progression, play. The exit status is 0 once the run has been played, won or lost; the outcome
// is only in the printed line.
int RunSurvival(const std::optional<std::filesystem::path>& assets, sim::SurvivalOptions options, bool progression) {
  std::string report;
  if (!Content::LoadForGame(assets, report)) {
    std::fprintf(stderr, "vellmora-sim: the game data cannot be used, %s", report.c_str());
    return 1;
  }
  if (const std::string bad = sim::CheckSurvivalOptions(options, *Content::Current()); !bad.empty())
    return UsageError(bad);
  if (progression) {
    const int world = sim::SurvivalProgressionWorld(options.wave);
    // The lap is fixed at 0 here, in step with main, which refuses --lap together with --survival.
    const Content::ExpectedProgress* p = Content::Current()->progression.Find(world, 0);
    if (!p) return UsageError("progression.json has no entry for world " + std::to_string(world));
    options.progress = *p;
  }
  std::printf("%s\n", sim::RunSurvival(options).ToJson().c_str());
  return 0;
}

// Returns 0 once the sweep has run, whatever win rates it measured; only unusable data or options
// give another status here.
int Sweep(const std::optional<std::filesystem::path>& assets, const sim::SweepOptions& options) {
  std::string report;
  if (!Content::LoadForGame(assets, report)) {
    std::fprintf(stderr, "vellmora-sim: the game data cannot be used, %s", report.c_str());
    return 1;
  }
  if (const std::string bad = sim::CheckSweepOptions(options, *Content::Current()); !bad.empty())
    return UsageError(bad);
  // LoadForGame gives back only success and a report text, so the folder is looked up again from
  // the same argument. The two streams are passed separately so that progress on stderr does not
  // mix with the rows on stdout.
  sim::RunSweep(options, Content::FindAssetsDir(assets).path, stdout, stderr);
  return 0;
}

}  // namespace

// Works in three stages: read every option into the structs and flags, refuse the combinations
// that do not fit, then start the one chosen mode. Combinations wait until all options are read,
// so "--lap 2 --level 5" means the same as "--level 5 --lap 2". A new option needs its flag set in
// the loop and a place in the checks after it.
int main(int argc, char** argv) {
  bool checkData = false;
  std::optional<std::filesystem::path> assets;
  sim::BattleOptions battle;
  bool battleMode = false;
  bool sweepMode = false;
  bool progression = false;
  bool battleOnly = false;  // an option of single battles was given
  bool sweepOnly = false;   // an option of the sweep was given
  // Kept apart from battleOnly and sweepOnly because --lap suits both single battles and sweeps,
  // but neither --survival nor --check-data.
  bool lapGiven = false;
  sim::SweepOptions sweep;
  bool draw = false;
  // A long long because ParseInt writes that type; the limit of 1000000 in the loop lets it be
  // narrowed to int for RunBattles.
  long long repeat = 1;
  sim::SurvivalOptions survival;
  bool survivalMode = false;
  bool wavesGiven = false;
  // Takes the next argument and moves i onto it, so the loop does not read it again as an option.
  // It takes whatever follows, even another option: in "--seed --draw" the text is "--draw", which
  // ParseInt then refuses. At the end of the line it returns nullopt and leaves i alone.
  auto value = [&](int& i, const char* name) -> std::optional<std::string> {
    if (i + 1 >= argc) return std::nullopt;
    (void)name;
    return std::string(argv[++i]);
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    long long n = 0;
    if (arg == "--seeds" || arg == "--from" || arg == "--to" || arg == "--jobs" || arg == "--compare-seeds" ||
        arg == "--first-seed") {
      const auto text = value(i, argv[i]);
      if (!text) return UsageError(std::string(arg) + " needs a number");
      // A sweep needs at least one seed per level, while 0 is accepted for the others, for example
      // as the first level index or the first seed.
      const long long lo = arg == "--seeds" ? 1 : 0;
      // Every battle of a sweep is planned before it starts: 1000 seeds of every
      // level is about half a million battles, and far more would not fit in memory.
      const long long hi = arg == "--seeds" || arg == "--compare-seeds" ? kMaxSweepSeeds : 1000000;
      if (!ParseInt(*text, lo, hi, n))
        return UsageError(std::string(arg) + ": not a valid number from " + std::to_string(lo) + " to " +
                          std::to_string(hi) + ": " + *text);
      // Records that the option was given, not its value, so even a default such as "--seeds 5" is
      // refused without --sweep.
      sweepOnly = true;
      if (arg == "--seeds")
        sweep.seeds = int(n);
      else if (arg == "--first-seed")
        sweep.firstSeed = int(n);
      else if (arg == "--from")
        sweep.from = int(n);
      else if (arg == "--to")
        sweep.to = int(n);
      else if (arg == "--jobs")
        sweep.jobs = int(n);
      else
        sweep.compareSeeds = int(n);
    } else if (arg == "--survival" || arg == "--waves") {
      const auto text = value(i, argv[i]);
      if (!text) return UsageError(std::string(arg) + " needs a number");
      // A run needs at least one wave to play, but wave index 0 is valid because waves are counted
      // from 0.
      const long long lo = arg == "--waves" ? 1 : 0;
      if (!ParseInt(*text, lo, 1000000, n)) return UsageError(std::string(arg) + ": not a valid number: " + *text);
      if (arg == "--survival") {
        survival.wave = int(n);
        survivalMode = true;
      } else {
        survival.waves = int(n);
        wavesGiven = true;
      }
    } else if (arg == "--sweep") {
      sweepMode = true;
    } else if (arg == "--progression") {
      progression = true;
      // Counts as a single-battle option so that --sweep, which already plays with the expected
      // progression, refuses it. Survival still accepts it, since its branch below does not look
      // at battleOnly.
      battleOnly = true;
    } else if (arg == "--level" || arg == "--lap" || arg == "--seed" || arg == "--upgrades" || arg == "--repeat") {
      const auto text = value(i, argv[i]);
      if (!text) return UsageError(std::string(arg) + " needs a number");
      const long long lo = arg == "--repeat" ? 1 : 0;
      // 4294967295 is the largest 32-bit unsigned value, so the cast to uint32_t below loses
      // nothing. The limit of 1000000 for the others only keeps them within int; checks against
      // the game data wait until the data is loaded.
      const long long hi = arg == "--seed" ? 4294967295LL : 1000000;
      if (!ParseInt(*text, lo, hi, n)) return UsageError(std::string(arg) + ": not a valid number: " + *text);
      if (arg == "--level") {
        battle.level = int(n);
        battleMode = true;
      } else if (arg == "--lap") {
        lapGiven = true;
        // Stored for both modes, because --sweep or --level may come later on the command line.
        battle.lap = int(n);
        sweep.lap = int(n);
      } else if (arg == "--seed") {
        battle.seed = std::uint32_t(n);
        battleOnly = true;
      } else if (arg == "--upgrades") {
        battle.upgrades = int(n);
        battleOnly = true;
      } else {
        repeat = n;
        battleOnly = true;
      }
    } else if (arg == "--army" || arg == "--cards") {
      const auto text = value(i, argv[i]);
      if (!text) return UsageError(std::string(arg) + " needs a list of ids");
      auto ids = sim::ParseIdList(*text);
      if (!ids) return UsageError(std::string(arg) + ": not a comma-separated list of ids: " + *text);
      (arg == "--army" ? battle.army : battle.cards) = std::move(*ids);
      battleOnly = true;
    } else if (arg == "--draw") {
      draw = true;
    } else if (arg == "--check-data") {
      checkData = true;
    } else if (arg == "--assets") {
      if (i + 1 >= argc) return UsageError("--assets needs a folder");
      assets = argv[++i];
    } else if (arg.rfind("--assets=", 0) == 0) {
      // Skips the 9 characters of "--assets=", so this form and "--assets DIR" end in the same
      // variable.
      assets = std::string(arg.substr(9));
    } else if (arg == "--help" || arg == "-h") {
      // Ends the program as soon as it is reached, so later arguments are not examined, but a bad
      // option before it is still reported as an error.
      std::printf("%s", kUsage);
      return 0;
    } else {
      return UsageError("unknown option: " + std::string(arg));
    }
  }
  // Survival is settled first, with its own list. It accepts --seed and --progression, which both
  // set battleOnly, so that flag cannot be used here and the refused options are tested one by
  // one.
  if (survivalMode) {
    if (checkData || battleMode || sweepMode || sweepOnly || lapGiven || draw || repeat != 1 || battle.army ||
        battle.cards || battle.upgrades != 0)
      return UsageError("--survival takes only --seed, --progression, --waves and --assets");
    // --seed is always read into battle.seed because it may come before --survival; here it is
    // handed over.
    survival.seed = battle.seed;
    try {
      return RunSurvival(assets, survival, progression);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "vellmora-sim: %s\n", e.what());
      return 1;
    }
  }
  // The survival branch has returned in every case, so --waves at this point was given without
  // --survival.
  if (wavesGiven) return UsageError("--waves goes with --survival");
  if (checkData && battleMode) return UsageError("--check-data and --level do not go together");
  if (sweepMode && (checkData || battleMode)) return UsageError("--sweep goes with neither --check-data nor --level");
  if (sweepMode && battleOnly)
    return UsageError(
        "--sweep plays with the expected progression: no --seed, --army, --cards, --upgrades, --progression or "
        "--repeat");
  if (!sweepMode && sweepOnly)
    return UsageError("--seeds, --first-seed, --from, --to, --jobs and --compare-seeds go with --sweep");
  if (progression && (battle.army || battle.cards || battle.upgrades != 0))
    return UsageError("--progression replaces --army, --cards and --upgrades");
  if (!checkData && !battleMode && !sweepMode) return UsageError("nothing to do");
  if (draw && !battleMode) return UsageError("--draw goes with --level");
  // The lines above have already refused the sweep options and --draw without their modes, so only
  // the single-battle options and --lap are left to test here.
  if (checkData && (battleOnly || lapGiven)) return UsageError("--check-data takes no option but --assets");
  try {
    if (battleMode) {
      // Drawing every frame offscreen must not change the battle: its digest
      // stays the same. The renderer is a system of the engine, so it outlives
      // the engine reset before each battle.
      std::unique_ptr<eng::Renderer> renderer;
      if (draw) {
        // The last argument 0 keeps a driver already set in the environment. This has to happen
        // before SDL starts its video part, which is when the variable is read.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        const Content::AssetsDir dir = Content::FindAssetsDir(assets);
        // A folder that cannot be found is not reported here; RunBattles loads the data from the
        // same argument and ends with the reason.
        if (dir.ok()) eng::ArtLibrary::Default().SetDataDirectory(dir.path);
        auto backend = std::make_unique<eng::OffscreenRenderBackend>(480, 270);
        if (!backend->ok()) {
          std::fprintf(stderr, "vellmora-sim: cannot draw offscreen: %s\n", backend->error().c_str());
          return 1;
        }
        renderer = std::make_unique<eng::Renderer>(std::move(backend));
        eng::Engine::AddSystem(renderer.get());  // the renderer takes itself out when it goes
      }
      battle.unseen = !draw;  // undrawn, what only shows skips its work
      // Without --draw the pointer is null, which RunBattles takes to mean that no frames are to
      // be counted.
      return RunBattles(assets, battle, int(repeat), progression, renderer.get());
    }
    // By now exactly one mode is chosen, so when it is neither a battle nor a sweep it must be
    // --check-data.
    if (sweepMode) return Sweep(assets, sweep);
    return CheckData(assets);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vellmora-sim: %s\n", e.what());
    return 1;
  }
}
