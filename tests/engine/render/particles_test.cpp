// Particle systems on a fixed clock: emission, lifetime, bursts, stopping,
// reading and writing live particles, and simulation space.
#include <eng/render.h>

#include "fixture.h"

namespace {

class Particles : public RenderTest {
 protected:
  eng::ParticleSystem* Make(float rate = 10, float lifetime = 1) {
    auto* ps = eng::GameObject::Create("fx")->AddComponent<eng::ParticleSystem>();
    ps->rateOverTime = rate;
    ps->startLifetimeMin = ps->startLifetimeMax = lifetime;
    ps->startSpeedMin = ps->startSpeedMax = 0;
    return ps;
  }
  static void Frames(int n, double dt = 0.1) {
    for (int i = 0; i < n; ++i) Frame(dt);
  }
};

// Lifetimes sit between frame ends (0.95 s with 0.1 s frames) so no count
// depends on rounding.
TEST_F(Particles, EmitsAtItsRateAndParticlesDieAtTheEndOfTheirLifetime) {
  auto* ps = Make(10, 0.95f);
  Frames(1);
  EXPECT_TRUE(ps->isPlaying());  // plays on awake
  EXPECT_EQ(ps->particleCount(), 1);
  Frames(4);
  EXPECT_EQ(ps->particleCount(), 5);
  Frames(5);
  EXPECT_EQ(ps->particleCount(), 10);  // the first ones reach their lifetime now
  Frames(10);
  EXPECT_EQ(ps->particleCount(), 10);  // a steady state: rate x lifetime
  ps->rateOverTime = 0;
  Frames(10);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Particles, PlayOnAwakeCanBeTurnedOffByTheBuilder) {
  auto* ps = Make();
  ps->playOnAwake = false;
  Frames(3);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 0);
  ps->Emit(4);  // emitting by hand works while stopped
  EXPECT_EQ(ps->particleCount(), 4);
  Frames(11);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Particles, BurstsAndANonLoopingSystemStopsByItself) {
  auto* ps = Make(0, 0.45f);
  ps->loop = false;
  ps->duration = 1;
  ps->bursts = {{0, 5}, {0.55f, 3}};
  Frames(1);
  EXPECT_EQ(ps->particleCount(), 5);
  Frames(5);  // t = 0.6: the first five are gone, the second burst came at 0.55
  EXPECT_EQ(ps->particleCount(), 3);
  EXPECT_TRUE(ps->isPlaying());
  Frames(6);  // past the end of the cycle and of the last particles
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_FALSE(ps->IsAlive());
}

TEST_F(Particles, LoopingBurstsRepeatEveryCycle) {
  auto* ps = Make(0, 10);
  ps->duration = 0.5f;
  ps->bursts = {{0, 2}};
  Frames(8);  // 0.8 s: two cycles have begun
  EXPECT_EQ(ps->particleCount(), 4);
}

TEST_F(Particles, StopWithClearRemovesAtOnceWithoutLetsThemLiveOut) {
  auto* ps = Make(10, 0.95f);
  Frames(5);
  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 5);
  Frames(3);
  EXPECT_EQ(ps->particleCount(), 5);  // no new ones
  Frames(8);
  EXPECT_EQ(ps->particleCount(), 0);
  ps->Play();
  Frames(5);
  EXPECT_EQ(ps->particleCount(), 5);
  ps->Stop(true);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Particles, ParticlesReadAndWrittenBackAndALifetimeOfZeroRemovesThem) {
  auto* ps = Make(0, 5);
  ps->Emit(3);
  std::vector<eng::Particle> buf(8);
  ASSERT_EQ(ps->GetParticles(buf), 3);
  buf[0].position = {4, 5, 0};
  buf[1].remainingLifetime = 0;
  ps->SetParticles(buf, 3);
  EXPECT_EQ(ps->particleCount(), 3);
  EXPECT_EQ(ps->particles()[0].position, (eng::Vector3{4, 5, 0}));
  Frames(1);
  EXPECT_EQ(ps->particleCount(), 2);
  ps->SetParticles(buf, 1);
  EXPECT_EQ(ps->particleCount(), 1);
}

TEST_F(Particles, MovementGravityAndTimeScale) {
  auto* ps = Make(0, 10);
  ps->startSpeedMin = ps->startSpeedMax = 2;
  ps->shapeAngle = 0;  // to the right
  ps->shapeSpread = 0;
  ps->Emit(1);
  Frames(5);  // 0.5 s
  EXPECT_NEAR(ps->particles()[0].position.x, 1, 1e-4);
  eng::Time::SetTimeScale(0);
  Frames(5);
  EXPECT_NEAR(ps->particles()[0].position.x, 1, 1e-4);  // paused with the game
  eng::Time::SetTimeScale(1);
  ps->gravityModifier = 1;
  Frames(1);
  EXPECT_LT(ps->particles()[0].velocity.y, 0);
}

TEST_F(Particles, WorldSpaceParticlesStayWhereTheyWereEmittedLocalOnesFollow) {
  auto* world = Make(0, 10);
  world->simulationSpace = eng::ParticleSystemSimulationSpace::World;
  auto* local = Make(0, 10);
  for (auto* ps : {world, local}) {
    ps->transform().SetLocalPosition({1, 0, 0});
    ps->Emit(1);
    ps->transform().SetLocalPosition({5, 0, 0});
  }
  EXPECT_NEAR(world->ParticleWorldPosition(world->particles()[0]).x, 1, 1e-4);
  EXPECT_NEAR(local->ParticleWorldPosition(local->particles()[0]).x, 5, 1e-4);
}

TEST_F(Particles, TheSameSeedGivesTheSameParticles) {
  auto run = [this] {
    eng::Engine::Reset();
    eng::Random::Cosmetic().InitState(42);
    auto* ps = Make(20, 2);
    ps->startSpeedMin = 1;
    ps->startSpeedMax = 3;
    ps->shapeRadius = 0.5f;
    Frames(10);
    std::vector<eng::Vector3> at;
    for (const auto& p : ps->particles()) at.push_back(p.position);
    return at;
  };
  const auto a = run();
  const auto b = run();
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
}

TEST_F(Particles, DeactivatingTheObjectClearsAndReactivatingPlaysAgain) {
  auto* ps = Make(10, 5);
  Frames(3);
  ps->gameObject()->SetActive(false);
  EXPECT_EQ(ps->particleCount(), 0);
  Frames(3);
  ps->gameObject()->SetActive(true);
  EXPECT_TRUE(ps->isPlaying());
  Frames(2);
  EXPECT_EQ(ps->particleCount(), 2);
}

}  // namespace

namespace {

// While nothing is drawn, no way of emitting makes a particle or draws from the
// cosmetic stream, and the cycle stands still: a non-looping system emits
// until Stop. Off, the same systems emit and stop by themselves.
TEST_F(Particles, NothingDrawnEmitsNoParticleAndTheCycleStandsStill) {
  struct Case {
    const char* way;
    float rate;
    std::vector<eng::ParticleSystem::Burst> bursts;
    int byHand;  // Emit(n) after the first frame
    int seen;    // live particles after 0.3 s, drawn
  };
  const Case cases[] = {
      {"by its rate", 10, {}, 0, 3},
      {"by a burst", 0, {{0.f, 4}}, 0, 4},
      {"by hand", 0, {}, 6, 6},
  };
  for (const Case& c : cases) {
    for (const bool nothingDrawn : {false, true}) {
      SCOPED_TRACE(std::string(c.way) + (nothingDrawn ? ", nothing drawn" : ", drawn"));
      eng::Engine::Reset();
      eng::Engine::SetNothingDrawn(nothingDrawn);
      const eng::RandomStream before = eng::Random::Cosmetic();
      auto* ps = Make(c.rate, 10);
      ps->loop = false;
      ps->duration = 0.55f;
      ps->bursts = c.bursts;
      Frames(1);
      ps->Emit(c.byHand);
      Frames(2);
      EXPECT_EQ(ps->particleCount(), nothingDrawn ? 0 : c.seen);
      EXPECT_TRUE(ps->isEmitting());
      if (nothingDrawn) {
        EXPECT_EQ(eng::Random::Cosmetic().NextU32(), eng::RandomStream(before).NextU32());
      }
      Frames(3);  // t = 0.6: past the cycle
      EXPECT_EQ(ps->isEmitting(), nothingDrawn);
      EXPECT_TRUE(ps->isPlaying());  // drawn, its particles live on; unseen, it never stopped
      ps->Stop();
      EXPECT_FALSE(ps->isEmitting());
    }
  }
  eng::Engine::Reset();
  EXPECT_FALSE(eng::Engine::nothingDrawn());  // a reset turns it off
}

}  // namespace
