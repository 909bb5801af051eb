/*
 * Plays a range of campaign levels many times over and boils the outcomes down to win rates and
 * mean durations, written as a commented text table. RunSweep lays the battles out level by level,
 * RunBattles plays them in this process or in forked children, and Rows averages the results,
 * relying on that same layout. Each child sends its outcomes as text lines through its own pipe,
 * and the parent files them by battle index, so arrival order does not matter. CheckSweepOptions
 * has to pass before RunSweep, which dereferences the progression entries without checking them
 * again.
 */
#include "sim/Sweep.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <eng/platform.h>

#include "Utils/ConstantsDM.h"
#include "content/GameContent.h"
#include "content/Startup.h"

namespace sim {

namespace {

constexpr int kLevelsPerWorld = ConstantsDM::LEVELS_PER_WORLD;

// Any text other than the two named outcomes counts as a timeout. The code is a single non-blank
// character because ParseLine reads the worker's line as fields split at spaces.
char ResultCode(const std::string& result) {
  if (result == "victory") return 'v';
  if (result == "defeat") return 'd';
  return 't';
}

SweepResult Play(const BattleOptions& o) {
  const BattleReport r = RunBattle(o);
  return {ResultCode(r.result), r.seconds};
}

// A child: plays runs[i] for every i = worker (mod jobs) and writes one line
// "i code seconds" per battle to `fd`. Never returns.
[[noreturn]] void Worker(const std::vector<BattleOptions>& runs, std::size_t worker, std::size_t jobs, int fd) {
  int status = 0;
  try {
    // Striding hands neighbouring battles to different workers: with 7 runs and 3 jobs, worker 1
    // plays runs 1 and 4. The split is fixed up front, so the workers need no coordination.
    for (std::size_t i = worker; i < runs.size(); i += jobs) {
      const SweepResult r = Play(runs[i]);
      char line[96];
      // 17 significant digits bring a double back exactly, so the means come out the same whether
      // a battle ran in a child or in the parent.
      const int n = std::snprintf(line, sizeof line, "%zu %c %.17g\n", i, r.result, r.seconds);
      // A write to a pipe may take only part of the line or be interrupted by a signal, so the
      // loop carries on from the first unsent byte.
      for (int off = 0; off < n;) {
        const ssize_t w = ::write(fd, line + off, std::size_t(n - off));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) std::_Exit(3);
        off += int(w);
      }
    }
  } catch (...) {
    // An exception must not leave the child, since it would unwind into the parent's code copied
    // by fork. The non-zero status tells the parent instead.
    status = 4;
  }
  ::close(fd);
  // _Exit skips the exit handlers, static destructors and stdio flushing inherited from the
  // parent, which belong to the parent alone.
  std::_Exit(status);
}

// Stores one worker line under its battle index. An index outside the results or one already
// filled is refused, so each battle is counted once; the range test comes first because it guards
// the got[i] lookup.
void ParseLine(const std::string& line, std::vector<SweepResult>& out, std::vector<bool>& got) {
  std::istringstream in(line);
  std::size_t i = 0;
  char code = 0;
  std::string seconds;
  if (!(in >> i >> code >> seconds) || i >= out.size() || got[i])
    throw std::runtime_error("a sweep worker sent a malformed line: " + line);
  out[i] = {code, std::strtod(seconds.c_str(), nullptr)};
  got[i] = true;
}

std::string Fixed(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

std::string Ids(const std::array<int, 4>& ids) {
  std::string s;
  for (int id : ids) s += (s.empty() ? "" : ",") + std::to_string(id);
  return s;
}

// Rows of levels [from, to] from results laid out level by level, `seeds` each.
std::vector<SweepRow> Rows(int from, int to, int seeds, const std::vector<SweepResult>& results) {
  std::vector<SweepRow> rows;
  for (int level = from; level <= to; ++level) {
    int wins = 0;
    double seconds = 0;
    for (int s = 0; s < seeds; ++s) {
      // Undoes the level-by-level layout: with from 10 and 5 seeds, level 12 with s = 3 is at (12
      // - 10) * 5 + 3 = 13.
      const SweepResult& r = results[std::size_t((level - from) * seeds + s)];
      wins += r.result == 'v' ? 1 : 0;
      seconds += r.seconds;
    }
    // Timeouts lower the win rate just as defeats do, and their seconds stay in the mean. 4 wins
    // out of 5 seeds give 80.
    rows.push_back({level, 100.0 * wins / seeds, seconds / seeds});
  }
  return rows;
}

// "# world 3: normal mean 81.2 % (min 60.0, max 95.0), boss 40.0 %, mean 88.1 s" per world of the rows.
void WorldSummary(const std::vector<SweepRow>& rows, const std::string& prefix, std::FILE* out) {
  // The first and last worlds are taken from the first and last rows, so the rows must be in
  // ascending level order.
  if (rows.empty()) return;
  const int firstWorld = rows.front().level / kLevelsPerWorld;
  const int lastWorld = rows.back().level / kLevelsPerWorld;
  for (int w = firstWorld; w <= lastWorld; ++w) {
    // lo and hi start outside the 0 to 100 range of a win rate, so the first normal level replaces
    // both.
    double sum = 0, lo = 101, hi = -1, seconds = 0;
    int normal = 0, all = 0;
    std::string boss = "not played";
    for (const SweepRow& r : rows) {
      if (r.level / kLevelsPerWorld != w) continue;
      ++all;
      seconds += r.meanSeconds;
      // The last level of a world is its boss. It is reported on its own and kept out of the
      // normal mean, minimum and maximum, but its seconds still count in the world's mean time.
      if (r.level % kLevelsPerWorld == kLevelsPerWorld - 1) {
        boss = Fixed(r.winRate) + " %";
        continue;
      }
      ++normal;
      sum += r.winRate;
      lo = std::min(lo, r.winRate);
      hi = std::max(hi, r.winRate);
    }
    std::string normals = normal ? Fixed(sum / normal) + " % (min " + Fixed(lo) + ", max " + Fixed(hi) + ")" : "none";
    std::fprintf(out, "# %sworld %d: normal mean %s, boss %s, mean %s s\n", prefix.c_str(), w, normals.c_str(),
                 boss.c_str(), Fixed(all ? seconds / all : 0).c_str());
  }
}

}  // namespace

std::string CheckSweepOptions(const SweepOptions& o, const Content::GameContent& content) {
  const int levels = int(content.levels.levels.size());
  if (o.seeds < 1) return "--seeds must be 1 or more";
  if (o.firstSeed < 0 || std::int64_t(o.firstSeed) + o.seeds - 1 > 4294967295LL)
    return "--first-seed: the seeds must stay within 0 and 4294967295";
  if (o.lap < 0) return "--lap must be 0 or more";
  if (o.jobs < 0) return "--jobs must be 0 (one per processor) or more";
  if (o.compareSeeds < 0) return "--compare-seeds must be 0 or more";
  const int to = o.to < 0 ? levels - 1 : o.to;
  if (o.from < 0 || o.from >= levels) return "--from must be between 0 and " + std::to_string(levels - 1);
  if (to >= levels) return "--to must be between 0 and " + std::to_string(levels - 1);
  if (to < o.from) return "--to must not be below --from";
  // The next lap needs progression entries only when it will be played for comparison, hence the
  // early break when compareSeeds is 0.
  for (int lap : {o.lap, o.lap + 1}) {
    if (lap > o.lap && o.compareSeeds == 0) break;
    for (int level = o.from; level <= to; ++level)
      if (!content.progression.Find(level / kLevelsPerWorld, lap))
        return "progression.json has no entry for world " + std::to_string(level / kLevelsPerWorld) + " lap " +
               std::to_string(std::min(lap, 1));
  }
  return "";
}

std::vector<SweepResult> RunBattles(const std::vector<BattleOptions>& runs, int jobs,
                                    const std::function<void(std::size_t, std::size_t)>& progress) {
  std::vector<SweepResult> out(runs.size());
  if (runs.empty()) return out;
  // At least one worker and never more than there are battles: 3 runs with 8 jobs start 3
  // children, so none is left without work.
  const std::size_t n = std::min(runs.size(), std::size_t(std::max(1, jobs)));
  if (n == 1) {
    for (std::size_t i = 0; i < runs.size(); ++i) {
      out[i] = Play(runs[i]);
      if (progress) progress(i + 1, runs.size());
    }
    return out;
  }
  std::fflush(nullptr);  // nothing buffered is written twice by the children
  std::vector<pid_t> children;
  std::vector<pollfd> pipes;
  for (std::size_t w = 0; w < n; ++w) {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
      ::close(fds[0]);
      // The child drops the read ends it inherited for the earlier workers, leaving the parent as
      // the only reader of every pipe.
      for (const pollfd& p : pipes) ::close(p.fd);
      Worker(runs, w, n, fds[1]);
    }
    ::close(fds[1]);
    children.push_back(pid);
    // The parent keeps just the read end. With its own copy of the write end closed, the child's
    // exit shows up as end of file; otherwise the loop below would wait forever.
    pipes.push_back({fds[0], POLLIN, 0});
  }
  // Text received from each worker that does not yet form a whole line. A read can end mid-line,
  // such as "12 v 8" followed by "8.1" and the newline.
  std::vector<std::string> pending(n);
  std::vector<bool> got(runs.size(), false);
  std::size_t done = 0, open = n;
  while (open > 0) {
    if (::poll(pipes.data(), nfds_t(pipes.size()), -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
    }
    for (std::size_t w = 0; w < n; ++w) {
      pollfd& p = pipes[w];
      // POLLHUP is handled by reading too, because data may still be in the pipe after the child
      // has gone; only a read of 0 marks the end.
      if (p.fd < 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      const ssize_t r = ::read(p.fd, buf, sizeof buf);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) {
        ::close(p.fd);
        // poll skips negative descriptors, so the entry can stay in place and the index w keeps
        // matching pipes and pending.
        p.fd = -1;
        --open;
        continue;
      }
      pending[w].append(buf, std::size_t(r));
      for (std::size_t nl; (nl = pending[w].find('\n')) != std::string::npos;) {
        ParseLine(pending[w].substr(0, nl), out, got);
        pending[w].erase(0, nl + 1);
        if (progress) progress(++done, runs.size());
      }
    }
  }
  bool failed = false;
  for (pid_t pid : children) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Catches a worker killed by a signal as well as the non-zero statuses set in Worker.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failed = true;
  }
  // The got check also covers lost results: an unfinished last line is never parsed, so its battle
  // stays unmarked.
  if (failed || std::find(got.begin(), got.end(), false) != got.end())
    throw std::runtime_error("a sweep worker stopped before its battles were played");
  return out;
}

std::string BattleDataDigest(const std::filesystem::path& assetsDir) {
  std::uint64_t h = 1469598103934665603ull;
  for (const char* name : {"units.json", "cards.json", "fortresses.json", "levels.json", "progression.json"}) {
    // Only a regular file is read (the content loaded from it already): nothing waits on a FIFO.
    const std::string text = eng::ReadRegularFile(assetsDir / name).bytes.value_or("");
    // The name and a zero byte are mixed in ahead of the contents, so the same bytes moved to
    // another file change the digest. A file that yields no bytes counts as empty.
    for (unsigned char c : std::string(name) + '\0' + text) {
      h ^= c;
      h *= 1099511628211ull;
    }
  }
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

void RunSweep(const SweepOptions& o, const std::filesystem::path& assetsDir, std::FILE* out, std::FILE* log) {
  const Content::GameContent& content = *Content::Current();
  const int to = o.to < 0 ? int(content.levels.levels.size()) - 1 : o.to;
  // hardware_concurrency may return 0 when the count is unknown, so at least one job is used.
  const int jobs = o.jobs > 0 ? o.jobs : int(std::max(1u, std::thread::hardware_concurrency()));

  // Builds the battles in the order Rows expects: all seeds of one level, then the next level.
  // Every level gets the same seeds, which keeps levels and laps comparable.
  auto plan = [&](int lap, int seeds) {
    std::vector<BattleOptions> runs;
    for (int level = o.from; level <= to; ++level) {
      for (int s = 0; s < seeds; ++s) {
        BattleOptions b;
        b.level = level;
        b.lap = lap;
        b.seed = std::uint32_t(o.firstSeed + s);
        b.progress = *content.progression.Find(level / kLevelsPerWorld, lap);
        b.unseen = true;  // a sweep only counts results
        runs.push_back(b);
      }
    }
    return runs;
  };
  auto report = [&](const char* what) {
    // log and what are captured by value because the returned callback outlives the call to
    // report.
    return [log, what](std::size_t done, std::size_t total) {
      if (!log || (done % 20 != 0 && done != total)) return;
      std::fprintf(log, "\r%s: %zu/%zu battles", what, done, total);
      if (done == total) std::fprintf(log, "\n");
      std::fflush(log);
    };
  };

  // Both laps are played before anything is written to out, so a failing worker leaves no
  // half-written table there.
  const std::vector<SweepResult> main = RunBattles(plan(o.lap, o.seeds), jobs, report("sweep"));
  const std::vector<SweepRow> rows = Rows(o.from, to, o.seeds, main);
  std::vector<SweepRow> next;
  if (o.compareSeeds > 0)
    next = Rows(o.from, to, o.compareSeeds, RunBattles(plan(o.lap + 1, o.compareSeeds), jobs, report("next lap")));

  // Repeats the options that shape the result, leaving out the job count because it does not
  // affect the numbers.
  std::fprintf(out, "# vellmora-sim --sweep --seeds %d --lap %d --from %d --to %d", o.seeds, o.lap, o.from, to);
  if (o.firstSeed != 1) std::fprintf(out, " --first-seed %d", o.firstSeed);
  if (o.compareSeeds > 0) std::fprintf(out, " --compare-seeds %d", o.compareSeeds);
  std::fprintf(out, "\n");
  std::fprintf(out, "# each level played with seeds %d to %d and the expected progression of its world\n",
               o.firstSeed, o.firstSeed + o.seeds - 1);
  std::fprintf(out, "# columns: level index, win rate in percent, mean battle seconds\n");
  std::fprintf(out, "# data digest %s (units, cards, fortresses, levels, progression)\n",
               BattleDataDigest(assetsDir).c_str());
  const int firstWorld = o.from / kLevelsPerWorld, lastWorld = to / kLevelsPerWorld;
  for (int w = firstWorld; w <= lastWorld; ++w) {
    const Content::ExpectedProgress& p = *content.progression.Find(w, o.lap);
    std::fprintf(out,
                 "# player in world %d: army %s, unit level %d, training %d, cards %s at level %d, fortress %d at "
                 "level %d\n",
                 w, Ids(p.army).c_str(), p.unitLevel, p.trainingLevel, Ids(p.cards).c_str(), p.cardLevel, p.fortress,
                 p.fortressLevel);
  }
  if (o.compareSeeds > 0) {
    for (int w = firstWorld; w <= lastWorld; ++w) {
      const Content::ExpectedProgress& p = *content.progression.Find(w, o.lap + 1);
      std::fprintf(out,
                   "# player in world %d of the next lap: army %s, unit level %d, training %d, cards %s at level %d, "
                   "fortress %d at level %d\n",
                   w, Ids(p.army).c_str(), p.unitLevel, p.trainingLevel, Ids(p.cards).c_str(), p.cardLevel,
                   p.fortress, p.fortressLevel);
    }
  }
  for (const SweepRow& r : rows)
    std::fprintf(out, "%d %s %s\n", r.level, Fixed(r.winRate).c_str(), Fixed(r.meanSeconds).c_str());
  WorldSummary(rows, "", out);
  // The next lap appears only as world summaries, without rows per level; next is empty when no
  // comparison was asked for.
  if (!next.empty()) {
    std::fprintf(out, "# the next lap (lap %d), %d seeds per level:\n", o.lap + 1, o.compareSeeds);
    WorldSummary(next, "next lap ", out);
  }
  std::fflush(out);
}

}  // namespace sim
