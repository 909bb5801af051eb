#pragma once
#include <eng/core.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Domain/CoinMath.h"
#include "Managers/EstadoJuego.h"
#include "Scriptables/Cards.h"
#include "Scriptables/Units.h"
#include "Utils/EventListenersChallenges.h"
#include "Utils/ManagePrizes.h"
#include "Utils/Utils.h"
#include "support/temp_dir.h"

// A game state on its own object with both clocks under the test's control:
// the device's UTC clock (`device`) and the engine's real-time counter
// (`realtime`, seconds). No test reads the wall clock.
class ProgressionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Engine::Reset();
    previousSink_ = eng::Debug::SetSink([this](eng::LogLevel level, std::string_view msg) {
      if (level == eng::LogLevel::Error) errors.emplace_back(msg);
    });
    folder_.emplace("vellmora-progression");
    dataDir = folder_->path();
    EstadoJuego::persistentDataPath = dataDir.string();
    EstadoJuego::onSave = nullptr;
    EstadoJuego::onLoad = nullptr;
    EstadoJuego::languageOverride = "en";
    Challenges::drawSeed = [this] { return ++seedCounter; };
    ManagePrizes::SeedRandom(1234);
    Utils::SeedRandom(5678);
    Relic::SeedGenerator(91011);

    device = DateTime::Utc(2024, 5, 1, 10);
    realtime = 0;
    EstadoJuego::deviceUtcNow = [this] { return device; };
    eng::Time::SetRealtimeSource([this] { return realtime; });

    state = eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
  }

  void TearDown() override {
    eng::Engine::Reset();
    EstadoJuego::persistentDataPath.clear();
    EstadoJuego::languageOverride.clear();
    eng::Time::SetRealtimeSource(nullptr);
    eng::Debug::SetSink(previousSink_);
    folder_.reset();
  }

  // The first clock reading of a run, as the main menu asks for it.
  void ReadClock() {
    bool answered = false;
    state->StartCoroutine(state->GetServerTime([&](bool ok) { answered = ok; }));
    ASSERT_TRUE(answered);
    eng::Engine::RunFrames(1);
  }
  // A new run: the clock unset again, the device showing `now`, then the first reading.
  void NewRunAt(DateTime now) {
    state->serverTime.reset();
    device = now;
    ReadClock();
  }
  // Lets `seconds` of real time pass (the device clock is not read again in a run).
  void Wait(double seconds) { realtime += seconds; }

  // Small catalogs: units 0..14 (minWorldToReward id / 5, 10 cards to unlock)
  // and cards 0..5 (minWorldToReward id / 3), listed out of id order.
  void UseSmallCatalogs(int numUnits = 15, int numCards = 6) {
    units.units.clear();
    for (int id = numUnits - 1; id >= 0; --id) {
      Unit u;
      u.id = id;
      u.name = "Unit" + std::to_string(id);
      u.minWorldToReward = id / 5;
      u.necessaryCards = 10;
      u.prizePrefab = "UnitCard" + std::to_string(id);
      units.units.push_back(u);
    }
    cards.cards.clear();
    for (int id = numCards - 1; id >= 0; --id) {
      Card c;
      c.id = id;
      c.cardName = "Card" + std::to_string(id);
      c.minWorldToReward = id / 3;
      c.cardPrize = "SpellCard" + std::to_string(id);
      cards.cards.push_back(c);
    }
    state->units = &units;
    state->cards = &cards;
  }
  // Every unit of the catalog with its cards collected: no unit can be won.
  void CollectEveryUnit() {
    for (const Unit& u : units.units) state->unitAttributes[std::size_t(u.id)].collectedCards = u.necessaryCards;
  }
  // The world reached (indexLastLevel / 26) and completed laps.
  void SetProgress(int world, int laps = 0) {
    state->levelsProgress.indexLastLevel = world * ConstantsDM::LEVELS_PER_WORLD;
    state->levelsProgress.laps = laps;
  }

  int Progress(ChallengeTypes type) { return state->challenges.GetChallengeByType(type)->CurrentAmount; }
  // The progress of every challenge that has some.
  std::map<ChallengeTypes, int> AllProgress() const {
    std::map<ChallengeTypes, int> out;
    for (const Challenge& c : state->challenges.challenges)
      if (c.CurrentAmount != 0) out[c.ChallengeType] = c.CurrentAmount;
    return out;
  }

  EstadoJuego* state = nullptr;
  DateTime device;
  double realtime = 0;
  std::uint32_t seedCounter = 0;
  Units units;
  Cards cards;
  std::filesystem::path dataDir;
  std::vector<std::string> errors;

 private:
  eng::Debug::Sink previousSink_;
  std::optional<testsupport::OwnDataFolder> folder_;
};
