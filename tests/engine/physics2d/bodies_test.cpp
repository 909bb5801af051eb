// Rigid bodies: gravity, velocity, forces, body kinds, and how bodies meet triggers.
#include <cmath>

#include "physics_fixture.h"

namespace vtest {
namespace {

using eng::Engine;
using eng::ForceMode2D;
using eng::Physics2D;
using eng::Rigidbody2D;
using eng::RigidbodyType2D;

// The expected values below are worked out from these two, so they hold only while the fixture's
// Step advances by 0.02 s and the default gravity is -9.81 along y.
constexpr double kDt = 0.02;
constexpr double kG = -9.81;

// Adds no collider, so a body made here meets nothing until a test adds one to its object or to a
// child. The type is set after the component is added, so the body is briefly of its default type.
Rigidbody2D* Body(GameObject* g, RigidbodyType2D type = RigidbodyType2D::Dynamic) {
  auto* b = g->AddComponent<Rigidbody2D>();
  b->bodyType = type;
  return b;
}

struct FallCase {
  float gravityScale;
  Vector2 v0;
};

class Fall : public PhysicsTest, public ::testing::WithParamInterface<FallCase> {};

// Semi-implicit Euler: v_k = v0 + g*k*dt, then p_k = p_{k-1} + v_k*dt, so after n steps
// p_n = p0 + n*v0*dt + g*dt^2*n(n+1)/2.
TEST_P(Fall, PositionAfterNStepsMatchesTheClosedForm) {
  const FallCase k = GetParam();
  GameObject* g = Object("Barrel", {1, 20});
  Rigidbody2D* b = Body(g);
  b->gravityScale = k.gravityScale;
  b->velocity = k.v0;  // before the first step: kept
  // The signed acceleration of this case: a scale of 0 leaves straight-line motion, and -1 makes
  // the body rise.
  const double g1 = kG * k.gravityScale;
  for (int n = 1; n <= 50; ++n) {
    Step();
    // The early steps tell the integration order apart. From rest, step 1 must give 20 - 0.003924;
    // moving before adding gravity would give 20, and the exact parabola 20 - 0.00196, both
    // outside the 1e-3 tolerance.
    if (n != 1 && n != 2 && n != 10 && n != 50) continue;
    // For the first case at n = 50 this is 20 - 0.003924 * 1275, about 14.997.
    const double y = 20 + n * k.v0.y * kDt + g1 * kDt * kDt * n * (n + 1) / 2;
    const double x = 1 + n * k.v0.x * kDt;
    EXPECT_NEAR(g->transform().position().y, y, 1e-3) << "after " << n << " steps";
    EXPECT_NEAR(g->transform().position().x, x, 1e-3) << "after " << n << " steps";
    EXPECT_NEAR(b->velocity.y, k.v0.y + g1 * n * kDt, 1e-3);
    // Gravity acts along y alone and nothing slows the body, so the sideways velocity must stay as
    // it was set.
    EXPECT_FLOAT_EQ(b->velocity.x, k.v0.x);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Fall,
                         ::testing::Values(FallCase{1, {0, 0}}, FallCase{1, {2, 5}}, FallCase{2.5f, {-1, 10}},
                                           FallCase{0, {3, -4}}, FallCase{-1, {0, 0}}),
                         [](const ::testing::TestParamInfo<FallCase>& i) { return "Case" + std::to_string(i.index); });

enum class Setup { Kinematic, Static, NotSimulated, Disabled, InactiveObject };

struct KindCase {
  Setup setup;
  Vector2 expected;  // position after 10 steps from (0,0) with velocity (5,0)
};

class BodyKinds : public PhysicsTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(BodyKinds, MoveOnlyAsTheirKindAllows) {
  const KindCase k = GetParam();
  GameObject* g = Object("Body", {0, 0});
  Rigidbody2D* b = Body(g);
  // Set while the body is still Dynamic, so the Kinematic row also needs the velocity to outlive
  // the change of type: 5 * 0.02 * 10 steps = 1.
  b->velocity = {5, 0};
  switch (k.setup) {
    case Setup::Kinematic:
      b->bodyType = RigidbodyType2D::Kinematic;
      break;
    case Setup::Static:
      b->bodyType = RigidbodyType2D::Static;
      break;
    case Setup::NotSimulated:
      b->simulated = false;
      break;
    case Setup::Disabled:
      // The last three setups leave the body Dynamic with gravity on, so the expected y of 0 shows
      // that gravity is held back as well as velocity.
      b->SetEnabled(false);
      break;
    case Setup::InactiveObject:
      g->SetActive(false);
      break;
  }
  Step(10);
  EXPECT_NEAR(g->transform().position().x, k.expected.x, 1e-4);
  EXPECT_NEAR(g->transform().position().y, k.expected.y, 1e-4);
}

std::string KindCaseName(const ::testing::TestParamInfo<KindCase>& i) {
  // Indexed by the enum's value, so the order must match Setup; a new setup needs its name at the
  // same place.
  const char* names[] = {"Kinematic", "Static", "NotSimulated", "Disabled", "InactiveObject"};
  return names[int(i.param.setup)];
}

INSTANTIATE_TEST_SUITE_P(Kinds, BodyKinds,
                         ::testing::Values(KindCase{Setup::Kinematic, {1, 0}},  // no gravity
                                           KindCase{Setup::Static, {0, 0}}, KindCase{Setup::NotSimulated, {0, 0}},
                                           KindCase{Setup::Disabled, {0, 0}}, KindCase{Setup::InactiveObject, {0, 0}}),
                         KindCaseName);

// A pooled body is switched off and on again in one of these ways; it stays
// put while off and moves again once on, every time.
enum class Pause { Body, Object, Parent, BornInactive };

class PausedBodies : public PhysicsTest, public ::testing::WithParamInterface<Pause> {};

TEST_P(PausedBodies, StayPutWhileOffAndMoveAgainOnceOn) {
  const Pause how = GetParam();
  GameObject* parent = Object("Pool", {0, 0});
  GameObject* g = Object("Body", {0, 0}, parent);
  // Switched off before the body is added, so the body starts life on an inactive object. The
  // first set(false) then changes nothing, and the first set(true) is the body's first activation.
  if (how == Pause::BornInactive) g->SetActive(false);
  Rigidbody2D* b = Body(g);
  b->bodyType = RigidbodyType2D::Kinematic;
  b->velocity = {5, 0};  // 0.1 per step
  // Parent switches the pool object while the body's own object keeps its active flag, so it tests
  // that the state of an ancestor counts.
  auto set = [&](bool on) {
    switch (how) {
      case Pause::Body: b->SetEnabled(on); break;
      case Pause::Object:
      case Pause::BornInactive: g->SetActive(on); break;
      case Pause::Parent: parent->SetActive(on); break;
    }
  };
  // The second round repeats the pause on a body that has already been resumed. The start is read
  // anew each time: x goes from 0 to 0.5, then from 0.5 to 1.
  for (int round = 0; round < 2; ++round) {
    const float start = g->transform().position().x;
    set(false);
    Step(5);
    EXPECT_NEAR(g->transform().position().x, start, 1e-5) << "round " << round;
    set(true);
    Step(5);
    EXPECT_NEAR(g->transform().position().x, start + 0.5f, 1e-4) << "round " << round;
  }
}

std::string PauseName(const ::testing::TestParamInfo<Pause>& i) {
  // Indexed by the enum's value, so keep it in the order of Pause.
  const char* names[] = {"Body", "Object", "Parent", "BornInactive"};
  return names[int(i.param)];
}

INSTANTIATE_TEST_SUITE_P(Ways, PausedBodies,
                         ::testing::Values(Pause::Body, Pause::Object, Pause::Parent, Pause::BornInactive),
                         PauseName);

TEST_F(PhysicsTest, ImpulseChangesVelocityAtOnceByImpulseOverMass) {
  GameObject* g = Object("Body", {0, 0});
  Rigidbody2D* b = Body(g);
  b->gravityScale = 0;
  b->mass = 2;
  // 4 / 2 = 2 and -6 / 2 = -3, read back before any step has run.
  b->AddForce({4, -6}, ForceMode2D::Impulse);
  EXPECT_FLOAT_EQ(b->velocity.x, 2);
  EXPECT_FLOAT_EQ(b->velocity.y, -3);
  Step(10);
  EXPECT_NEAR(g->transform().position().x, 0.4, 1e-4);
  EXPECT_NEAR(g->transform().position().y, -0.6, 1e-4);
}

TEST_F(PhysicsTest, ForceActsOverOneStepOnly) {
  GameObject* g = Object("Body", {0, 0});
  Rigidbody2D* b = Body(g);
  b->gravityScale = 0;
  b->mass = 2;
  b->AddForce({100, 0});
  EXPECT_FLOAT_EQ(b->velocity.x, 0) << "a force waits for the step";
  Step();
  EXPECT_NEAR(b->velocity.x, 1, 1e-5);  // 100 / 2 * 0.02
  // The force is used up by the first step, so the speed stays 1. That step already moves at the
  // new speed: ten steps of 0.02 give 0.2, where a late start would give 0.18.
  Step(9);
  EXPECT_NEAR(b->velocity.x, 1, 1e-5);
  EXPECT_NEAR(g->transform().position().x, 0.2, 1e-4);
}

TEST_F(PhysicsTest, ForcesDoNotMoveKinematicBodiesAndZeroMassStaysFinite) {
  Rigidbody2D* k = Body(Object("K", {0, 0}), RigidbodyType2D::Kinematic);
  k->AddForce({10, 0}, ForceMode2D::Impulse);
  k->AddForce({10, 0});
  Step();
  EXPECT_EQ(k->velocity, (Vector2{0, 0}));
  EXPECT_EQ(k->position(), (Vector2{0, 0}));

  Rigidbody2D* d = Body(Object("D", {0, 0}));
  // A plain division by this mass would give infinity. Only finiteness is checked, so the test
  // does not fix which velocity a massless body gets.
  d->mass = 0;
  d->AddForce({1, 0}, ForceMode2D::Impulse);
  EXPECT_TRUE(std::isfinite(d->velocity.x));
  Step();
  EXPECT_TRUE(std::isfinite(d->position().x));
}

TEST_F(PhysicsTest, AngularVelocityTurnsTheObject) {
  GameObject* g = Object("Wheel", {0, 0});
  Rigidbody2D* b = Body(g, RigidbodyType2D::Kinematic);
  // In degrees per second: 50 steps of 0.02 s make one second, hence a turn of 90.
  b->angularVelocity = 90;
  Step(50);
  EXPECT_NEAR(b->rotation(), 90, 1e-3);
}

TEST_F(PhysicsTest, FallingBarrelEntersGroundTriggerOnTheStepItReachesIt) {
  BoxCollider2D* ground = Box("Ground", {0, 0}, {20, 1}, true);  // top at y = 0.5
  GameObject* barrel = Object("Barrel", {0, 10});
  Body(barrel);
  Record(barrel);
  GameObject* hull = Object("Hull", {0, 10}, barrel);
  // The collider sits on the child and the body on the parent, so both objects are recorded: the
  // child hears as the collider's object, then the barrel as the body's.
  hull->AddComponent<CircleCollider2D>()->radius = 0.5f;
  Record(hull);

  // First n with 10 + g*dt^2*n(n+1)/2 - 0.5 <= 0.5.
  int expectedStep = 1;
  while (10 + kG * kDt * kDt * expectedStep * (expectedStep + 1) / 2 > 1) ++expectedStep;

  // The drop to cover is 9, so n(n+1) must reach 9 / 0.001962, about 4587. 67 * 68 = 4556 falls
  // short and 68 * 69 = 4692 is enough: step 68.
  int step = 0;
  // The limit ends the loop if no contact ever comes; the step count then fails the comparison
  // below.
  while (log.empty() && step < 200) {
    Step();
    ++step;
  }
  EXPECT_EQ(step, expectedStep);
  EXPECT_EQ(Take(), (Lines{"Ground TriggerEnter Hull", "Hull TriggerEnter Ground", "Barrel TriggerEnter Ground"}));
  EXPECT_TRUE(ground->IsTouching(hull->GetComponent<CircleCollider2D>()));
  EXPECT_NEAR(hull->transform().position().y, barrel->transform().position().y, 1e-5)
      << "the child moves with the body";
}

// Moves its object into the trigger during FixedUpdate.
class Teleporter : public eng::Component {
 public:
  void FixedUpdate() override { transform().SetPosition({0, 0, 0}); }
};

TEST_F(PhysicsTest, ContactsAreFoundAfterFixedUpdateInTheSameStep) {
  Box("Zone", {0, 0}, {1, 1}, true);
  BoxCollider2D* b = Box("Walker", {9, 0});
  b->gameObject()->AddComponent<Teleporter>();
  // A whole engine step, which has to run FixedUpdate before looking for contacts. In the other
  // order Walker would still be at x = 9 and the log would be empty.
  Engine::Step(0.02);
  EXPECT_EQ(Take(), (Lines{"Zone TriggerEnter Walker", "Walker TriggerEnter Zone"}));
}

TEST_F(PhysicsTest, EngineResetForgetsContactsAndRestoresGravity) {
  // Differs from the default so that a reset which leaves gravity alone is noticed, both in the
  // value and in the fall of the new body at the end.
  Physics2D::SetGravity({0, -1});
  Box("A", {0, 0});
  Box("B", {0.5f, 0});
  Step();
  EXPECT_EQ(Physics2D::contactCount(), 1u);
  Engine::Reset();
  EXPECT_EQ(Physics2D::contactCount(), 0u);
  EXPECT_EQ(Physics2D::gravity(), Physics2D::kDefaultGravity);

  // Made after the reset, as the earlier objects belong to the scene that was cleared. One step
  // under default gravity gives y = -0.003924; the left-over gravity would give -0.0004.
  GameObject* g = Object("Barrel", {0, 0});
  Body(g);
  Step();
  EXPECT_NEAR(g->transform().position().y, kG * kDt * kDt, 1e-6);
}

}  // namespace
}  // namespace vtest
