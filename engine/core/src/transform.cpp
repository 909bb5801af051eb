#include "eng/transform.h"

#include <bit>
#include <cmath>

#include "eng/gameobject.h"

namespace eng {
namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.f;
// Deeper chains than this are walked in pieces (see InverseTransformPoint).
constexpr int kChainChunk = 32;

bool SameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
bool SameBits(Vector3 a, Vector3 b) { return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z); }
// Finite and not zero: a coordinate a move-only level may simply shift. Asked
// twice per level of every walk, so it is one integer test: without the sign,
// the bits of a finite non-zero float lie in [1, 0x7f7fffff].
bool Shiftable(float v) {
  const std::uint32_t magnitude = std::bit_cast<std::uint32_t>(v) & 0x7fffffffu;
  return magnitude - 1u < 0x7f7fffffu;
}
}  // namespace

void Transform::SetLocalPosition(Vector3 p) {
  if (SameBits(p, localPosition_)) return;
  localPosition_ = p;
  Changed(kPlaceFresh);
}

void Transform::SetLocalScale(Vector3 s) {
  if (SameBits(s, localScale_)) return;
  localScale_ = s;
  moveOnly_ = std::bit_cast<std::uint32_t>(localEulerZ_) == 0 && s.x == 1 && s.y == 1;
  Changed(kAllFresh);
}

void Transform::SetLocalEulerZ(float deg) {
  if (SameBits(deg, localEulerZ_)) return;
  localEulerZ_ = deg;
  moveOnly_ = std::bit_cast<std::uint32_t>(deg) == 0 && localScale_.x == 1 && localScale_.y == 1;
  Changed(kAllFresh);
}

void Transform::MarkStale(std::uint8_t lost) {
  fresh_ &= std::uint8_t(~lost);
  // The position is made of every kind of local value; the scale and angle of
  // all but positions.
  known_ &= std::uint8_t(lost & kShapeFresh ? 0 : ~kPosition);
  for (GameObject* child : owner_->children()) child->transform().Changed(lost);
}

bool Transform::Refresh(std::uint8_t wanted) const {
  if ((fresh_ & wanted) == wanted) return true;
  if (detached_) return false;
  if (const Transform* p = parent(); p && !p->Refresh(wanted)) return false;
  fresh_ |= wanted;
  return true;
}

void Transform::DetachedInternal() {
  Changed(kAllFresh);
  detached_ = true;
}

Transform::Trig Transform::LocalTrig(bool inverse) const {
  TrigCache& cache = inverse ? inverse_ : forward_;
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(localEulerZ_);
  if (!cache.valid || cache.angleBits != bits) {
    const float a = (inverse ? -localEulerZ_ : localEulerZ_) * kDegToRad;
    cache.trig = {std::cos(a), std::sin(a)};
    cache.angleBits = bits;
    cache.valid = true;
  }
  return cache.trig;
}

Vector3 Transform::ToParent(Vector3 v) const {
  if (moveOnly_ && Shiftable(v.x) && Shiftable(v.y))
    return {localPosition_.x + v.x, localPosition_.y + v.y, localPosition_.z + v.z * localScale_.z};
  const auto [c, s] = LocalTrig(false);
  const float x = v.x * localScale_.x, y = v.y * localScale_.y;
  return {localPosition_.x + c * x - s * y, localPosition_.y + s * x + c * y, localPosition_.z + v.z * localScale_.z};
}

// v / 1 is v, bit for bit: the usual unit scale skips the division.
Vector3 Transform::FromParent(Vector3 w) const {
  const float dx = w.x - localPosition_.x, dy = w.y - localPosition_.y;
  auto div = [](float v, float sc) { return sc == 1 ? v : sc == 0 ? 0.f : v / sc; };
  if (moveOnly_ && Shiftable(dx) && Shiftable(dy)) return {dx, dy, div(w.z - localPosition_.z, localScale_.z)};
  const auto [c, s] = LocalTrig(true);
  return {div(c * dx - s * dy, localScale_.x), div(s * dx + c * dy, localScale_.y),
          div(w.z - localPosition_.z, localScale_.z)};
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

Vector3 Transform::ComputePosition() const {
  const Transform* p = parent();
  const Vector3 v = p ? p->TransformPoint(localPosition_) : localPosition_;
  if (Refresh(kAllFresh)) {
    worldPosition_ = v;
    known_ |= kPosition;
  }
  return v;
}

void Transform::SetPosition(Vector3 world) {
  const Transform* p = parent();
  SetLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

float Transform::ComputeEulerZ() const {
  float z = localEulerZ_;
  for (Transform* p = parent(); p; p = p->parent()) z += p->localEulerZ_;
  const float v = NormalizeAngle(z);
  if (Refresh(kShapeFresh)) {
    worldEulerZ_ = v;
    known_ |= kEulerZ;
  }
  return v;
}

void Transform::SetEulerZ(float worldDeg) {
  float parentZ = 0;
  for (Transform* p = parent(); p; p = p->parent()) parentZ += p->localEulerZ_;
  SetLocalEulerZ(worldDeg - parentZ);
}

Vector3 Transform::ComputeLossyScale() const {
  Vector3 s = localScale_;
  for (Transform* p = parent(); p; p = p->parent())
    s = {s.x * p->localScale_.x, s.y * p->localScale_.y, s.z * p->localScale_.z};
  if (Refresh(kShapeFresh)) {
    worldScale_ = s;
    known_ |= kScale;
  }
  return s;
}

}  // namespace eng
