// Sound players, blinking objects, particles pulled to a target and the typewriter.
#include <eng/render.h>

#include "PresentationFixture.h"
#include "Utils/GameobjectActivationRoutine.h"
#include "Utils/ParticlesToTarget.h"
#include "Utils/SoundPlayer.h"
#include "Utils/TypewriterEffect.h"

namespace {

class SmallComponentsTest : public PresentationTest {};

TEST_F(SmallComponentsTest, ASoundPlayerPlaysAfterItsDelayUnlessDeactivated) {
  MakeSoundManager();
  auto* go = eng::GameObject::Create("Player");
  auto* player = go->AddComponent<SoundPlayer>();
  player->clipToPlay = Clip("sfx/chest", 0.4f);
  player->delay = 0.5f;

  player->PlayAudio();
  Frames(10, 0.02);  // 0.2 s
  go->SetActive(false);
  Frames(50, 0.02);
  EXPECT_EQ(Recorder().PlayCount("sfx/chest"), 0);

  go->SetActive(true);
  const double asked = eng::Time::realtimeSinceStartupAsDouble();
  player->PlayAudio(Clip("sfx/coin", 0.1f));  // the given clip is kept from now on
  Frames(30, 0.02);
  ASSERT_EQ(Recorder().PlayCount("sfx/coin"), 1);
  EXPECT_NEAR(Recorder().LastPlay("sfx/coin")->time - asked, 0.5, 0.021);
  EXPECT_FLOAT_EQ(Recorder().LastPlay("sfx/coin")->volume, 0.5f);
  EXPECT_EQ(player->clipToPlay->key(), "sfx/coin");

  // Music without a clip: the stored one becomes the looping music.
  player->clipToPlay = Clip("music/story", 20);
  player->delay = 0;
  player->PlayMusic();
  Frames(2, 0.02);
  ASSERT_NE(Recorder().LastPlay("music/story"), nullptr);
  EXPECT_TRUE(Recorder().LastPlay("music/story")->loop);
  EXPECT_EQ(SoundManager::soundManager->sourceMusic->clip->key(), "music/story");
}

TEST_F(SmallComponentsTest, ASoundPlayerCanPlayEachTimeItsObjectIsEnabled) {
  MakeSoundManager();
  auto* go = eng::GameObject::Create("Player");
  go->SetActive(false);
  auto* player = go->AddComponent<SoundPlayer>();
  player->clipToPlay = Clip("sfx/open", 0.2f);
  player->playOnStary = true;
  for (int i = 0; i < 3; ++i) {
    go->SetActive(true);
    Frames(2, 0.02);
    go->SetActive(false);
  }
  EXPECT_EQ(Recorder().PlayCount("sfx/open"), 3);
}

TEST_F(SmallComponentsTest, TheBlinkShowsItsObjectBrieflyAtRandomIntervals) {
  auto* lamp = eng::GameObject::Create("Lamp");
  auto* blinker = eng::GameObject::Create("Blinker")->AddComponent<GameobjectActivationRoutine>();
  blinker->gameobjectToActivate = lamp;
  // Not hidden when the routine begins: shown until the end of the first blink.
  std::vector<int> onFrames;  // frame of each switch on
  std::vector<int> lengths;
  bool was = true;
  int since = 0;
  for (int frame = 1; frame <= 6000; ++frame) {  // 60 s in frames of 0.01 s
    eng::Engine::Step(0.01);
    const bool on = lamp->activeSelf();
    if (on && !was) {
      onFrames.push_back(frame);
      since = frame;
    }
    if (!on && was && since > 0) lengths.push_back(frame - since);
    if (frame == 1) {
      EXPECT_TRUE(on);
    }
    was = on;
  }
  ASSERT_GE(onFrames.size(), 10u);
  for (int n : lengths) EXPECT_NEAR(n, 10, 1);  // 0.1 s shown
  for (std::size_t i = 1; i < onFrames.size(); ++i) {
    const int gap = onFrames[i] - onFrames[i - 1];  // a wait of 2..5 s, plus the 0.1 s shown
    EXPECT_GE(gap, 209) << i;
    EXPECT_LE(gap, 512) << i;
  }

  // Deactivated during a blink, the lamp stays as it was.
  while (!lamp->activeSelf()) eng::Engine::Step(0.01);
  blinker->gameObject()->SetActive(false);
  Frames(100, 0.01);
  EXPECT_TRUE(lamp->activeSelf());
}

TEST_F(SmallComponentsTest, ParticlesArePulledToTheTargetAndRemovedNearIt) {
  auto* systemGo = eng::GameObject::Create("Coins");
  auto* system = systemGo->AddComponent<eng::ParticleSystem>();
  system->playOnAwake = false;
  system->rateOverTime = 0;
  system->simulationSpace = eng::ParticleSystemSimulationSpace::World;
  std::vector<eng::Particle> start(2);
  start[0].position = {2.8f, 0, 0};
  start[1].position = {0, -1.9f, 0};
  for (eng::Particle& p : start) p.remainingLifetime = p.startLifetime = 10;
  system->SetParticles(start, 2);
  auto* counter = eng::GameObject::Create("CoinCounter");
  auto* magnet = eng::GameObject::Create("Magnet")->AddComponent<ParticlesToTarget>();
  magnet->myParticleSystem = system;
  eng::Engine::Step(0.02);
  EXPECT_NEAR(system->particles()[0].position.x, 2.8f, 1e-6);  // nothing pulls until switched on

  magnet->target = counter;
  magnet->magnetOn = true;
  eng::Engine::Step(0.02);  // 25 units/s x 0.02 s = 0.5 units
  ASSERT_EQ(system->particleCount(), 2);
  EXPECT_NEAR(system->particles()[0].position.x, 2.3f, 1e-5);
  EXPECT_GT(system->particles()[0].remainingLifetime, 0);
  EXPECT_NEAR(system->particles()[1].position.y, -1.4f, 1e-5);
  EXPECT_LE(system->particles()[1].remainingLifetime, 0);  // within 2: removed
  eng::Engine::Step(0.02);
  ASSERT_EQ(system->particleCount(), 1);
  EXPECT_NEAR(system->particles()[0].position.x, 1.8f, 1e-5);
  EXPECT_LE(system->particles()[0].remainingLifetime, 0);
  eng::Engine::Step(0.02);
  EXPECT_EQ(system->particleCount(), 0);
  EXPECT_EQ(magnet->particles.size(), 2u);  // the buffer never shrinks
}

TEST_F(SmallComponentsTest, TheTypewriterTypesAHundredCharactersInTwoSecondsOnce) {
  std::string full;
  for (int i = 0; i < 10; ++i) full += "¡Añádelo!";  // 9 characters, 12 bytes
  full += "ñandú01234";                              // 100 characters in all
  ASSERT_EQ(eng::Utf16Length(full), 100u);
  auto* go = eng::CreateUiObject("Story");
  auto* text = go->AddComponent<eng::Text>();
  text->text = full;
  auto* writer = go->AddComponent<TypewriterEffect>();
  eng::Engine::Step(0.02);
  EXPECT_EQ(text->text, "¡");
  EXPECT_EQ(writer->fullText, full);
  Frames(49, 0.02);  // 1 s
  EXPECT_EQ(eng::Utf16Length(text->text), 50u);
  Frames(49, 0.02);
  EXPECT_EQ(text->text, eng::Utf16Substring(full, 0, 99));
  Frames(1, 0.02);  // 2 s
  EXPECT_EQ(text->text, full);
  EXPECT_EQ(writer->currentText, full);

  // Enabling the object again does not type anew.
  go->SetActive(false);
  go->SetActive(true);
  Frames(3, 0.02);
  EXPECT_EQ(text->text, full);
}

}  // namespace
