#pragma once
#include "eng/math.h"

namespace eng {

class GameObject;

// Position, rotation (about z, in degrees) and scale of a game object relative
// to its parent. World values are composed through the parent chain.
class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}

  GameObject* gameObject() const { return owner_; }
  Transform* parent() const;

  Vector3 localPosition{};
  Vector3 localScale{1, 1, 1};
  float localEulerZ = 0;  // degrees

  Vector3 position() const;
  void SetPosition(Vector3 world);
  // World rotation about z, normalised into [0, 360).
  float eulerZ() const;
  void SetEulerZ(float worldDeg);
  float localEulerAnglesZ() const { return NormalizeAngle(localEulerZ); }
  void Rotate(float deg) { localEulerZ += deg; }
  Vector3 lossyScale() const;

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;

 private:
  GameObject* owner_;
};

}  // namespace eng
