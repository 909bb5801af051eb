// A target's turning pattern and its pop-in, on the engine's fixed step.
#include <eng/core.h>
#include <eng/physics2d.h>
#include <gtest/gtest.h>

#include <cmath>

#include "Minigames/KnifeTarget.h"

namespace {

constexpr double kStep = 0.02;  // one frame, one physics step

class KnifeTargetTest : public ::testing::Test {
 protected:
  void SetUp() override { eng::Engine::Reset(); }
  void TearDown() override { eng::Engine::Reset(); }

  // A target under a holder, built before it wakes, as a template builds it.
  KnifeTarget* Make(std::vector<KnifeRotationElement> pattern) {
    holder = eng::GameObject::Create("Holder");
    eng::GameObject* go = eng::GameObject::Create("Target");
    go->SetActive(false);
    go->SetParent(holder);
    go->AddComponent<eng::Rigidbody2D>()->bodyType = eng::RigidbodyType2D::Kinematic;
    auto* target = go->AddComponent<KnifeTarget>();
    target->rotationPattern = std::move(pattern);
    go->SetActive(true);
    return target;
  }
  // Runs until `seconds` of game time have passed since the target was made.
  static void RunTo(double seconds) {
    while (eng::Time::timeAsDouble() < seconds - 1e-9) eng::Engine::Step(kStep);
  }
  // The signed difference of two angles, in (-180, 180].
  static float AngleBetween(float a, float b) {
    float d = std::fmod(a - b, 360.f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
  }

  eng::GameObject* holder = nullptr;
};

// (90, 2 s), (-180, 1 s): clockwise at 90 degrees a second for 2 s, then back
// at 180 a second for 1 s, and again.
TEST_F(KnifeTargetTest, ThePatternTurnsEachSpeedForItsDurationAndRepeats) {
  KnifeTarget* target = Make({{90, 2}, {-180, 1}});
  struct Case {
    double time;
    float angularVelocity;  // counter-clockwise positive
    float angle;
    int element;
  };
  const Case cases[] = {
      {0.5, -90, -45, 0}, {1.0, -90, -90, 0}, {1.9, -90, -171, 0}, {2.5, 180, -90, 1},
      {2.9, 180, -18, 1}, {3.5, -90, -45, 0}, {5.5, 180, -90, 1}, {6.5, -90, -45, 0},
  };
  for (const Case& c : cases) {
    RunTo(c.time);
    SCOPED_TRACE(c.time);
    EXPECT_EQ(target->rb->angularVelocity, c.angularVelocity);
    EXPECT_EQ(target->rotationIndex, c.element);
    // Within one step of turning of the pattern's switch points.
    EXPECT_NEAR(AngleBetween(target->transform().eulerZ(), c.angle), 0, 4.f);
  }
}

TEST_F(KnifeTargetTest, AnEmptyPatternLeavesTheTargetStill) {
  KnifeTarget* target = Make({});
  RunTo(2);
  EXPECT_EQ(target->rb->angularVelocity, 0);
  EXPECT_NEAR(AngleBetween(target->transform().eulerZ(), 0), 0, 1e-4f);
}

TEST_F(KnifeTargetTest, TheHolderPopsInAndSettlesAtNineTenths) {
  Make({{0, 1}});
  struct Case {
    double time;
    float scale;
  };
  // The pop begins in the target's first frame (0.02 s): 0 -> 1 by 0.22 s,
  // 1 -> 0.9 by 0.39 s.
  const Case cases[] = {{0.02, 0}, {0.12, 0.5f}, {0.22, 1}, {0.30, 0.96f}, {0.40, 0.9f}, {2, 0.9f}};
  for (const Case& c : cases) {
    RunTo(c.time);
    EXPECT_NEAR(holder->transform().localScale().x, c.scale, 0.011f) << c.time;
  }
  EXPECT_EQ(holder->transform().localScale().x, 0.9f);
  EXPECT_EQ(holder->transform().localScale().y, 0.9f);
}

}  // namespace
