#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "fixture.h"

using namespace eng;

namespace {

// World reads composed from scratch, level by level, with the operations a
// battle's digests were recorded with. A transform's own answers must match
// these bit for bit, whatever it kept from earlier reads.
constexpr float kDegToRad = 3.14159265358979323846f / 180.f;
Vector3 ReferenceTransformPoint(const Transform& t, Vector3 v) {
  const float a = t.localEulerZ * kDegToRad, c = std::cos(a), s = std::sin(a);
  const float x = v.x * t.localScale.x, y = v.y * t.localScale.y;
  const Vector3 r{t.localPosition.x + c * x - s * y, t.localPosition.y + s * x + c * y,
                  t.localPosition.z + v.z * t.localScale.z};
  return t.parent() ? ReferenceTransformPoint(*t.parent(), r) : r;
}
Vector3 ReferenceInverseTransformPoint(const Transform& t, Vector3 w) {
  if (t.parent()) w = ReferenceInverseTransformPoint(*t.parent(), w);
  const float a = -t.localEulerZ * kDegToRad, c = std::cos(a), s = std::sin(a);
  const float dx = w.x - t.localPosition.x, dy = w.y - t.localPosition.y;
  auto div = [](float v, float sc) { return sc == 0 ? 0.f : v / sc; };
  return {div(c * dx - s * dy, t.localScale.x), div(s * dx + c * dy, t.localScale.y),
          div(w.z - t.localPosition.z, t.localScale.z)};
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
  levels[0]->localEulerZ = 10;
  levels[1]->localEulerZ = 20;
  levels[2]->localEulerZ = 30;
  const Vector3 probe{0.75f, -1.5f, 0.5f};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    (void)weapon->transform().position();  // an earlier read, as a frame would have done
    (void)weapon->transform().InverseTransformPoint(probe);
    Transform& t = *levels[c.level];
    t.localEulerZ = c.eulerZ;
    t.localPosition = c.localPosition;
    t.localScale = c.localScale;
    const Transform& w = weapon->transform();
    EXPECT_TRUE(SameBits(w.TransformPoint(probe), ReferenceTransformPoint(w, probe)));
    EXPECT_TRUE(SameBits(w.InverseTransformPoint(probe), ReferenceInverseTransformPoint(w, probe)));
    EXPECT_TRUE(SameBits(w.position(), ReferenceTransformPoint(*w.parent(), w.localPosition)));
    weapon->transform().SetPosition(probe);
    EXPECT_TRUE(SameBits(w.localPosition, ReferenceInverseTransformPoint(*w.parent(), probe)));
  }
}

// A chain deeper than a walk gathers at once still composes every level, the
// topmost first on the way in.
TEST_F(TransformsTest, DeepChainsComposeEveryLevel) {
  std::vector<GameObject*> chain{GameObject::Create("Level0")};
  for (int i = 1; i < 70; ++i) {
    chain.push_back(GameObject::Create("Level", chain.back()));
    Transform& t = chain.back()->transform();
    t.localPosition = {0.5f, float(i % 3) - 1, 0};
    t.localEulerZ = float(i * 7);
    t.localScale = {i % 5 == 0 ? -1.f : 1.f, 1, 1};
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
