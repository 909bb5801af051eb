// Whole campaign battles run headless, as vellmora-sim runs them.
#include <benchmark/benchmark.h>

#include <memory>

#include <eng/core.h>

#include "Game/DisplayUnit.h"
#include "Game/ManageGame.h"
#include "Game/ManageGameAI.h"
#include "Game/ManageGameUI.h"
#include "Game/ManageGameUnits.h"
#include "Managers/EstadoJuego.h"
#include "content/ContentLoader.h"
#include "content/Startup.h"
#include "scenes/BattleScene.h"
#include "sim/BattleRunner.h"

namespace {

// Google Benchmark may enter a benchmark function several times while it settles the iteration
// count, so the content is loaded on the first call and later calls return at once.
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
    // Each iteration fights with a new seed, starting at 1, so the figure averages over different
    // battles, and a rerun with the same iteration count uses the same seeds.
    options.seed = seed++;
    const sim::BattleReport r = sim::RunBattle(options);
    simulated += r.seconds;
    benchmark::DoNotOptimize(r.frames);
  }
  // kIsRate divides the sum by the measured time: 600 simulated seconds in 2 measured ones give
  // 300.
  state.counters["battle_s_per_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CampaignBattle)->Arg(1)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond);

// One frame of a crowded field: 75 units a side in the lanes, fighting.
void BM_Frame150Units(benchmark::State& state) {
  EnsureContent();
  eng::Engine::Reset();
  scenes::RegisterBattleScene();
  EstadoJuego::persistentDataPath = "/tmp/vellmora-bench";
  // Both settings are static, so they are in place before the component is created.
  EstadoJuego::onSave = nullptr;
  auto* game = eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
  Content::AttachTo(*game);
  game->isFirstTime = false;
  game->levelsProgress.indexCurrentGameLevel = 60;
  game->levelsProgress.indexLastLevel = 60;
  game->equipment.army = {62, 3, 7, 20};
  game->speedIndex = 0;  // frames of normal speed
  eng::SceneManager::LoadScene(scenes::kBattleScene);
  ManageGame* battle = ManageGame::Instance.get();
  if (!battle) {
    state.SkipWithError("the battle scene did not set up");
    return;
  }
  battle->manageGameAI->SetEnabled(false);  // the bench places every unit itself
  eng::Engine::Step(1.0 / 60);
  // Of the 75 placements a side, indices 0 to 2 get 19 each and index 3 gets 18.
  for (int i = 0; i < 75; ++i) {
    battle->manageGameUnits->InstantiateUnit_Player(i % 4);
    battle->manageGameUnits->InstantiateUnit_Enemy(i % 4);
  }
  for (int i = 0; i < 30; ++i) eng::Engine::Step(1.0 / 60);  // let them meet
  state.counters["units_at_start"] = double(eng::FindObjectsOfType<DisplayUnit>().size());
  // Every second of battle the fallen are replaced, so the field stays crowded.
  int frame = 0;
  for (auto _ : state) {
    eng::Engine::Step(1.0 / 60);
    // The increment comes first, so the first refill falls after 60 steps of 1/60 s, not on the
    // first iteration.
    if (++frame % 60 == 0) {
      state.PauseTiming();
      const size_t alive = eng::FindObjectsOfType<DisplayUnit>().size();
      // Each pass adds one unit a side, whichever side lost them. With 147 alive, n takes 147 and
      // 149, so four are added and the field holds 151.
      for (size_t n = alive; n < 150; n += 2) {
        battle->manageGameUnits->InstantiateUnit_Player(int(n) % 4);
        battle->manageGameUnits->InstantiateUnit_Enemy(int(n) % 4);
      }
      state.ResumeTiming();
    }
  }
  state.counters["units_at_end"] = double(eng::FindObjectsOfType<DisplayUnit>().size());
  // A 1 warns that some timed frames may belong to a battle already over.
  state.counters["battle_over"] = ManageGameUI::gameFinished ? 1 : 0;
  eng::Engine::Reset();
}
BENCHMARK(BM_Frame150Units)->Unit(benchmark::kMicrosecond);

}  // namespace
