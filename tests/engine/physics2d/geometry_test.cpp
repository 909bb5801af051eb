// Shapes in world space, overlap rules at the edges, run-time shape changes and queries.
#include <functional>
#include <limits>

#include "physics_fixture.h"

namespace vtest {
namespace {

using eng::ColliderShape2D;
using eng::Physics2D;

// --- overlap at the edges -----------------------------------------------------

struct ShapeSpec {
  // Decides which of the last two fields counts: Edges::Make reads radius when this is true and
  // size when it is false. B and C leave the unused one at zero.
  bool circle;
  Vector2 pos;
  Vector2 size;  // box
  float radius;  // circle
};
ShapeSpec B(Vector2 pos, Vector2 size) { return {false, pos, size, 0}; }
ShapeSpec C(Vector2 pos, float r) { return {true, pos, {}, r}; }

// One pair of shapes and the answer expected of it. The single flag overlap drives each check in
// the test, so a row cannot ask for one result from the direct shape test and another from the
// step.
struct EdgeCase {
  const char* name;
  ShapeSpec a, b;
  bool overlap;
};

class Edges : public PhysicsTest, public ::testing::WithParamInterface<EdgeCase> {
 protected:
  // Circle and Box return different pointer types, so one arm is cast to the base class and the
  // other then converts to it. Both helpers attach a Recorder, which the line count in the test
  // relies on.
  Collider2D* Make(const std::string& name, const ShapeSpec& s) {
    return s.circle ? static_cast<Collider2D*>(Circle(name, s.pos, s.radius)) : Box(name, s.pos, s.size);
  }
};

// Touching counts as overlapping, for pairs and for queries alike.
TEST_P(Edges, TouchingIsOverlapping) {
  const EdgeCase k = GetParam();
  Collider2D* a = Make("A", k.a);
  Collider2D* b = Make("B", k.b);
  // Asked straight from the shapes, before any step has run, and in both orders: a box against a
  // circle must give the same answer as the circle against the box.
  EXPECT_EQ(Physics2D::Overlaps(a->worldShape(), b->worldShape()), k.overlap);
  EXPECT_EQ(Physics2D::Overlaps(b->worldShape(), a->worldShape()), k.overlap);
  Step();
  EXPECT_EQ(a->IsTouching(b), k.overlap);
  // Both objects carry a recorder, so one contact writes two lines, one from each side. A pair
  // that stays apart writes none.
  EXPECT_EQ(Take().size(), k.overlap ? 2u : 0u);
}

// Box sizes are full widths: a box of size 2 at x = 0 ends at x = 1, just where one at x = 2
// begins, while one at 2.001 leaves a gap of 0.001. In the bounds-only row the circle of radius
// 4.99 at (4, 5) has bounds starting at (-0.99, 0.01), which reach into the box, yet the corner
// (1, 1) is 5 away, so a test of bounds alone would wrongly say yes. The trailing lambda turns
// each name into a test name, so names must be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, Edges,
    ::testing::Values(EdgeCase{"BoxesSharingAnEdge", B({0, 0}, {2, 2}), B({2, 0}, {2, 2}), true},
                      EdgeCase{"BoxesAHairApart", B({0, 0}, {2, 2}), B({2.001f, 0}, {2, 2}), false},
                      EdgeCase{"BoxesTouchingAtACorner", B({0, 0}, {2, 2}), B({2, 2}, {2, 2}), true},
                      EdgeCase{"CirclesTouching", C({0, 0}, 1), C({3, 0}, 2), true},
                      EdgeCase{"CirclesAHairApart", C({0, 0}, 1), C({3.001f, 0}, 2), false},
                      EdgeCase{"CircleOnABoxSide", B({0, 0}, {2, 2}), C({1.5f, 0}, 0.5f), true},
                      EdgeCase{"CircleAHairOffABoxSide", B({0, 0}, {2, 2}), C({1.501f, 0}, 0.5f), false},
                      EdgeCase{"CircleOnABoxCorner", B({0, 0}, {2, 2}), C({4, 5}, 5),
                               true},  // 3-4-5 from the corner (1,1)
                      EdgeCase{"CircleNearABoxCornerBoundsOverlapOnly", B({0, 0}, {2, 2}), C({4, 5}, 4.99f), false},
                      EdgeCase{"CircleInsideABox", B({0, 0}, {10, 10}), C({1, 1}, 0.1f), true},
                      EdgeCase{"BoxInsideACircle", C({0, 0}, 10), B({1, 1}, {1, 1}), true},
                      EdgeCase{"ZeroSizeBoxOnACircleRim", C({0, 0}, 1), B({1, 0}, {0, 0}), true}),
    [](const ::testing::TestParamInfo<EdgeCase>& i) { return std::string(i.param.name); });

// --- world shape ----------------------------------------------------------------

TEST_F(PhysicsTest, WorldShapeUsesPositionAndScaledOffsetAndSize) {
  GameObject* parent = Object("P", {5, 5});
  parent->transform().SetLocalScale({2, 2, 1});
  // Object sets the world position after parenting, so the child stands at (7, 5) itself. The
  // parent's scale of 2 then acts only on the collider's offset and size.
  GameObject* child = Object("Child", {7, 5}, parent);
  auto* box = child->AddComponent<BoxCollider2D>();
  box->size = {2, 1};
  box->offset = {0.5f, -1};
  const ColliderShape2D s = box->worldShape();
  EXPECT_FALSE(s.circle);
  // Centre: (7, 5) plus twice the offset (0.5, -1) gives (8, 3). Half size: half of twice (2, 1),
  // which is (2, 1).
  EXPECT_EQ(s.center, (Vector2{8, 3}));
  EXPECT_EQ(s.halfSize, (Vector2{2, 1}));
  const eng::Bounds2D bounds = box->bounds();
  EXPECT_EQ(bounds.min(), (Vector2{6, 2}));
  EXPECT_EQ(bounds.max(), (Vector2{10, 4}));

  // A circle takes the larger scale, whatever its sign.
  GameObject* g = Object("G", {0, 0});
  // The scale of -3 wins over 2 by its absolute value, so radius 1 becomes 3 and the bounds are 6
  // wide both ways.
  g->transform().SetLocalScale({2, -3, 1});
  auto* circle = g->AddComponent<CircleCollider2D>();
  circle->radius = 1;
  EXPECT_FLOAT_EQ(circle->worldShape().radius, 3);
  EXPECT_EQ(circle->bounds().size, (Vector2{6, 6}));
  // A negative radius counts as zero. It is not mirrored the way a negative scale is.
  circle->radius = -1;
  EXPECT_FLOAT_EQ(circle->worldShape().radius, 0);
}

TEST_F(PhysicsTest, RotationIsIgnored) {
  BoxCollider2D* box = Box("A", {0, 0}, {4, 2});
  // The offset and the unequal sides make a turn show: if rotation counted, 45 degrees would swing
  // the centre from (1, 0) to about (0.71, 0.71).
  box->offset = {1, 0};
  const ColliderShape2D before = box->worldShape();
  box->transform().SetEulerZ(45);
  const ColliderShape2D after = box->worldShape();
  EXPECT_EQ(after.center, before.center);
  EXPECT_EQ(after.halfSize, before.halfSize);
}

// --- changes at run time -----------------------------------------------------------

struct ChangeCase {
  const char* name;
  // Chooses the collider B gets. The lambdas cast without a check, so a row that uses radius needs
  // true here and a row that uses size needs false.
  bool circle;
  // Here grow means whatever brings B into contact with A, even a mere shift of the offset, and
  // shrink puts back the starting shape.
  std::function<void(Collider2D*)> grow, shrink;
};

class RuntimeChange : public PhysicsTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(RuntimeChange, TakesEffectOnTheNextStep) {
  const ChangeCase& k = GetParam();
  Box("A", {0, 0});  // spans x in [-0.5, 0.5]
  // Box or circle, B spans x in [2.5, 3.5] at first, which leaves a gap of 2 to A's right side.
  Collider2D* b = k.circle ? static_cast<Collider2D*>(Circle("B", {3, 0}, 0.5f)) : Box("B", {3, 0});
  Step();
  ASSERT_TRUE(Take().empty());

  k.grow(b);
  // The change by itself calls nobody. Contact calls are made during a step, so the log must still
  // be empty here.
  EXPECT_TRUE(Take().empty());
  Step();
  // The order is part of the check: A, created first, hears of the contact before B does, on exit
  // as on enter.
  EXPECT_EQ(Take(), (Lines{"A CollisionEnter B", "B CollisionEnter A"}));
  k.shrink(b);
  Step();
  EXPECT_EQ(Take(), (Lines{"A CollisionExit B", "B CollisionExit A"}));
}

// Every grow step carries B across A's right side at 0.5. An offset of -2.5 puts its centre at
// 0.5, so it spans 0 to 1; a width of 6, a radius of 3 or a scale of 6 on a unit box each span 0
// to 6.
INSTANTIATE_TEST_SUITE_P(Changes, RuntimeChange,
                         ::testing::Values(ChangeCase{"BoxOffset", false,
                                                      [](Collider2D* c) {
                                                        c->offset = {-2.5f, 0};
                                                      },
                                                      [](Collider2D* c) {
                                                        c->offset = {0, 0};
                                                      }},
                                           ChangeCase{"CircleOffset", true,
                                                      [](Collider2D* c) {
                                                        c->offset = {-2.5f, 0};
                                                      },
                                                      [](Collider2D* c) {
                                                        c->offset = {0, 0};
                                                      }},
                                           ChangeCase{"BoxSize", false,
                                                      [](Collider2D* c) {
                                                        static_cast<BoxCollider2D*>(c)->size = {6, 1};
                                                      },
                                                      [](Collider2D* c) {
                                                        static_cast<BoxCollider2D*>(c)->size = {1, 1};
                                                      }},
                                           ChangeCase{
                                               "CircleRadius", true,
                                               [](Collider2D* c) { static_cast<CircleCollider2D*>(c)->radius = 3; },
                                               [](Collider2D* c) { static_cast<CircleCollider2D*>(c)->radius = 0.5f; }},
                                           ChangeCase{"ObjectScale", false,
                                                      [](Collider2D* c) {
                                                        c->transform().SetLocalScale({6, 1, 1});
                                                      },
                                                      [](Collider2D* c) {
                                                        c->transform().SetLocalScale({1, 1, 1});
                                                      }}),
                         [](const ::testing::TestParamInfo<ChangeCase>& i) { return std::string(i.param.name); });

// A collider's shape is made of what lies above it too. Each row changes
// something above a unit's collider (never the collider or its own transform)
// after two quiet steps, and the next step must see the unit where it now is.
// The field holds a lane at (3, 0), the lane the unit at its origin, 3 away
// from A; another lane waits at A.
TEST_F(PhysicsTest, ShapesFollowEveryChangeAboveTheCollider) {
  struct Case {
    const char* what;
    // Each change is handed all four objects and uses those it needs. The unit's collider is not
    // passed, in keeping with the rule above.
    std::function<void(GameObject* field, GameObject* lane, GameObject* unit, GameObject* other)> change;
    bool touching;
  };
  // Where the unit ends up, against A's span of -0.5 to 0.5: a lane at 0.25 gives -0.25 to 0.75; a
  // field at -3 brings the lane to 0; a lane scaled by 6 gives 0 to 6; a field scaled by 0.1 puts
  // the lane at 0.3 and shrinks the unit to 0.25 to 0.35. SetParent with false keeps the local
  // position, here (0, 0), so the unit lands on A instead of staying at 3.
  const Case cases[] = {
      {"lane moved onto A", [](auto*, auto* lane, auto*, auto*) { lane->transform().SetLocalPosition({0.25f, 0, 0}); },
       true},
      {"field moved, the lane with it", [](auto* field, auto*, auto*, auto*) { field->transform().SetPosition({-3, 0, 0}); },
       true},
      {"lane scaled until the unit reaches A",
       [](auto*, auto* lane, auto*, auto*) { lane->transform().SetLocalScale({6, 1, 1}); }, true},
      {"field scaled, the lane's place and the unit with it",
       [](auto* field, auto*, auto*, auto*) { field->transform().SetLocalScale({0.1f, 0.1f, 1}); }, true},
      {"unit taken to the lane at A", [](auto*, auto*, auto* unit, auto* other) { unit->SetParent(other, false); },
       true},
      {"lane moved further away", [](auto*, auto* lane, auto*, auto*) { lane->transform().SetLocalPosition({9, 0, 0}); },
       false},
      {"lane turned (shapes do not turn)", [](auto*, auto* lane, auto*, auto*) { lane->transform().SetLocalEulerZ(90); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp runs once for the whole test, not once per row, so each row clears away the objects
    // and log lines of the one before.
    eng::Engine::Reset();
    log.clear();
    BoxCollider2D* a = Box("A", {0, 0});
    GameObject* field = Object("Field", {0, 0});
    GameObject* lane = Object("Lane", {3, 0}, field);
    GameObject* other = Object("OtherLane", {0, 0});
    // Created at the lane's own position, so its local position is zero. It gets no recorder,
    // which is why the result is read through IsTouching and not from the log.
    GameObject* unit = Object("Unit", {3, 0}, lane);
    auto* box = unit->AddComponent<BoxCollider2D>();
    Step(2);
    // Every row must start apart; otherwise a contact left over from before the change could pass
    // for its result.
    ASSERT_FALSE(a->IsTouching(box));
    c.change(field, lane, unit, other);
    Step();
    EXPECT_EQ(a->IsTouching(box), c.touching);
    // The contact state kept by the step and the shape worked out on request must agree, so an
    // outdated shape on either side shows up.
    EXPECT_TRUE(eng::Physics2D::Overlaps(a->worldShape(), box->worldShape()) == c.touching);
  }
}

// --- queries ---------------------------------------------------------------------

TEST_F(PhysicsTest, OverlapQueriesReturnTakingPartCollidersInIdOrder) {
  // Created first, so it has the lowest id although its name and place come last. The expected
  // order c, a, b thus cannot be mistaken for one by name or by position. It is also a trigger,
  // which queries return like any other collider.
  BoxCollider2D* c = Box("C", {3, 0}, {1, 1}, true);
  CircleCollider2D* a = Circle("A", {0, 0}, 0.5f);
  BoxCollider2D* b = Box("B", {1, 0});
  BoxCollider2D* off = Box("Off", {1.5f, 0});
  // Off lies in the middle of the first circle, so only its being disabled keeps it out of the
  // results.
  off->SetEnabled(false);
  // The circle reaches from 0 to 3: A's and C's borders included.
  EXPECT_EQ(Physics2D::OverlapCircleAll({1.5f, 0}, 1.5f), (std::vector<Collider2D*>{c, a, b}));
  // The single form gives the first entry of the full list, the oldest collider, not the nearest
  // one.
  EXPECT_EQ(Physics2D::OverlapCircle({1.5f, 0}, 1.5f), c);
  // Reaches from 1.51 to 2.49, between B's end at 1.5 and C's start at 2.5. Only the disabled Off
  // lies there.
  EXPECT_EQ(Physics2D::OverlapCircleAll({2, 0}, 0.49f), (std::vector<Collider2D*>{}));
  // The second argument is a full size: the box ends at x = 0.5, exactly where B begins.
  EXPECT_EQ(Physics2D::OverlapBoxAll({0, 0}, {1, 1}), (std::vector<Collider2D*>{a, b}));

  EXPECT_EQ(Physics2D::OverlapPoint({0.5f, 0}), a) << "a point on two borders gives the older collider";
  EXPECT_EQ(Physics2D::OverlapPointAll({0.5f, 0}), (std::vector<Collider2D*>{a, b}));
  EXPECT_EQ(Physics2D::OverlapPoint({0, 2}), nullptr);
  // The exact corner of B still counts as inside.
  EXPECT_TRUE(b->OverlapPoint({1.5f, 0.5f}));
  EXPECT_FALSE(b->OverlapPoint({1.51f, 0}));
  EXPECT_TRUE(off->OverlapPoint({1.5f, 0})) << "the collider's own test ignores whether it is on";
}

TEST_F(PhysicsTest, BrokenPositionNeverPairsAndNeverAnswers) {
  Box("A", {0, 0}, {100, 100});
  BoxCollider2D* bad = Box("Bad", {0, 0});
  // Only x is spoiled; the rest of the position stays as it was, so a single NaN has to be enough
  // to take the collider out.
  Vector3 p = bad->transform().localPosition();
  p.x = std::numeric_limits<float>::quiet_NaN();
  bad->transform().SetLocalPosition(p);
  Step(2);
  // A covers the origin, where Bad stood, so a pair would be logged had the NaN been let through.
  EXPECT_TRUE(Take().empty());
  // The one answer is A. The circle is wide enough for everything, so Bad is missing because of
  // its position and not for being out of reach.
  EXPECT_EQ(Physics2D::OverlapCircleAll({0, 0}, 1000).size(), 1u);
  EXPECT_TRUE(Physics2D::OverlapCircleAll({0, std::numeric_limits<float>::infinity()}, 1).empty());
}

}  // namespace
}  // namespace vtest
