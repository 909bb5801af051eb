#include "eng/transform.h"

#include "eng/gameobject.h"

namespace eng {
namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.f;
Vector3 Local(const Transform& t, Vector3 v) {
  const float a = t.localEulerZ * kDegToRad, c = std::cos(a), s = std::sin(a);
  const float x = v.x * t.localScale.x, y = v.y * t.localScale.y;
  return {t.localPosition.x + c * x - s * y, t.localPosition.y + s * x + c * y, t.localPosition.z + v.z * t.localScale.z};
}
Vector3 InverseLocal(const Transform& t, Vector3 w) {
  const float a = -t.localEulerZ * kDegToRad, c = std::cos(a), s = std::sin(a);
  const float dx = w.x - t.localPosition.x, dy = w.y - t.localPosition.y;
  auto div = [](float v, float sc) { return sc == 0 ? 0.f : v / sc; };
  return {div(c * dx - s * dy, t.localScale.x), div(s * dx + c * dy, t.localScale.y),
          div(w.z - t.localPosition.z, t.localScale.z)};
}
}  // namespace

Transform* Transform::parent() const {
  GameObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

Vector3 Transform::TransformPoint(Vector3 v) const {
  Vector3 r = Local(*this, v);
  return parent() ? parent()->TransformPoint(r) : r;
}

Vector3 Transform::InverseTransformPoint(Vector3 w) const {
  Vector3 inParent = parent() ? parent()->InverseTransformPoint(w) : w;
  return InverseLocal(*this, inParent);
}

Vector3 Transform::position() const { return parent() ? parent()->TransformPoint(localPosition) : localPosition; }

void Transform::SetPosition(Vector3 world) {
  localPosition = parent() ? parent()->InverseTransformPoint(world) : world;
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
