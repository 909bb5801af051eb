#include "eng/transform.h"

#include <bit>
#include <cmath>

#include "eng/gameobject.h"

namespace eng {
namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.f;
// Deeper chains than this are walked in pieces (see InverseTransformPoint).
constexpr int kChainChunk = 32;
}  // namespace

Transform::Trig Transform::LocalTrig(bool inverse) const {
  TrigCache& cache = inverse ? inverse_ : forward_;
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(localEulerZ);
  if (!cache.valid || cache.angleBits != bits) {
    const float a = (inverse ? -localEulerZ : localEulerZ) * kDegToRad;
    cache.trig = {std::cos(a), std::sin(a)};
    cache.angleBits = bits;
    cache.valid = true;
  }
  return cache.trig;
}

Vector3 Transform::ToParent(Vector3 v) const {
  const auto [c, s] = LocalTrig(false);
  const float x = v.x * localScale.x, y = v.y * localScale.y;
  return {localPosition.x + c * x - s * y, localPosition.y + s * x + c * y, localPosition.z + v.z * localScale.z};
}

Vector3 Transform::FromParent(Vector3 w) const {
  const auto [c, s] = LocalTrig(true);
  const float dx = w.x - localPosition.x, dy = w.y - localPosition.y;
  auto div = [](float v, float sc) { return sc == 0 ? 0.f : v / sc; };
  return {div(c * dx - s * dy, localScale.x), div(s * dx + c * dy, localScale.y), div(w.z - localPosition.z, localScale.z)};
}

Transform* Transform::parent() const {
  GameObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

Vector3 Transform::TransformPoint(Vector3 v) const {
  for (const Transform* t = this; t; t = t->parent()) v = t->ToParent(v);
  return v;
}

// Applied from the root down: the chain is gathered first, a chunk at a time.
Vector3 Transform::InverseTransformPoint(Vector3 w) const {
  const Transform* chain[kChainChunk];
  int n = 0;
  const Transform* t = this;
  for (; t && n < kChainChunk; t = t->parent()) chain[n++] = t;
  if (t) w = t->InverseTransformPoint(w);  // the part above the chunk
  while (n > 0) w = chain[--n]->FromParent(w);
  return w;
}

Vector3 Transform::position() const {
  const Transform* p = parent();
  return p ? p->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(Vector3 world) {
  const Transform* p = parent();
  localPosition = p ? p->InverseTransformPoint(world) : world;
}

float Transform::eulerZ() const {
  float z = localEulerZ;
  for (Transform* p = parent(); p; p = p->parent()) z += p->localEulerZ;
  return NormalizeAngle(z);
}

void Transform::SetEulerZ(float worldDeg) {
  float parentZ = 0;
  for (Transform* p = parent(); p; p = p->parent()) parentZ += p->localEulerZ;
  localEulerZ = worldDeg - parentZ;
}

Vector3 Transform::lossyScale() const {
  Vector3 s = localScale;
  for (Transform* p = parent(); p; p = p->parent()) s = {s.x * p->localScale.x, s.y * p->localScale.y, s.z * p->localScale.z};
  return s;
}

}  // namespace eng
