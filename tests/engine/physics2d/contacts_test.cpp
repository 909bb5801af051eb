// Contact calls: which pairs begin and end, when, in what order, and who is called.
#include <algorithm>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>

#include "physics_fixture.h"

namespace vtest {
namespace {

using eng::Engine;
using eng::Physics2D;
using eng::Rigidbody2D;

// --- enter / exit ------------------------------------------------------------

struct KindCase {
  bool aTrigger, bTrigger;
  // The middle word of the recorder's lines. A trigger on either side is enough for trigger calls;
  // two solid colliders give collision calls.
  const char* enter;
  const char* exit;
};

class ContactKind : public PhysicsTest, public ::testing::WithParamInterface<KindCase> {};

// Takes one pair through its whole life: apart, overlapping, still overlapping, apart again. Take
// is expected to empty the log, so each check sees just the calls made since the one before.
TEST_P(ContactKind, EnterOnceWhileOverlappingThenExitOnce) {
  const KindCase k = GetParam();
  BoxCollider2D* a = Box("A", {0, 0}, {1, 1}, k.aTrigger);
  BoxCollider2D* b = Box("B", {5, 0}, {1, 1}, k.bTrigger);
  Step();
  EXPECT_TRUE(Take().empty());

  // The half widths add up to 1, so a distance of 0.5 overlaps, while the 5 before and the 3 later
  // are apart.
  b->transform().SetPosition({0.5f, 0, 0});
  EXPECT_TRUE(Take().empty()) << "nothing happens before the next physics step";
  Step();
  const std::string en = k.enter, ex = k.exit;
  // Both sides are called, A first, because the collider with the lower id comes first and A was
  // created first.
  EXPECT_EQ(Take(), (Lines{"A " + en + " B", "B " + en + " A"}));
  EXPECT_TRUE(a->IsTouching(b));
  EXPECT_TRUE(b->IsTouching(a));
  EXPECT_EQ(Physics2D::contactCount(), 1u);

  Step(5);
  EXPECT_TRUE(Take().empty()) << "a lasting overlap is reported once";

  b->transform().SetPosition({3, 0, 0});
  Step();
  EXPECT_EQ(Take(), (Lines{"A " + ex + " B", "B " + ex + " A"}));
  EXPECT_FALSE(a->IsTouching(b));
  Step(3);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(Physics2D::contactCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ContactKind,
                         ::testing::Values(KindCase{true, false, "TriggerEnter", "TriggerExit"},
                                           KindCase{false, true, "TriggerEnter", "TriggerExit"},
                                           KindCase{true, true, "TriggerEnter", "TriggerExit"},
                                           KindCase{false, false, "CollisionEnter", "CollisionExit"}),
                         [](const ::testing::TestParamInfo<KindCase>& i) {
                           // Gives names such as TriggerWithSolid. The four rows are the four
                           // combinations of the two flags, so the names are distinct, as the test
                           // library demands.
                           return std::string(i.param.aTrigger ? "Trigger" : "Solid") + "With" +
                                  (i.param.bTrigger ? "Trigger" : "Solid");
                         });

TEST_F(PhysicsTest, ExitIsOfTheSameKindAsTheEnterEvenIfIsTriggerChangedMeanwhile) {
  BoxCollider2D* a = Box("A", {0, 0}, {1, 1}, true);
  BoxCollider2D* b = Box("B", {0.5f, 0});
  Step();
  EXPECT_EQ(Take(), (Lines{"A TriggerEnter B", "B TriggerEnter A"}));
  // Both colliders are solid by the time they part, so an exit kind worked out from the current
  // flags would be CollisionExit. The kind has to be remembered from the enter.
  a->isTrigger = false;
  b->transform().SetPosition({4, 0, 0});
  Step();
  EXPECT_EQ(Take(), (Lines{"A TriggerExit B", "B TriggerExit A"}));
}

// --- who is called ---------------------------------------------------------

TEST_F(PhysicsTest, ContactCallsReachEveryComponentIncludingDisabledOnes) {
  Box("A", {0, 0});
  BoxCollider2D* b = Box("B", {5, 0});
  Record(b->gameObject());  // a second recorder
  // Switching the recorders off must not silence them. B then has two lines per contact, one for
  // each of its recorders, while A has one.
  for (auto* r : b->gameObject()->GetComponents<Recorder>()) r->SetEnabled(false);

  b->transform().SetPosition({0.5f, 0, 0});
  Step();
  EXPECT_EQ(Take(), (Lines{"A CollisionEnter B", "B CollisionEnter A", "B CollisionEnter A"}));
  b->transform().SetPosition({5, 0, 0});
  Step();
  EXPECT_EQ(Take(), (Lines{"A CollisionExit B", "B CollisionExit A", "B CollisionExit A"}));
}

TEST_F(PhysicsTest, ColliderOnChildOfBodyReportsToChildAndBodyObject) {
  // A unit: a body with its own box and a child "Range" trigger.
  GameObject* unit = Object("Unit", {0, 0});
  // Kinematic, so that gravity does not carry the unit away between the steps.
  auto* body = unit->AddComponent<Rigidbody2D>();
  body->bodyType = eng::RigidbodyType2D::Kinematic;
  unit->AddComponent<BoxCollider2D>();
  Record(unit);
  GameObject* range = Object("Range", {0, 0}, unit);
  auto* rangeCol = range->AddComponent<CircleCollider2D>();
  rangeCol->radius = 3;
  rangeCol->isTrigger = true;
  Record(range);
  Step();
  EXPECT_TRUE(Take().empty()) << "colliders of one body never pair";
  EXPECT_EQ(rangeCol->attachedRigidbody(), body);

  // This box spans x from 2 to 3 and so reaches into the range's radius of 3.
  BoxCollider2D* enemy = Box("Enemy", {2.5f, 0});
  Step();
  // Only the range reaches the enemy; the unit's object hears of it as the body's owner.
  EXPECT_EQ(Take(), (Lines{"Range TriggerEnter Enemy", "Unit TriggerEnter Enemy", "Enemy TriggerEnter Range"}));
  // Enemy has no body on itself or above it, and in that case the answer is null. It also hears of
  // the contact once, from Range, not a second time from Unit.
  EXPECT_EQ(enemy->attachedRigidbody(), nullptr);
}

// The body a collider moves with is kept between physics steps: every change
// that can give another answer must be seen at once.
TEST_F(PhysicsTest, TheAttachedBodyFollowsEveryChangeOfComponentsAndParents) {
  GameObject* carrierA = Object("CarrierA", {0, 0});
  GameObject* carrierB = Object("CarrierB", {0, 0});
  GameObject* shot = Object("Shot", {0, 0});
  auto* col = shot->AddComponent<BoxCollider2D>();
  Rigidbody2D* bodyA = carrierA->AddComponent<Rigidbody2D>();
  Rigidbody2D* bodyB = carrierB->AddComponent<Rigidbody2D>();
  // Filled in by a later row. The rows capture the pointers by reference, so each reads the value
  // left by the rows before it.
  Rigidbody2D* own = nullptr;
  // The expected body is a function, not a value, because the table is built before any change is
  // applied: bodyB is replaced and own is still null at that time.
  struct Change {
    const char* what;
    std::function<void()> apply;
    std::function<Rigidbody2D*()> expected;
  };
  // The rows build on one another and must stay in this order. For example, destroying the shot's
  // own body must bring back B's new body, because the shot still hangs under B and the nearest
  // body wins.
  const std::vector<Change> changes = {
      {"no body anywhere", [] {}, [] { return nullptr; }},
      {"placed under A", [&] { shot->SetParent(carrierA); }, [&] { return bodyA; }},
      {"moved under B", [&] { shot->SetParent(carrierB); }, [&] { return bodyB; }},
      {"B's body destroyed", [&] { eng::DestroyImmediate(bodyB); }, [] { return nullptr; }},
      {"B gets a new body", [&] { bodyB = carrierB->AddComponent<Rigidbody2D>(); }, [&] { return bodyB; }},
      {"its own body added", [&] { own = shot->AddComponent<Rigidbody2D>(); }, [&] { return own; }},
      {"its own body destroyed", [&] { eng::DestroyImmediate(own); }, [&] { return bodyB; }},
      {"back under A", [&] { shot->SetParent(carrierA); }, [&] { return bodyA; }},
      {"back at the root", [&] { shot->SetParent(nullptr); }, [] { return nullptr; }},
  };
  for (const Change& c : changes) {
    c.apply();
    // Asked before the step as well as after it. If the answer were refreshed by the step alone,
    // the first of the two checks would fail.
    EXPECT_EQ(col->attachedRigidbody(), c.expected()) << c.what;
    Step();
    EXPECT_EQ(col->attachedRigidbody(), c.expected()) << c.what << ", after a step";
  }
}

// The kept body is looked up again only after a change of the collider's own
// lineage: a body coming or going on its object or an ancestor, or one of them
// changing parent. Changes elsewhere, or of other components, keep it; each
// row's `done` proves that its change did happen.
TEST_F(PhysicsTest, TheAttachedBodyIsLookedUpAgainOnlyWhenItsLineageChanged) {
  GameObject* carrier = Object("Carrier", {0, 0});
  // The lineage under test is Shot, then Mount, then Carrier. Sibling shares the mount but is no
  // ancestor of Shot, and Elsewhere and Stranger are roots outside it.
  GameObject* mount = Object("Mount", {0, 0}, carrier);
  GameObject* shot = Object("Shot", {0, 0}, mount);
  auto* col = shot->AddComponent<BoxCollider2D>();
  GameObject* sibling = Object("Sibling", {0, 0}, mount);
  GameObject* elsewhere = Object("Elsewhere", {5, 0});
  GameObject* stranger = Object("Stranger", {9, 0});
  Rigidbody2D* carried = nullptr;
  Rigidbody2D* mounted = nullptr;
  Recorder* note = nullptr;
  GameObject* passerBy = nullptr;
  struct Change {
    const char* what;
    std::function<void()> apply;
    std::function<bool()> done;
    // True for rows that must cost exactly one new look-up, false for rows that must cost none.
    bool looksUp;
    std::function<Rigidbody2D*()> expected;
  };
  // Each row starts from the state the last one left. Once the grandparent has a body it stays the
  // answer, even when switched off, until the parent gets a nearer one; destroying that one makes
  // the grandparent's body the answer again.
  const std::vector<Change> changes = {
      {"physics steps alone", [] { Step(3); }, [] { return true; }, false, [] { return nullptr; }},
      {"a body on an unrelated object", [&] { elsewhere->AddComponent<Rigidbody2D>(); },
       [&] { return elsewhere->GetComponent<Rigidbody2D>() != nullptr; }, false, [] { return nullptr; }},
      {"another kind of component on its object", [&] { note = Record(shot); },
       [&] { return shot->GetComponent<Recorder>() == note; }, false, [] { return nullptr; }},
      {"a body on the grandparent", [&] { carried = carrier->AddComponent<Rigidbody2D>(); },
       [&] { return carried != nullptr; }, true, [&] { return carried; }},
      {"another kind of component destroyed on its object", [&] { eng::DestroyImmediate(note); },
       [&] { return shot->GetComponent<Recorder>() == nullptr; }, false, [&] { return carried; }},
      {"a sibling moved away", [&] { sibling->SetParent(elsewhere); }, [&] { return sibling->parent() == elsewhere; },
       false, [&] { return carried; }},
      {"a collider object made and destroyed elsewhere",
       [&] {
         passerBy = Object("PasserBy", {9, 0});
         passerBy->AddComponent<BoxCollider2D>();
         // The step lets physics see the passing collider before it is destroyed, so the row
         // covers its arrival as well as its leaving.
         Step();
         eng::DestroyImmediate(passerBy);
       },
       [&] { return passerBy->IsDestroyed(); }, false, [&] { return carried; }},
      {"an unrelated object destroyed", [&] { eng::DestroyImmediate(stranger); },
       [&] { return stranger->IsDestroyed(); }, false, [&] { return carried; }},
      {"the grandparent's body switched off", [&] { carried->SetEnabled(false); }, [&] { return !carried->enabled(); },
       false, [&] { return carried; }},
      {"a body on the parent, nearer", [&] { mounted = mount->AddComponent<Rigidbody2D>(); },
       [&] { return mounted != nullptr; }, true, [&] { return mounted; }},
      {"the parent's body destroyed", [&] { eng::DestroyImmediate(mounted); },
       [&] { return mount->GetComponent<Rigidbody2D>() == nullptr; }, true, [&] { return carried; }},
      {"the parent moved under a body-less root", [&] { mount->SetParent(nullptr); },
       [&] { return mount->parent() == nullptr; }, true, [] { return nullptr; }},
      {"the parent moved under a body's object", [&] { mount->SetParent(elsewhere); },
       [&] { return mount->parent() == elsewhere; }, true, [&] { return elsewhere->GetComponent<Rigidbody2D>(); }},
  };
  // Besides checking the answer, this first query gets the initial look-up out of the way, so the
  // first row is not charged for it.
  EXPECT_EQ(col->attachedRigidbody(), nullptr);
  for (const Change& c : changes) {
    // Read before the change, so the difference covers the change, the step and the query
    // together. One change may cost a single look-up in all, not one for the step and another for
    // the query.
    const std::uint64_t before = col->bodyLookUpsInternal();
    c.apply();
    // Stops the test at once, because the later rows rely on this change having taken place.
    ASSERT_TRUE(c.done()) << c.what;
    Step();
    EXPECT_EQ(col->attachedRigidbody(), c.expected()) << c.what;
    EXPECT_EQ(col->bodyLookUpsInternal() - before, c.looksUp ? 1u : 0u) << c.what;
  }
}
// No body is involved here: sharing an object is enough to keep two colliders from pairing.
TEST_F(PhysicsTest, CollidersOnOneObjectNeverPair) {
  BoxCollider2D* a = Box("A", {0, 0});
  a->gameObject()->AddComponent<CircleCollider2D>();
  Step(2);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(Physics2D::contactCount(), 0u);
}

// Overlapping colliders pair unless they are on one object or move with one
// body. Every row puts two colliders at the origin, each on an object of its
// own layout (0 and 6: roots of their own; 1: the root carrying body 1; 2 and
// 3: children of that root; 4: the root carrying body 2; 5: a child of that
// root); a body's colliders include those of its children.
TEST_F(PhysicsTest, OverlappingCollidersPairUnlessOnOneObjectOrOneBody) {
  struct Case {
    const char* what;
    int a, b;  // where each collider sits, as above
    bool pair;
  };
  const Case cases[] = {
      {"two plain objects", 0, 6, true},
      {"one plain object twice", 0, 0, false},
      {"a body's object twice", 1, 1, false},
      {"a body's object and its child", 1, 2, false},
      {"two children of one body", 2, 3, false},
      {"one child twice", 2, 2, false},
      {"children of two bodies", 2, 5, true},
      {"the objects of two bodies", 1, 4, true},
      {"a body's child and a plain object", 3, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from an empty scene; otherwise the colliders of the case before would also
    // lie at the origin and raise the contact count.
    eng::Engine::Reset();
    GameObject* body1 = Object("Body1", {0, 0});
    GameObject* body2 = Object("Body2", {0, 0});
    // Kinematic, so that neither body falls away from the plain objects during the steps.
    for (GameObject* g : {body1, body2}) g->AddComponent<eng::Rigidbody2D>()->bodyType = eng::RigidbodyType2D::Kinematic;
    // The position in this array is the layout number used by the cases, so entries cannot be
    // reordered without changing the table.
    GameObject* at[] = {Object("Plain", {0, 0}), body1, Object("Child1", {0, 0}, body1),
                        Object("Child1b", {0, 0}, body1), body2, Object("Child2", {0, 0}, body2),
                        Object("OtherPlain", {0, 0})};
    // A box and a circle, so that the cases which use one object twice still have two distinct
    // colliders to ask about.
    auto* first = at[c.a]->AddComponent<BoxCollider2D>();
    auto* second = at[c.b]->AddComponent<CircleCollider2D>();
    Step(2);
    EXPECT_EQ(first->IsTouching(second), c.pair);
    EXPECT_EQ(Physics2D::contactCount(), c.pair ? 1u : 0u);
    // Without this, a row that expects no pair could pass just because the shapes missed each
    // other.
    EXPECT_TRUE(Physics2D::Overlaps(first->worldShape(), second->worldShape())) << "the two must overlap";
  }
}

// --- switching on ----------------------------------------------------------

enum class SwitchOn { EnableCollider, ActivateObject, ActivateParent, AddCollider };

class SwitchOnWhileOverlapping : public PhysicsTest, public ::testing::WithParamInterface<SwitchOn> {};

TEST_P(SwitchOnWhileOverlapping, BeginsContactOnTheNextStep) {
  Box("A", {0, 0}, {1, 1}, true);
  GameObject* parent = Object("P", {0, 0});
  GameObject* b = Object("B", {0.5f, 0}, parent);
  Record(b);
  // Stays null for AddCollider. Both switches below leave it untouched in that case, and the
  // second adds the collider instead.
  BoxCollider2D* bc = nullptr;
  if (GetParam() != SwitchOn::AddCollider) bc = b->AddComponent<BoxCollider2D>();
  // Takes the collider out before the first step, so no contact has begun and none needs to end.
  switch (GetParam()) {
    case SwitchOn::EnableCollider:
      bc->SetEnabled(false);
      break;
    case SwitchOn::ActivateObject:
      b->SetActive(false);
      break;
    case SwitchOn::ActivateParent:
      parent->SetActive(false);
      break;
    case SwitchOn::AddCollider:
      break;
  }
  Step(3);
  EXPECT_TRUE(Take().empty()) << "a collider that is off never pairs";

  switch (GetParam()) {
    case SwitchOn::EnableCollider:
      bc->SetEnabled(true);
      break;
    case SwitchOn::ActivateObject:
      b->SetActive(true);
      break;
    case SwitchOn::ActivateParent:
      parent->SetActive(true);
      break;
    case SwitchOn::AddCollider:
      b->AddComponent<BoxCollider2D>();
      break;
  }
  // Switching on makes no calls by itself. The overlap is found by the next step, unlike switching
  // off, which ends contacts at once.
  EXPECT_TRUE(Take().empty());
  Step();
  EXPECT_EQ(Take(), (Lines{"A TriggerEnter B", "B TriggerEnter A"}));
  Step(2);
  EXPECT_TRUE(Take().empty());
}

std::string SwitchOnName(const ::testing::TestParamInfo<SwitchOn>& i) {
  // Indexed by the enum's value, so the order must follow SwitchOn.
  const char* names[] = {"EnableCollider", "ActivateObject", "ActivateParent", "AddCollider"};
  return names[int(i.param)];
}

INSTANTIATE_TEST_SUITE_P(Ways, SwitchOnWhileOverlapping,
                         ::testing::Values(SwitchOn::EnableCollider, SwitchOn::ActivateObject, SwitchOn::ActivateParent,
                                           SwitchOn::AddCollider),
                         SwitchOnName);

TEST_F(PhysicsTest, ColliderOnInactiveObjectNeverPairsNorAnswersQueries) {
  Box("A", {0, 0}, {4, 4});
  GameObject* hidden = Object("Hidden", {0, 0});
  // The object is off before its collider is added, and the child is created under it afterwards,
  // so neither collider has ever been active.
  hidden->SetActive(false);
  Record(hidden);
  auto* c = hidden->AddComponent<CircleCollider2D>();
  c->isTrigger = true;
  GameObject* child = Object("Child", {0, 0}, hidden);
  Record(child);
  child->AddComponent<BoxCollider2D>();
  Step(5);
  EXPECT_TRUE(Take().empty());
  // Three colliders lie over the origin, but A is the one that may answer.
  EXPECT_EQ(Physics2D::OverlapPointAll({0, 0}).size(), 1u);
}

// --- switching off and destroying ------------------------------------------

enum class Off {
  DisableCollider,
  DeactivateObject,
  DeactivateParent,
  DestroyImmediateObject,
  DestroyObjectAtEndOfFrame,
  DestroyColliderOnly,
  DestroyParent,
};

struct OffCase {
  Off how;
  // A's line is in every row, since A outlives each way of switching off. B's line is there only
  // when B's object lives on.
  Lines calls;  // the exit calls made at once
};

class SwitchOff : public PhysicsTest, public ::testing::WithParamInterface<OffCase> {};

TEST_P(SwitchOff, EndsContactAtOnceAndOnlyOnce) {
  const OffCase k = GetParam();
  BoxCollider2D* a = Box("A", {0, 0}, {1, 1}, true);
  GameObject* parent = Object("P", {0, 0});
  // The parent is recorded to show that it hears nothing: it carries no body, so a contact of its
  // child is not passed up to it, and no expected line names P.
  Record(parent);
  GameObject* b = Object("B", {0.5f, 0}, parent);
  Record(b);
  auto* bc = b->AddComponent<BoxCollider2D>();
  Step();
  EXPECT_EQ(Take(), (Lines{"A TriggerEnter B", "B TriggerEnter A"}));

  // The survivor must be able to use the other collider during the exit call.
  std::string seenTag;
  // Runs inside the exit call, also when B is being destroyed, so the tag has to be readable at
  // that time. The tag is set after the enter, which means the value cannot come from an earlier
  // copy.
  a->GetComponent<Recorder>()->onExit = [&](Collider2D* other) { seenTag = other->tag(); };
  b->tag = "Enemy";

  switch (k.how) {
    case Off::DisableCollider:
      bc->SetEnabled(false);
      break;
    case Off::DeactivateObject:
      b->SetActive(false);
      break;
    case Off::DeactivateParent:
      parent->SetActive(false);
      break;
    case Off::DestroyImmediateObject:
      eng::DestroyImmediate(b);
      break;
    case Off::DestroyObjectAtEndOfFrame:
      eng::Destroy(b);
      EXPECT_TRUE(Take().empty()) << "a deferred destroy ends the contact when it happens";
      Engine::Step(0.02);  // its physics step still sees the pair; the destroy at the end of the frame ends it
      break;
    case Off::DestroyColliderOnly:
      eng::DestroyImmediate(bc);
      break;
    case Off::DestroyParent:
      eng::DestroyImmediate(parent);
      break;
  }
  EXPECT_EQ(Take(), k.calls);
  EXPECT_EQ(seenTag, "Enemy");
  EXPECT_EQ(Physics2D::contactCount(), 0u);
  // The contact was already ended outside the step, so the step must not find it missing and
  // report a second exit.
  Step(3);
  EXPECT_TRUE(Take().empty()) << "no later step reports the ended contact again";
}

std::string OffCaseName(const ::testing::TestParamInfo<OffCase>& i) {
  // Indexed by the enum's value. Keep the order of Off, or the tests run under the wrong names.
  const char* names[] = {"DisableCollider",     "DeactivateObject",    "DeactivateParent", "DestroyImmediateObject",
                         "DestroyAtEndOfFrame", "DestroyColliderOnly", "DestroyParent"};
  return names[int(i.param.how)];
}

INSTANTIATE_TEST_SUITE_P(Ways, SwitchOff,
                         ::testing::Values(
                             // Both objects live on: both hear of it.
                             OffCase{Off::DisableCollider, {"A TriggerExit B", "B TriggerExit A"}},
                             OffCase{Off::DeactivateObject, {"A TriggerExit B", "B TriggerExit A"}},
                             OffCase{Off::DeactivateParent, {"A TriggerExit B", "B TriggerExit A"}},
                             OffCase{Off::DestroyColliderOnly, {"A TriggerExit B", "B TriggerExit A"}},
                             // The destroyed object is not called; the survivor is.
                             OffCase{Off::DestroyImmediateObject, {"A TriggerExit B"}},
                             OffCase{Off::DestroyObjectAtEndOfFrame, {"A TriggerExit B"}},
                             OffCase{Off::DestroyParent, {"A TriggerExit B"}}),
                         OffCaseName);

TEST_F(PhysicsTest, DestroyingTheOtherSideEndsTheContactForTheSurvivor) {
  BoxCollider2D* a = Box("A", {0, 0}, {1, 1}, true);
  Box("B", {0.5f, 0});
  Step();
  Take();
  // The mirror of the cases above: here the side with the lower id goes away, and the higher one
  // must still get its exit.
  eng::DestroyImmediate(a->gameObject());
  EXPECT_EQ(Take(), (Lines{"B TriggerExit A"}));
  Step(2);
  EXPECT_TRUE(Take().empty());
}

TEST_F(PhysicsTest, ReenabledColliderBeginsAgain) {
  Box("A", {0, 0});
  BoxCollider2D* b = Box("B", {0.5f, 0});
  Step();
  Take();
  b->SetEnabled(false);
  // No step runs between off and on. The exit has been sent all the same, so the contact is not
  // carried on silently: the next step has to begin it anew.
  b->SetEnabled(true);
  EXPECT_EQ(Take(), (Lines{"A CollisionExit B", "B CollisionExit A"}));
  Step();
  EXPECT_EQ(Take(), (Lines{"A CollisionEnter B", "B CollisionEnter A"}));
}

TEST_F(PhysicsTest, NonSimulatedBodyTakesItsCollidersOutOnTheNextStep) {
  Box("A", {0, 0}, {1, 1}, true);
  BoxCollider2D* b = Box("B", {0.5f, 0});
  auto* body = b->gameObject()->AddComponent<Rigidbody2D>();
  body->bodyType = eng::RigidbodyType2D::Kinematic;
  Step();
  Take();
  // Unlike SetEnabled, setting this flag ends nothing at once; the step after it notices the
  // change and sends the exits.
  body->simulated = false;
  Step();
  EXPECT_EQ(Take(), (Lines{"A TriggerExit B", "B TriggerExit A"}));
  // The point is B's centre and lies on A's right border. With B taken out of the simulation, A is
  // the one collider left to answer.
  EXPECT_TRUE(Physics2D::OverlapPointAll({0.5f, 0}).size() == 1u);
  body->simulated = true;
  Step();
  EXPECT_EQ(Take(), (Lines{"A TriggerEnter B", "B TriggerEnter A"}));
}

// --- order -----------------------------------------------------------------

TEST_F(PhysicsTest, SimultaneousContactsComeInIdOrderExitsFirst) {
  // Created so that creation order differs from left-to-right order.
  BoxCollider2D* c1 = Box("C1", {10, 0});
  BoxCollider2D* c2 = Box("C2", {0, 0});
  BoxCollider2D* c3 = Box("C3", {20, 0});
  BoxCollider2D* c4 = Box("C4", {-10, 0});
  // The expected order below rests on ids that rise in order of creation, so this is checked
  // before anything else is concluded.
  ASSERT_LT(c1->GetInstanceID(), c2->GetInstanceID());
  ASSERT_LT(c3->GetInstanceID(), c4->GetInstanceID());

  // Moved first and further left, yet its pair is reported second: neither the order of the moves
  // nor the place along x decides, only the ids.
  c4->transform().SetPosition({0.5f, 0, 0});   // (C2, C4) begins
  c3->transform().SetPosition({10.5f, 0, 0});  // (C1, C3) begins
  Step();
  EXPECT_EQ(Take(), (Lines{"C1 CollisionEnter C3", "C3 CollisionEnter C1",  //
                           "C2 CollisionEnter C4", "C4 CollisionEnter C2"}));

  // In one step: (C2, C4) and (C1, C3) end, (C1, C2) and (C3, C4) begin.
  c2->transform().SetPosition({9.5f, 0, 0});
  c3->transform().SetPosition({30, 0, 0});
  c4->transform().SetPosition({30.5f, 0, 0});
  Step();
  // All exits come before the enters, and each group is sorted by lower id, then higher id. By ids
  // alone (C1, C2) would come before (C1, C3), but it is an enter and has to wait.
  EXPECT_EQ(Take(), (Lines{"C1 CollisionExit C3", "C3 CollisionExit C1",    //
                           "C2 CollisionExit C4", "C4 CollisionExit C2",    //
                           "C1 CollisionEnter C2", "C2 CollisionEnter C1",  //
                           "C3 CollisionEnter C4", "C4 CollisionEnter C3"}));
}

TEST_F(PhysicsTest, SameSceneGivesSameCallsEveryRun) {
  auto run = [this] {
    Engine::Reset();
    log.clear();
    // A fixed seed inside the lambda, so both runs draw the same numbers and build the same scene.
    eng::RandomStream rng(7);
    for (int i = 0; i < 40; ++i) {
      // Drawn in separate initialisers, which run in order. As plain function arguments the two
      // draws could happen in either order.
      const float x = rng.Range(0.f, 10.f), y = rng.Range(0.f, 3.f);
      if (i % 2)
        Box("O" + std::to_string(i), {x, y}, {1, 1}, i % 3 == 0);
      else
        Circle("O" + std::to_string(i), {x, y}, 0.6f, i % 3 == 0);
    }
    Step(2);
    return Take();
  };
  const Lines first = run();
  // Two empty logs would be equal too, so the comparison means something only if calls were made.
  EXPECT_FALSE(first.empty());
  EXPECT_EQ(run(), first);
}

// --- changes made from inside contact calls ---------------------------------

TEST_F(PhysicsTest, HandlerDestroyingTheOtherSideMidCallIsSafe) {
  BoxCollider2D* a = Box("A", {0, 0}, {2, 2}, true);
  Box("B", {0.2f, 0});
  Box("C", {-0.2f, 0});
  // Destroys B while the step is still handing out calls. The pairs are due in the order (A,B),
  // (A,C), (B,C), so B vanishes after A's call and before its own.
  a->GetComponent<Recorder>()->onEnter = [](Collider2D* other) {
    if (other->gameObject()->name == "B") eng::DestroyImmediate(other->gameObject());
  };
  Step();
  // (A,B) begins and ends inside A's call; B is never called, (B,C) never begins.
  EXPECT_EQ(Take(), (Lines{"A TriggerEnter B", "A TriggerExit B", "A TriggerEnter C", "C TriggerEnter A"}));
  Step(2);
  EXPECT_TRUE(Take().empty());
  // The contact left is (A,C).
  EXPECT_EQ(Physics2D::contactCount(), 1u);
}

TEST_F(PhysicsTest, HandlerDisablingAColliderStopsItsPendingCalls) {
  BoxCollider2D* a = Box("A", {0, 0}, {2, 2}, true);
  BoxCollider2D* b = Box("B", {0.2f, 0});
  Box("C", {-0.2f, 0});
  // B's object stays alive this time, so its missing calls come from the collider being off and
  // not from a destroyed receiver.
  a->GetComponent<Recorder>()->onEnter = [b](Collider2D* other) {
    if (other == b) b->SetEnabled(false);
  };
  Step();
  // (A,B) ends inside A's enter call: only what heard of the enter hears of the exit.
  EXPECT_EQ(Take(), (Lines{"A TriggerEnter B", "A TriggerExit B", "A TriggerEnter C", "C TriggerEnter A"}));
  b->SetEnabled(true);
  // Cleared before the next step, or A's enter for B would switch B off again.
  a->GetComponent<Recorder>()->onEnter = nullptr;
  Step();
  // (A,C) has lasted since the first step and is not reported again. The two pairs with B begin
  // now, the second as a collision because B and C are both solid.
  EXPECT_EQ(Take(), (Lines{"A TriggerEnter B", "B TriggerEnter A", "B CollisionEnter C", "C CollisionEnter B"}));
}

// Pairs found by a step begin one after another: while one pair's enter calls
// go out, the later ones are not contacts yet, and a side switched off and on
// again in between still begins them.
TEST_F(PhysicsTest, PairsStillToBeginInTheStepAreNotContactsYet) {
  BoxCollider2D* a = Box("A", {0, 0}, {2, 2}, true);
  BoxCollider2D* b = Box("B", {0.2f, 0});
  BoxCollider2D* c = Box("C", {-0.2f, 0});
  Lines seen;
  a->GetComponent<Recorder>()->onEnter = [&](Collider2D* other) {
    // The checks run once, in A's call for B, which is the first of the three pairs.
    if (other != b) return;
    seen.push_back(std::string("AB ") + (a->IsTouching(b) ? "touching" : "apart"));
    seen.push_back(std::string("AC ") + (a->IsTouching(c) ? "touching" : "apart"));
    seen.push_back("count " + std::to_string(Physics2D::contactCount()));
    // Off and on again while (A,C) and (B,C) are still waiting. They are not contacts yet, so no
    // exit is sent, and C is on by their turn, so both begin.
    c->SetEnabled(false);
    c->SetEnabled(true);
  };
  Step();
  EXPECT_EQ(seen, (Lines{"AB touching", "AC apart", "count 1"}));
  EXPECT_EQ(Take(), (Lines{"A TriggerEnter B", "B TriggerEnter A", "A TriggerEnter C", "C TriggerEnter A",
                           "B CollisionEnter C", "C CollisionEnter B"}));
  EXPECT_EQ(Physics2D::contactCount(), 3u);
}

TEST_F(PhysicsTest, PairsOfASideSwitchedOffBeforeTheirTurnNeverBegin) {
  BoxCollider2D* a = Box("A", {0, 0}, {2, 2}, true);
  BoxCollider2D* b = Box("B", {0.2f, 0});
  BoxCollider2D* c = Box("C", {-0.2f, 0});
  a->GetComponent<Recorder>()->onEnter = [&](Collider2D* other) {
    // C goes off during the first pair's call, so both waiting pairs with C must be dropped when
    // their turn comes. B's own call still goes out, as (A,B) is unaffected.
    if (other == b) c->SetEnabled(false);
  };
  Step();
  EXPECT_EQ(Take(), (Lines{"A TriggerEnter B", "B TriggerEnter A"}));
  EXPECT_EQ(Physics2D::contactCount(), 1u);
  EXPECT_FALSE(a->IsTouching(c));
  EXPECT_FALSE(b->IsTouching(c));
  Step();
  EXPECT_TRUE(Take().empty()) << "C, still off, has no contact to end";

  // The handler is still set but reacts to B alone. (A,B) has lasted, so no call for it comes and
  // C stays on.
  c->SetEnabled(true);
  Step();
  EXPECT_EQ(Take(), (Lines{"A TriggerEnter C", "C TriggerEnter A", "B CollisionEnter C", "C CollisionEnter B"}));
  EXPECT_EQ(Physics2D::contactCount(), 3u);
}

TEST_F(PhysicsTest, ProjectileDestroyedByTheUnitItHitLeavesWithAnExitToTheUnit) {
  // Starts at x = -3 and moves 1 per step. After two steps its right edge is at -0.8, short of the
  // unit's left side at -0.5; the third step puts it at 0 and makes the hit.
  CircleCollider2D* shot = Circle("Shot", {-3, 0}, 0.2f, true);
  auto* body = shot->gameObject()->AddComponent<Rigidbody2D>();
  body->bodyType = eng::RigidbodyType2D::Kinematic;
  body->velocity = {50, 0};  // 1 unit per step
  BoxCollider2D* unit = Box("Unit", {0, 0});
  int hits = 0;
  unit->GetComponent<Recorder>()->onEnter = [&](Collider2D* other) {
    ++hits;
    // The destroy is deferred, so the enter calls finish with the shot alive. It takes effect
    // before the three steps are over, and the exit then goes to the unit alone.
    eng::Destroy(other->gameObject());
  };
  Step(3);
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(Take(), (Lines{"Shot TriggerEnter Unit", "Unit TriggerEnter Shot", "Unit TriggerExit Shot"}));
  Step(3);
  EXPECT_TRUE(Take().empty());
}

// --- broad phase ------------------------------------------------------------

// Independent overlap check for the comparison below (borders included).
bool Touch(const eng::ColliderShape2D& a, const eng::ColliderShape2D& b) {
  auto clamp = [](float v, float lo, float hi) { return std::max(lo, std::min(v, hi)); };
  if (a.circle && b.circle) {
    const float dx = a.center.x - b.center.x, dy = a.center.y - b.center.y;
    return std::sqrt(dx * dx + dy * dy) <= a.radius + b.radius;
  }
  if (!a.circle && !b.circle)
    return std::abs(a.center.x - b.center.x) <= a.halfSize.x + b.halfSize.x &&
           std::abs(a.center.y - b.center.y) <= a.halfSize.y + b.halfSize.y;
  // One of the two is a circle here, as the equal kinds have returned above, so this puts them in
  // a known order whichever way round they came.
  const auto& box = a.circle ? b : a;
  const auto& cir = a.circle ? a : b;
  // The point of the box nearest to the circle's centre. For a box of half size 0.5 at the origin
  // and a circle of radius 0.5 at (1, 0) it is (0.5, 0), a distance of 0.5 away, which counts as
  // touching.
  const float px = clamp(cir.center.x, box.center.x - box.halfSize.x, box.center.x + box.halfSize.x);
  const float py = clamp(cir.center.y, box.center.y - box.halfSize.y, box.center.y + box.halfSize.y);
  return std::hypot(cir.center.x - px, cir.center.y - py) <= cir.radius;
}

TEST_F(PhysicsTest, SweepFindsExactlyTheOverlappingPairsAmongManyColliders) {
  // A fixed seed keeps the scene the same from run to run. Adding or moving a draw changes every
  // position that follows it.
  eng::RandomStream rng(1234);
  std::vector<Collider2D*> all;
  for (int i = 0; i < 500; ++i) {
    const Vector2 p{rng.Range(0.f, 60.f), rng.Range(0.f, 6.f)};
    // The name is the creation index, because the order check at the end turns it back into a
    // number.
    const std::string name = std::to_string(i);
    if (i % 2)
      all.push_back(Box(name, p, {rng.Range(0.1f, 2.f), rng.Range(0.1f, 2.f)}, true));
    else
      all.push_back(Circle(name, p, rng.Range(0.05f, 1.f), true));
  }
  // Rounds: as created (in no order along x), all thrown about, then steps of
  // small drift (most stay in place along x, some pass a neighbour) with some
  // colliders switched off for a round and then on again.
  const char* const rounds[] = {"created", "thrown", "drift", "drift, some off", "drift, back on", "drift"};
  for (int round = 0; round < int(std::size(rounds)); ++round) {
    const std::string what = rounds[round];
    for (std::size_t i = 0; i < all.size(); ++i) {
      Collider2D* c = all[i];
      const Vector3 p = c->transform().position();
      if (what == "thrown") c->transform().SetPosition({rng.Range(0.f, 60.f), rng.Range(0.f, 6.f), 0});
      // Matches the three kinds of drift round, so colliders also move in the rounds that switch
      // some of them off or on.
      if (what.starts_with("drift"))
        c->transform().SetPosition({p.x + rng.Range(-0.3f, 0.3f), p.y + rng.Range(-0.1f, 0.1f), 0});
      // Picks 3, 10, 17 and so on, 71 of the 500. The same rule in the next round switches exactly
      // these on again.
      if (i % 7 == 3 && what == "drift, some off") c->SetEnabled(false);
      if (i % 7 == 3 && what == "drift, back on") c->SetEnabled(true);
    }
    Take();  // the exits of colliders switched off, made at once
    Step();
    // Pairs are stored in both directions, so a contact that is known to one side only makes the
    // sets differ. That is also why the contact count is compared with half the size.
    std::set<std::pair<std::string, std::string>> expected, reported;
    for (std::size_t i = 0; i < all.size(); ++i)
      for (std::size_t j = 0; j < all.size(); ++j)
        if (i != j && all[i]->enabled() && all[j]->enabled() && Touch(all[i]->worldShape(), all[j]->worldShape()))
          expected.insert({all[i]->gameObject()->name, all[j]->gameObject()->name});
    // Every current contact, seen from both sides.
    for (Collider2D* c : all)
      for (Collider2D* o : all)
        if (c != o && c->IsTouching(o)) reported.insert({c->gameObject()->name, o->gameObject()->name});
    // Guards against a scene so sparse that the sets would agree while proving little.
    EXPECT_GT(expected.size(), 100u);
    EXPECT_EQ(reported, expected) << what;
    EXPECT_EQ(Physics2D::contactCount(), expected.size() / 2);
    // Exits, then enters, each in order of (lower id, higher id): names are
    // creation indices, so in id order. Each pair's first call is to its lower side.
    std::vector<std::tuple<int, int, int>> calls;  // (exit 0 / enter 1, lower, higher)
    for (const std::string& line : Take()) {
      std::istringstream in(line);
      std::string self, call, other;
      in >> self >> call >> other;
      // Keeps the call to the lower side and drops its mirror, so each pair counts once: "3
      // TriggerEnter 12" becomes (1, 3, 12). Numbers are compared because as text "12" sorts
      // before "3".
      if (std::stoi(self) < std::stoi(other))
        calls.emplace_back(call.ends_with("Enter") ? 1 : 0, std::stoi(self), std::stoi(other));
    }
    EXPECT_GT(calls.size(), 10u) << what;
    // Tuples compare from left to right, so being sorted means exits before enters, then rising
    // lower id, then rising higher id.
    EXPECT_TRUE(std::is_sorted(calls.begin(), calls.end())) << what;
  }
}

}  // namespace
}  // namespace vtest
