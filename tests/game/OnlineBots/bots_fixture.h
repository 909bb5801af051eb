#pragma once
// A game state with small catalogs of the test's own, so the bots' draws can
// be checked against literal tables:
//  - units: two per world, ids 2m and 2m+1 rewarded from world m (0..17);
//  - cards: one per world, id m rewarded from world m (0..17);
//  - fortresses: ids 0..14;
//  - titles: minOnlineGames 0, 50, 100, 200, 300, 500, 600, 900, 1200, 2000;
//  - pictures: minWorld 0, 0, 1, 2, 4, 8, 12, 17, 18, 30.
// The authored content stays current (the nickname list comes from it). The
// engine's streams are seeded per test; warnings and errors are collected.
#include <gtest/gtest.h>

#include <eng/core.h>

#include <cmath>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Managers/ConstantsDM.h"
#include "Managers/EstadoJuego.h"
#include "Online/CustomLobby/BotPlayer.h"
#include "Scriptables/Cards.h"
#include "Scriptables/Fortresses.h"
#include "Scriptables/OnlineAssets.h"
#include "Scriptables/Units.h"
#include "support/content.h"

class BotsTest : public ::testing::Test {
 protected:
  static constexpr int kWorlds = 18;

  static void SetUpTestSuite() { testsupport::UseAuthoredContent(); }

  void SetUp() override {
    eng::Engine::Reset();
    previousSink_ = eng::Debug::SetSink([this](eng::LogLevel level, std::string_view msg) {
      if (level == eng::LogLevel::Error) errors.emplace_back(msg);
      if (level == eng::LogLevel::Warning) warnings.emplace_back(msg);
    });
    EstadoJuego::onSave = nullptr;
    EstadoJuego::onLoad = nullptr;
    EstadoJuego::languageOverride = "en";
    state = eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
    for (int m = 0; m < kWorlds; ++m)
      for (int k = 0; k < 2; ++k) {
        Unit u;
        u.id = 2 * m + k;
        u.name = "Unit" + std::to_string(u.id);
        u.minWorldToReward = m;
        units.units.push_back(u);
      }
    for (int m = 0; m < kWorlds; ++m) {
      Card c;
      c.id = m;
      c.minWorldToReward = m;
      cards.cards.push_back(c);
    }
    for (int id = 0; id < 15; ++id) {
      Fortress f;
      f.id = id;
      fortresses.fortresses.push_back(f);
    }
    for (int games : {0, 50, 100, 200, 300, 500, 600, 900, 1200, 2000})
      assets.subnames.push_back({"es", "en", 0, games});
    for (int world : {0, 0, 1, 2, 4, 8, 12, 17, 18, 30}) assets.avatars.push_back({"avatar", 0, world});
    state->units = &units;
    state->cards = &cards;
    state->fortresses = &fortresses;
    state->onlineAssets = &assets;
    eng::Random::InitState(1234);
  }

  void TearDown() override {
    eng::Engine::Reset();
    EstadoJuego::languageOverride.clear();
    eng::Debug::SetSink(previousSink_);
  }

  // The player's progress world W, laps counted.
  void SetWorld(int w) {
    state->levelsProgress.indexLastLevel = (w % kWorlds) * ConstantsDM::LEVELS_PER_WORLD;
    state->levelsProgress.laps = w / kWorlds;
  }

  // Frames of `frame` seconds for about `seconds`.
  static void Step(double seconds, double frame = 0.1) {
    const long long frames = std::llround(seconds / frame);
    for (long long i = 0; i < frames; ++i) eng::Engine::Step(frame);
  }

  // A record value, or "<none>".
  static std::string Value(const BotPlayer& bot, std::string_view key) {
    const std::string* v = bot.LobbyPlayerValue(key);
    return v ? *v : "<none>";
  }

  EstadoJuego* state = nullptr;
  Units units;
  Cards cards;
  Fortresses fortresses;
  OnlineAssets assets;
  std::vector<std::string> errors;
  std::vector<std::string> warnings;

 private:
  eng::Debug::Sink previousSink_;
};

// The parts of a "playerWarriors" / "playerSpells" text.
inline std::vector<std::string> SplitIds(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}
