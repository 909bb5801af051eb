// The sound manager's choices, read back from the recording audio backend.
#include <optional>
#include <string>

#include "Managers/SoundManager.h"
#include "PresentationFixture.h"

namespace {

using eng::AudioEvent;

class SoundManagerTest : public PresentationTest {
 protected:
  void SetUp() override {
    PresentationTest::SetUp();
    for (const char* name : {"MainScene", "GameScene", "GameSceneOnline", "StageSelectScene", "LoadingGameScene",
                             "CanvasGotPrizeGameScene", "CustomLobbySceneOnline", "CanvasWarriorsScene"})
      eng::SceneManager::Register(name, [](eng::Scene&) {});
    state = MakeState();
    sm = MakeSoundManager();
    Recorder().Clear();
  }

  static void Load(const std::string& name, eng::LoadSceneMode mode = eng::LoadSceneMode::Single) {
    ASSERT_TRUE(eng::SceneManager::LoadScene(name, mode));
    eng::Engine::Step(1.0 / 60);
  }
  // Volumes of the Play calls of a key, in order.
  static std::vector<float> Plays(const std::string& key) {
    std::vector<float> v;
    for (const AudioEvent& e : Recorder().events())
      if (e.kind == AudioEvent::Kind::Play && e.clip == key) v.push_back(e.volume);
    return v;
  }

  EstadoJuego* state = nullptr;
  SoundManager* sm = nullptr;
};

TEST_F(SoundManagerTest, MusicFollowsTheNameOfTheSceneThatLoads) {
  struct Case {
    const char* scene;
    eng::LoadSceneMode mode;
    std::optional<std::string> music;  // the clip started, none for no change
    float volume;
    bool controlled;
  };
  const Case cases[] = {
      {"MainScene", eng::LoadSceneMode::Single, "music/menu", 0.1f, false},
      {"GameScene", eng::LoadSceneMode::Single, "music/battle", 0.2f, true},
      {"StageSelectScene", eng::LoadSceneMode::Single, "music/map", 0.3f, false},
      {"LoadingGameScene", eng::LoadSceneMode::Single, std::nullopt, 0, false},  // the map music already plays
      {"CustomLobbySceneOnline", eng::LoadSceneMode::Single, std::nullopt, 0, false},
      {"GameSceneOnline", eng::LoadSceneMode::Additive, "music/battle", 0.2f, true},
      // The prize overlay over a battle: no new music, and controlled mode ends.
      {"CanvasGotPrizeGameScene", eng::LoadSceneMode::Additive, std::nullopt, 0, false},
  };
  for (const Case& c : cases) {
    Recorder().Clear();
    Load(c.scene, c.mode);
    const auto played = Recorder().PlayedKeys();
    if (c.music) {
      ASSERT_EQ(played.size(), 1u) << c.scene;
      EXPECT_EQ(played[0], *c.music) << c.scene;
      EXPECT_FLOAT_EQ(Recorder().LastPlay(*c.music)->volume, c.volume) << c.scene;
      EXPECT_TRUE(Recorder().LastPlay(*c.music)->loop) << c.scene;
      EXPECT_FLOAT_EQ(sm->defaultVolumeOfCurrentMusic, c.volume) << c.scene;
    } else {
      EXPECT_TRUE(played.empty()) << c.scene;
    }
    EXPECT_EQ(sm->controlledSFXs, c.controlled) << c.scene;
  }
}

TEST_F(SoundManagerTest, TheCurrentClipIsKeptOrRestartedAsEachSceneSays) {
  // Menu music that is the clip but stopped stays stopped.
  sm->sourceMusic->clip = sm->bgmInMain;
  Load("MainScene");
  EXPECT_EQ(Recorder().PlayCount("music/menu"), 0);
  EXPECT_FALSE(sm->sourceMusic->isPlaying());

  // Battle music that is the clip but stopped starts again; playing, it goes on.
  sm->sourceMusic->clip = sm->bgmInGame;
  Load("GameScene");
  EXPECT_EQ(Recorder().PlayCount("music/battle"), 1);
  EXPECT_TRUE(sm->sourceMusic->isPlaying());
  Load("GameScene");
  EXPECT_EQ(Recorder().PlayCount("music/battle"), 1);

  // The map music playing is not restarted by the loading scene; stopped, it is.
  Load("StageSelectScene");
  Load("LoadingGameScene");
  EXPECT_EQ(Recorder().PlayCount("music/map"), 1);
  sm->sourceMusic->Stop();
  Load("LoadingGameScene");
  EXPECT_EQ(Recorder().PlayCount("music/map"), 2);
}

TEST_F(SoundManagerTest, VolumesAreScaledByTheSettings) {
  state->musicMultiplier = 0.5f;
  state->sfxMultiplier = 0.25f;
  Load("MainScene");
  EXPECT_FLOAT_EQ(Recorder().LastPlay("music/menu")->volume, 0.05f);

  // Moving the music slider: the asked volume times the new setting.
  state->musicMultiplier = 1;
  sm->ChangeMusicVolume();
  eng::Engine::Step(1.0 / 60);
  ASSERT_EQ(Recorder().events().back().kind, AudioEvent::Kind::Volume);
  EXPECT_FLOAT_EQ(Recorder().events().back().volume, 0.1f);

  const auto hit = Clip("sfx/hit", 0.3f);
  sm->playSfx(hit, 0.8f);
  sm->playButton(0.7f);
  sm->playPopupON(0.4f);
  EXPECT_FLOAT_EQ(Recorder().LastPlay("sfx/hit")->volume, 0.2f);
  EXPECT_FLOAT_EQ(Recorder().LastPlay("ui/click")->volume, 0.175f);
  EXPECT_FLOAT_EQ(Recorder().LastPlay("ui/popup")->volume, 0.1f);
  EXPECT_TRUE(Recorder().LastPlay("sfx/hit")->oneShot);
}

TEST_F(SoundManagerTest, ABattleHalvesTheSameHitWhileItStillSounds) {
  Load("GameScene");
  Recorder().Clear();
  const auto hit = Clip("sfx/hit", 0.5f);
  const auto other = Clip("sfx/other", 0.5f);
  const double dt = 0.1;

  sm->playSfx(hit, 0.8f);
  Frames(1, dt);
  sm->playSfx(hit, 0.8f);
  Frames(1, dt);
  sm->playSfx(hit, 0.8f);  // the third in a row: half the asked volume, not a quarter
  EXPECT_EQ(Plays("sfx/hit"), (std::vector<float>{0.8f, 0.4f, 0.4f}));

  // A different clip in between restores the full volume.
  sm->playSfx(other, 0.6f);
  sm->playSfx(hit, 0.8f);
  EXPECT_FLOAT_EQ(Plays("sfx/other").back(), 0.6f);
  EXPECT_FLOAT_EQ(Plays("sfx/hit").back(), 0.8f);

  // Once the clip's length has passed with nothing played, it is forgotten.
  Frames(6, dt);
  EXPECT_EQ(sm->currentClip, nullptr);
  sm->playSfx(hit, 0.8f);
  EXPECT_FLOAT_EQ(Plays("sfx/hit").back(), 0.8f);

  // Buttons are never controlled.
  sm->playButton(hit, 0.8f);
  EXPECT_FLOAT_EQ(Plays("sfx/hit").back(), 0.8f);

  // Outside a battle a repeat plays at full volume too.
  Load("MainScene");
  sm->playSfx(hit, 0.8f);
  sm->playSfx(hit, 0.8f);
  EXPECT_FLOAT_EQ(Plays("sfx/hit").back(), 0.8f);
}

TEST_F(SoundManagerTest, AFadeSwitchesTheClipAndAnEffectStopsItWhereItIs) {
  Load("GameScene");  // battle music at 0.2
  const auto story = Clip("music/story", 30);
  const double dt = 0.25;
  eng::Engine::Step(dt);

  sm->PlaySelectedBGMWithFade(story, 0.6f, 1.0f);
  EXPECT_FLOAT_EQ(sm->sourceMusic->volume, 0.2f);
  Frames(2, dt);
  EXPECT_FLOAT_EQ(sm->sourceMusic->volume, 0.1f);
  Frames(2, dt);
  ASSERT_EQ(sm->sourceMusic->clip, story);
  EXPECT_EQ(Recorder().LastPlay("music/story")->volume, 0.f);
  Frames(4, dt);
  EXPECT_FLOAT_EQ(sm->sourceMusic->volume, 0.6f);
  EXPECT_FLOAT_EQ(sm->defaultVolumeOfCurrentMusic, 0.2f);  // the fade does not change it

  // An effect during the fade-out stops the fade: the old clip at the volume reached.
  sm->PlaySelectedBGM(0.2f, sm->bgmInGame);
  sm->PlaySelectedBGMWithFade(story, 0.6f, 1.0f);
  Frames(2, dt);
  EXPECT_FLOAT_EQ(sm->sourceMusic->volume, 0.1f);
  sm->playSfx(Clip("sfx/hit", 0.1f), 1);
  Frames(8, dt);
  EXPECT_FLOAT_EQ(sm->sourceMusic->volume, 0.1f);
  EXPECT_EQ(sm->sourceMusic->clip, sm->bgmInGame);
  // A button click does not stop a fade.
  sm->PlaySelectedBGMWithFade(story, 0.6f, 1.0f);
  sm->playButton(0.7f);
  Frames(9, dt);
  EXPECT_EQ(sm->sourceMusic->clip, story);
  EXPECT_FLOAT_EQ(sm->sourceMusic->volume, 0.6f);
}

TEST_F(SoundManagerTest, OraclesMusicStartsOverTheMapAndIsNotRestarted) {
  sm->playMusicInSelectScene(0.3f);
  sm->playMusicInOracles(0.4f);
  EXPECT_EQ(sm->sourceMusic->clip, sm->bgmInOracles);
  sm->playMusicInOracles(0.4f);
  EXPECT_EQ(Recorder().PlayCount("music/oracles"), 1);
}

TEST_F(SoundManagerTest, OneInstanceLivesAcrossScenes) {
  EXPECT_EQ(SoundManager::soundManager.get(), sm);
  EXPECT_EQ(MakeSoundManager("SoundManagerCopy"), nullptr);
  EXPECT_EQ(SoundManager::soundManager.get(), sm);
  Load("MainScene");
  Load("StageSelectScene");
  ASSERT_EQ(SoundManager::soundManager.get(), sm);
  // Only the first instance reacts to scene loads.
  EXPECT_EQ(Recorder().PlayCount("music/menu"), 1);
  eng::Engine::Quit();
  EXPECT_EQ(SoundManager::soundManager.get(), nullptr);
}

}  // namespace
