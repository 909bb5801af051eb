#pragma once
// The survival fixture: the battle fixture's clean engine, authored content
// and new player's state, with the survival scene "SurvivalGameScene" built
// at a chosen wave, helpers to watch what the wave sends and a hand-made wave
// definition the tests can shape.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../Battle/battle_fixture.h"
#include "Game/DisplayUnit.h"
#include "Game/ManageSurvivalGame.h"
#include "Scriptables/SurvivalLevel.h"
#include "scenes/SurvivalScene.h"

class SurvivalFixture : public BattleFixture {
 protected:
  // Countdown (3 faces of 1 s) and the wait after the horn: the first unit comes 1 s later.
  static constexpr double kToFirstUnit = 3 + 5 + 1;

  void SetUp() override {
    BattleFixture::SetUp();
    scenes::RegisterSurvivalScene();
    state->isFirstTime = false;
    state->survivalMode = true;
    state->equipment.army = {0, -1, -1, -1};
  }

  // Builds "SurvivalGameScene" for a run at `checkpoint` whose current wave is
  // `wave` (0: the run starts at the checkpoint) and returns its controller.
  ManageSurvivalGame* BuildRun(int wave, int checkpoint = 0) {
    state->survivalCheckpoint = checkpoint;
    state->survivalCurrentWave = wave;
    eng::SceneManager::LoadScene(scenes::kSurvivalScene);
    run = ManageSurvivalGame::Instance.get();
    return run;
  }

  // A run whose waves are all `wave` (the tests' own definition), built before
  // its first frame so the first wave already plays it.
  ManageSurvivalGame* BuildRunOf(const SurvivalLevel& wave) {
    ManageSurvivalGame* r = BuildRun(0);
    if (!r) return r;
    for (auto& level : r->survivalLevels) level = &wave;
    r->currentSurvivalLevel = &wave;
    return r;
  }

  // A wave of the catalog's first units, kind k = unit k, sent `perStreak` at a time.
  SurvivalLevel Wave(std::vector<int> amounts, int perStreak, float streakInterval = 4) const {
    SurvivalLevel w = content().survivalLevels.at(0);
    w.waveUnits = {};
    for (size_t k = 0; k < amounts.size() && k < w.waveUnits.size(); ++k)
      w.waveUnits[k] = {&content().units.units.at(k), amounts[k]};
    w.waveUnitsLevels = {1, 1, 1, 1};
    w.spawnAmount = perStreak;
    w.spawnInterval = 0.5f;
    w.spawnStreakInterval = streakInterval;
    w.spellUseInterval = 1000;  // no enemy spell in the way
    w.enemyCards = {};
    return w;
  }

  // The kind (index in the wave) of every enemy unit sent so far, in order,
  // with the battle time it appeared at: watched frame by frame.
  struct Sent {
    int kind;
    double at;
  };
  void Watch(const SurvivalLevel& wave, double seconds) {
    const int frames = int(seconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i) {
      eng::Engine::Step(kFrame);
      for (DisplayUnit* u : eng::FindObjectsOfType<DisplayUnit>(true)) {
        if (u->playerUnit || std::any_of(seen_.begin(), seen_.end(), [u](const auto& r) { return r.get() == u; }))
          continue;
        seen_.emplace_back(u);
        int kind = -1;
        for (size_t k = 0; k < wave.waveUnits.size(); ++k)
          if (wave.waveUnits[k].enemyToSpawn && wave.waveUnits[k].enemyToSpawn->id == u->unit.id) kind = int(k);
        sent.push_back({kind, eng::Time::timeAsDouble()});
      }
    }
  }

  // Kills every enemy unit on the field now.
  void KillEnemies() const {
    for (DisplayUnit* u : eng::FindObjectsOfType<DisplayUnit>(false))
      if (!u->playerUnit && !u->isDead) u->DieByExternalCauses();
  }

  ManageSurvivalGame* run = nullptr;
  std::vector<Sent> sent;

 private:
  std::vector<eng::Ref<DisplayUnit>> seen_;  // a destroyed unit reads as null, never as a new one
};
