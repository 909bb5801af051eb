// Whole campaign battles run headless, as vellmora-sim runs them.
#include <benchmark/benchmark.h>

#include <memory>

#include "content/ContentLoader.h"
#include "content/Startup.h"
#include "sim/BattleRunner.h"

namespace {

void EnsureContent() {
  if (Content::Current()) return;
  auto loaded = Content::LoadContent(VELLMORA_BENCH_DATA_DIR);
  Content::SetCurrent(std::make_unique<Content::GameContent>(std::move(loaded.content)));
}

// One battle per iteration; the counter gives battle seconds per wall second.
void BM_CampaignBattle(benchmark::State& state) {
  EnsureContent();
  sim::BattleOptions options;
  options.level = int(state.range(0));
  options.army = std::vector<int>{62, 3, 7, 20};
  options.cards = std::vector<int>{0, 5, 10, 21};
  options.upgrades = 3;
  double simulated = 0;
  std::uint32_t seed = 1;
  for (auto _ : state) {
    options.seed = seed++;
    const sim::BattleReport r = sim::RunBattle(options);
    simulated += r.seconds;
    benchmark::DoNotOptimize(r.frames);
  }
  state.counters["battle_s_per_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CampaignBattle)->Arg(1)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
