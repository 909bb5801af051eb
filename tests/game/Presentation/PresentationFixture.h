#pragma once
// An empty world on a fixed frame clock, a recording audio backend and, when
// asked, a game state; everything the presentation tests share.
#include <eng/audio.h>
#include <eng/core.h>
#include <eng/ui.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"
#include "Managers/EstadoJuego.h"
#include "Managers/SoundManager.h"

class PresentationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Time::SetRealtimeSource(nullptr);
    eng::Audio::SetBackend(nullptr);  // a fresh recorder
    previousSink_ = eng::Debug::SetSink([this](eng::LogLevel level, std::string_view msg) {
      if (level == eng::LogLevel::Error) errors.emplace_back(msg);
    });
    dataDir_ = testsupport::OwnTempDir("vellmora-presentation");
    EstadoJuego::persistentDataPath = dataDir_.string();
    EstadoJuego::languageOverride = "en";
    NewRun();
  }
  // A fresh run with this fixture's own setting: saves and loads stay in memory.
  static void NewRun() {
    eng::Engine::Reset();
    EstadoJuego::onSave = nullptr;
    EstadoJuego::onLoad = nullptr;
  }
  void TearDown() override {
    eng::Engine::Reset();
    eng::Time::SetRealtimeSource(nullptr);
    EstadoJuego::persistentDataPath.clear();
    EstadoJuego::languageOverride.clear();
    eng::Audio::SetBackend(nullptr);
    eng::Debug::SetSink(previousSink_);
    std::error_code ignored;
    std::filesystem::remove_all(dataDir_, ignored);
  }

  static void Frames(int n, double dt) {
    for (int i = 0; i < n; ++i) eng::Engine::Step(dt);
  }
  static eng::RecordingAudioBackend& Recorder() { return *eng::Audio::recording(); }

  // A game state on an object of its own; language 0 Spanish, 1 English.
  static EstadoJuego* MakeState(int language = 1) {
    auto* state = eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
    state->languageDetected = language;
    return state;
  }

  // A silent clip made in code, `seconds` long.
  static std::shared_ptr<eng::AudioClip> Clip(const std::string& key, float seconds) {
    eng::SynthDescription d;
    d.key = key;
    eng::SynthSegment s;
    s.wave = eng::SynthWave::Silence;
    s.duration = seconds;
    d.segments.push_back(s);
    return eng::AudioClip::FromDescription(d);
  }

  // A sound manager with its two sources and clips made in code (keys
  // "music/battle", "music/menu", "music/map", "music/oracles", "ui/click",
  // "ui/popup"); null when another one already runs.
  static SoundManager* MakeSoundManager(const std::string& name = "SoundManager") {
    auto* go = eng::GameObject::Create(name);
    const eng::Ref<eng::GameObject> alive(go);
    auto* music = go->AddComponent<eng::AudioSource>();
    auto* sfx = go->AddComponent<eng::AudioSource>();
    auto* manager = go->AddComponent<SoundManager>();
    if (!alive) return nullptr;
    manager->sourceMusic = music;
    manager->sourceSfx = sfx;
    manager->bgmInGame = Clip("music/battle", 30);
    manager->bgmInMain = Clip("music/menu", 30);
    manager->bgmInSelect = Clip("music/map", 30);
    manager->bgmInOracles = Clip("music/oracles", 30);
    manager->audioButton = Clip("ui/click", 0.05f);
    manager->audioPopupON = Clip("ui/popup", 0.2f);
    return manager;
  }

  std::vector<std::string> errors;

 private:
  eng::Debug::Sink previousSink_;
  std::filesystem::path dataDir_;
};
