#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "fixture.h"

using namespace eng;

namespace {

// World reads composed from scratch, level by level, with the operations a
// battle's digests were recorded with. A transform's own answers must match
// these bit for bit, whatever it kept from earlier reads.
constexpr float kDegToRad = 3.14159265358979323846f / 180.f;
Vector3 ReferenceTransformPoint(const Transform& t, Vector3 v) {
  const float a = t.localEulerZ() * kDegToRad, c = std::cos(a), s = std::sin(a);
  const float x = v.x * t.localScale().x, y = v.y * t.localScale().y;
  const Vector3 r{t.localPosition().x + c * x - s * y, t.localPosition().y + s * x + c * y,
                  t.localPosition().z + v.z * t.localScale().z};
  return t.parent() ? ReferenceTransformPoint(*t.parent(), r) : r;
}
Vector3 ReferenceInverseTransformPoint(const Transform& t, Vector3 w) {
  if (t.parent()) w = ReferenceInverseTransformPoint(*t.parent(), w);
  const float a = -t.localEulerZ() * kDegToRad, c = std::cos(a), s = std::sin(a);
  const float dx = w.x - t.localPosition().x, dy = w.y - t.localPosition().y;
  auto div = [](float v, float sc) { return sc == 0 ? 0.f : v / sc; };
  return {div(c * dx - s * dy, t.localScale().x), div(s * dx + c * dy, t.localScale().y),
          div(w.z - t.localPosition().z, t.localScale().z)};
}

Vector3 ReferenceLossyScale(const Transform& t) {
  Vector3 s = t.localScale();
  for (const Transform* p = t.parent(); p; p = p->parent())
    s = {s.x * p->localScale().x, s.y * p->localScale().y, s.z * p->localScale().z};
  return s;
}
float ReferenceEulerZ(const Transform& t) {
  float z = t.localEulerZ();
  for (const Transform* p = t.parent(); p; p = p->parent()) z += p->localEulerZ();
  return NormalizeAngle(z);
}

bool SameBits(Vector3 a, Vector3 b) {
  return std::bit_cast<std::uint32_t>(a.x) == std::bit_cast<std::uint32_t>(b.x) &&
         std::bit_cast<std::uint32_t>(a.y) == std::bit_cast<std::uint32_t>(b.y) &&
         std::bit_cast<std::uint32_t>(a.z) == std::bit_cast<std::uint32_t>(b.z);
}

}  // namespace

class TransformsTest : public EngineTest {};

// Each row changes one level of a lane > unit > weapon chain after the chain
// was read, then reads again: a rotation kept from the earlier read must not
// leak into the new answer. Signed zeros count (sin(-0) is -0).
TEST_F(TransformsTest, WorldReadsFollowEveryLocalChangeBitForBit) {
  struct Case {
    const char* what;
    int level;  // 0 lane, 1 unit, 2 weapon
    float eulerZ;
    Vector3 localPosition;
    Vector3 localScale;
  };
  const Case cases[] = {
      {"lane turned a quarter", 0, 90, {4, -2, 0}, {1, 1, 1}},
      {"lane turned back to minus zero", 0, -0.f, {4, -2, 0}, {1, 1, 1}},
      {"unit turned by an odd angle", 1, 33.3f, {1.5f, 0.25f, 0}, {-1, 1, 1}},
      {"unit turned the other way", 1, -33.3f, {1.5f, 0.25f, 0}, {-1, 1, 1}},
      {"weapon moved, not turned", 2, -33.3f, {0.1f, 0.7f, 2}, {2, 0.5f, 1}},
      {"weapon flattened to zero scale", 2, 180, {0.1f, 0.7f, 2}, {0, 0.5f, 1}},
      {"lane turned many times over", 0, 725.5f, {-3, 8, 1}, {1.25f, 1.25f, 1}},
  };
  GameObject* lane = GameObject::Create("Lane");
  GameObject* unit = GameObject::Create("Unit", lane);
  GameObject* weapon = GameObject::Create("Weapon", unit);
  Transform* levels[] = {&lane->transform(), &unit->transform(), &weapon->transform()};
  levels[0]->SetLocalEulerZ(10);
  levels[1]->SetLocalEulerZ(20);
  levels[2]->SetLocalEulerZ(30);
  const Vector3 probe{0.75f, -1.5f, 0.5f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    (void)weapon->transform().position();  // an earlier read, as a frame would have done
    (void)weapon->transform().InverseTransformPoint(probe);
    Transform& t = *levels[c.level];
    t.SetLocalEulerZ(c.eulerZ);
    t.SetLocalPosition(c.localPosition);
    t.SetLocalScale(c.localScale);
    const Transform& w = weapon->transform();
    EXPECT_TRUE(SameBits(w.TransformPoint(probe), ReferenceTransformPoint(w, probe)));
    EXPECT_TRUE(SameBits(w.InverseTransformPoint(probe), ReferenceInverseTransformPoint(w, probe)));
    EXPECT_TRUE(SameBits(w.position(), ReferenceTransformPoint(*w.parent(), w.localPosition())));
    weapon->transform().SetPosition(probe);
    EXPECT_TRUE(SameBits(w.localPosition(), ReferenceInverseTransformPoint(*w.parent(), probe)));
  }
}

// A chain deeper than a walk gathers at once still composes every level, the
// topmost first on the way in.
TEST_F(TransformsTest, DeepChainsComposeEveryLevel) {
  std::vector<GameObject*> chain{GameObject::Create("Level0")};
  for (int i = 1; i < 70; ++i) {
    chain.push_back(GameObject::Create("Level", chain.back()));
    Transform& t = chain.back()->transform();
    t.SetLocalPosition({0.5f, float(i % 3) - 1, 0});
    t.SetLocalEulerZ(float(i * 7));
    t.SetLocalScale({i % 5 == 0 ? -1.f : 1.f, 1, 1});
  }
  const Transform& deepest = chain.back()->transform();
  const Vector3 world{3, -4, 0};
  const Vector3 local = deepest.InverseTransformPoint(world);
  EXPECT_TRUE(SameBits(local, ReferenceInverseTransformPoint(deepest, world)));
  EXPECT_TRUE(SameBits(deepest.TransformPoint(local), ReferenceTransformPoint(deepest, local)));
  const Vector3 back = deepest.TransformPoint(local);
  EXPECT_NEAR(back.x, world.x, 1e-3);
  EXPECT_NEAR(back.y, world.y, 1e-3);
}

// Levels that only move (angle +0, unit scale) shortcut the formulas; every
// row is a point and a position such a chain is walked with, edge values
// included: the answers must still be the full formulas' bits. A turned level
// between them keeps the walk on the full path.
TEST_F(TransformsTest, LevelsThatOnlyMoveGiveTheFullFormulasBits) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* what;
    Vector3 point;
    Vector3 unitPosition;
  };
  const Case cases[] = {
      {"ordinary", {1.25f, -3.5f, 0.5f}, {2, 7, 0}},
      {"point on an axis", {0, 2, 0}, {3, -1, 0}},
      {"point at minus zero x", {-0.f, -2, 0}, {-0.f, 1, 0}},
      {"point at minus zero x, position at zero", {-0.f, 3, 0}, {0, 1, 0}},
      {"point at minus zero y", {2, -0.f, 0}, {1, -0.f, 0}},
      {"point at the origin", {0, 0, 0}, {-0.f, -0.f, 0}},
      {"point cancelling the position", {-3, 1, 0}, {3, -1, 0}},
      {"tiny point", {1e-40f, -1e-40f, 0}, {-0.f, 0, 0}},
      {"smallest point", {std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(), 0},
       {1, 1, 0}},
      {"largest finite point", {std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(), 0}, {1, 1, 0}},
      {"largest finite position", {1, 2, 0}, {-std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), 0}},
      {"infinite point", {inf, 1, 0}, {1, 1, 0}},
      {"point not a number", {nan, 2, 0}, {1, 1, 0}},
      {"infinite position", {1, 1, 0}, {-inf, 2, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine::Reset();
    GameObject* lane = GameObject::Create("Lane");
    lane->transform().SetLocalPosition({-0.f, 4, 1});
    GameObject* turned = GameObject::Create("Turned", lane);
    turned->transform().SetLocalEulerZ(30);
    turned->transform().SetLocalEulerZ(0);  // turned back: only moves again
    GameObject* unit = GameObject::Create("Unit", turned);
    unit->transform().SetLocalPosition(c.unitPosition);
    GameObject* weapon = GameObject::Create("Weapon", unit);
    weapon->transform().SetLocalPosition(c.point);
    GameObject* alone = GameObject::Create("Alone");  // one level, so no other level hides a signed zero
    alone->transform().SetLocalPosition(c.unitPosition);
    for (const Transform* t : {&alone->transform(), &unit->transform(), &weapon->transform()}) {
      EXPECT_TRUE(SameBits(t->TransformPoint(c.point), ReferenceTransformPoint(*t, c.point)));
      EXPECT_TRUE(SameBits(t->InverseTransformPoint(c.point), ReferenceInverseTransformPoint(*t, c.point)));
      if (t->parent()) {
        EXPECT_TRUE(SameBits(t->position(), ReferenceTransformPoint(*t->parent(), t->localPosition())));
      }
    }
    turned->transform().SetLocalScale({-1, 1, 1});  // no longer only moving
    const Transform& w = weapon->transform();
    EXPECT_TRUE(SameBits(w.TransformPoint(c.point), ReferenceTransformPoint(w, c.point)));
    EXPECT_TRUE(SameBits(w.InverseTransformPoint(c.point), ReferenceInverseTransformPoint(w, c.point)));
  }
}

// A transform keeps its world values between reads. Each row reads the whole
// chain first (so every level has kept its values), makes one change somewhere
// in or around it, and reads again: the kept values must have followed the
// change, bit for bit, and the change must have moved the weapon.
TEST_F(TransformsTest, KeptWorldValuesFollowEveryChangeAboveThem) {
  struct Case {
    const char* what;
    std::function<void(GameObject* lane, GameObject* unit, GameObject* weapon, GameObject* other)> change;
  };
  const Case cases[] = {
      {"lane moved", [](auto* lane, auto*, auto*, auto*) { lane->transform().SetLocalPosition({7, 1, 0}); }},
      {"lane scaled", [](auto* lane, auto*, auto*, auto*) { lane->transform().SetLocalScale({-2, 0.5f, 1}); }},
      {"lane turned", [](auto* lane, auto*, auto*, auto*) { lane->transform().Rotate(45); }},
      {"unit moved in world space", [](auto*, auto* unit, auto*, auto*) { unit->transform().SetPosition({-3, 2, 0}); }},
      {"unit turned in world space", [](auto*, auto* unit, auto*, auto*) { unit->transform().SetEulerZ(200); }},
      {"weapon moved", [](auto*, auto*, auto* weapon, auto*) { weapon->transform().SetLocalPosition({0, 3, 1}); }},
      {"weapon taken to the other lane", [](auto*, auto*, auto* w, auto* other) { w->SetParent(other, false); }},
      {"unit taken to the other lane", [](auto*, auto* unit, auto*, auto* other) { unit->SetParent(other, false); }},
      {"lane put under the other lane", [](auto* lane, auto*, auto*, auto* other) { lane->SetParent(other, false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine::Reset();
    GameObject* other = GameObject::Create("OtherLane");
    other->transform().SetLocalPosition({100, 50, 0});
    other->transform().SetLocalEulerZ(90);
    other->transform().SetLocalScale({3, 3, 1});
    GameObject* lane = GameObject::Create("Lane");
    lane->transform().SetLocalPosition({1, 2, 0});
    lane->transform().SetLocalEulerZ(10);
    GameObject* unit = GameObject::Create("Unit", lane);
    unit->transform().SetLocalPosition({0.5f, 0, 0});
    unit->transform().SetLocalScale({-1, 1, 1});
    GameObject* weapon = GameObject::Create("Weapon", unit);
    weapon->transform().SetLocalPosition({0.25f, 0.75f, 0});
    weapon->transform().SetLocalEulerZ(30);
    for (GameObject* g : {other, lane, unit, weapon}) {
      (void)g->transform().position();
      (void)g->transform().lossyScale();
      (void)g->transform().eulerZ();
    }
    const Vector3 before = weapon->transform().position();
    c.change(lane, unit, weapon, other);
    for (GameObject* g : {other, lane, unit, weapon}) {
      SCOPED_TRACE(g->name);
      const Transform& t = g->transform();
      const Vector3 expected = t.parent() ? ReferenceTransformPoint(*t.parent(), t.localPosition()) : t.localPosition();
      EXPECT_TRUE(SameBits(t.position(), expected));
      EXPECT_TRUE(SameBits(t.lossyScale(), ReferenceLossyScale(t)));
      EXPECT_EQ(std::bit_cast<std::uint32_t>(t.eulerZ()), std::bit_cast<std::uint32_t>(ReferenceEulerZ(t)));
    }
    EXPECT_FALSE(SameBits(weapon->transform().position(), before)) << "the change did not reach the weapon";
  }
}

// An object destroyed this frame stays readable until the frame ends, still
// under its parent: its world values follow that parent, whose children it has
// left, and a write of the same bits changes nothing.
TEST_F(TransformsTest, DestroyedObjectsFollowTheirParentUntilTheFrameEnds) {
  GameObject* lane = GameObject::Create("Lane");
  GameObject* unit = GameObject::Create("Unit", lane);
  unit->transform().SetLocalPosition({2, 0, 0});
  GameObject* weapon = GameObject::Create("Weapon", unit);
  weapon->transform().SetLocalPosition({0, 1, 0});
  EXPECT_TRUE(SameBits(weapon->transform().position(), {2, 1, 0}));
  DestroyImmediate(unit);
  lane->transform().SetLocalPosition({10, 0, 0});
  lane->transform().SetLocalPosition({10, 0, 0});  // the same bits again
  EXPECT_TRUE(SameBits(unit->transform().position(), {12, 0, 0}));
  EXPECT_TRUE(SameBits(weapon->transform().position(), {12, 1, 0}));
  lane->transform().SetLocalScale({2, 2, 1});
  EXPECT_TRUE(SameBits(weapon->transform().position(), {14, 2, 0}));
  EXPECT_TRUE(SameBits(weapon->transform().lossyScale(), {2, 2, 1}));
}
