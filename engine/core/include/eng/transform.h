#pragma once
#include <cstdint>

#include "eng/math.h"

namespace eng {

class GameObject;

// Position, rotation (about z, in degrees) and scale of a game object relative
// to its parent. World values are composed through the parent chain.
//
// Every world read walks the chain and applies each level's local transform in
// turn, so a result is the same float for float however often it is read. What
// a transform keeps between reads is the cosine and sine of its own local angle
// (see Trig): they are recomputed, with the same operations, only when
// localEulerZ differs bit for bit from the angle they were taken of.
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
  // cos and sin of localEulerZ in radians (`inverse`: of its negation), as
  // std::cos and std::sin give them; kept until localEulerZ changes.
  struct Trig {
    float c, s;
  };
  Trig LocalTrig(bool inverse) const;
  // This level alone: a point of this transform's space into its parent's, and back.
  Vector3 ToParent(Vector3 v) const;
  Vector3 FromParent(Vector3 w) const;

  struct TrigCache {
    std::uint32_t angleBits = 0;  // localEulerZ the values were taken of
    bool valid = false;
    Trig trig{1, 0};
  };

  GameObject* owner_;
  mutable TrigCache forward_, inverse_;
};

}  // namespace eng
