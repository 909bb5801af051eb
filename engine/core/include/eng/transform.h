#pragma once
#include <cstdint>

#include "eng/math.h"

namespace eng {

class GameObject;

// Position, rotation (about z, in degrees) and scale of a game object relative
// to its parent. World values are composed through the parent chain.
//
// Every world value is the one a walk up the chain gives, applying each level's
// local transform in turn, so a result is the same float for float however
// often it is read. What a transform keeps between reads, and why each is safe:
//  - Its world position, scale and rotation, each once read: kept while none
//    of the local values it is made of changed, on this transform or above it,
//    and no parent changed. Every change goes through a setter (or SetParent),
//    which marks the transform and everything below it stale: a new local
//    position for the world positions only, a new scale, angle or parent for
//    every world value. A stale value's next read walks the chain again. A write
//    that leaves a value's bits as they were is no change.
//  - The cosine and sine of its own local angle (see Trig): recomputed, with
//    the same operations, when localEulerZ differs bit for bit from the angle
//    they were taken of.
//  - Whether it only moves (see moveOnly_): a walk through such a level adds
//    its position where that gives the full formula's bits.
// TransformPoint and InverseTransformPoint of any other point always walk.
class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject* gameObject() const { return owner_; }
  Transform* parent() const;

  const Vector3& localPosition() const { return localPosition_; }
  const Vector3& localScale() const { return localScale_; }
  float localEulerZ() const { return localEulerZ_; }  // degrees, as set
  void SetLocalPosition(Vector3 p);
  void SetLocalScale(Vector3 s);
  void SetLocalEulerZ(float deg);

  Vector3 position() const { return (known_ & kPosition) ? worldPosition_ : ComputePosition(); }
  void SetPosition(Vector3 world);
  // World rotation about z, normalised into [0, 360).
  float eulerZ() const { return (known_ & kEulerZ) ? worldEulerZ_ : ComputeEulerZ(); }
  void SetEulerZ(float worldDeg);
  float localEulerAnglesZ() const { return NormalizeAngle(localEulerZ_); }
  void Rotate(float deg) { SetLocalEulerZ(localEulerZ_ + deg); }
  Vector3 lossyScale() const { return (known_ & kScale) ? worldScale_ : ComputeLossyScale(); }

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;

  // Called by the hierarchy: the object has a new parent (its world values
  // change), or it left its parent's children for good (it is being
  // destroyed): from then on nothing of it or below it is kept between reads.
  void ParentChangedInternal() { Changed(kAllFresh); }
  void DetachedInternal();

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

  // The world values walked up the chain, kept when the transform is fresh.
  Vector3 ComputePosition() const;
  float ComputeEulerZ() const;
  Vector3 ComputeLossyScale() const;
  // Freshness, one flag per kind of change (see fresh_).
  enum : std::uint8_t {
    kPlaceFresh = 1,  // no local position changed: world positions hold
    kShapeFresh = 2,  // no scale, angle or parent changed: every world value holds
    kAllFresh = kPlaceFresh | kShapeFresh,
  };
  // Local values or the parent changed, `lost` says which kinds: this transform
  // and all below it lose those flags, and the world values they guard.
  void Changed(std::uint8_t lost) {
    if (fresh_ & lost) MarkStale(lost);
  }
  void MarkStale(std::uint8_t lost);
  // Gives it the `wanted` flags it lacks, its world values they guard unknown:
  // possible only when its parent has them (or can be given them). False when
  // it cannot be.
  bool Refresh(std::uint8_t wanted) const;

  struct TrigCache {
    std::uint32_t angleBits = 0;  // localEulerZ the values were taken of
    bool valid = false;
    Trig trig{1, 0};
  };

  GameObject* owner_;
  Vector3 localPosition_{};
  Vector3 localScale_{1, 1, 1};
  float localEulerZ_ = 0;  // degrees
  mutable TrigCache forward_, inverse_;
  // The angle is +0 and the x and y scales are 1: this level turns and scales
  // nothing (cos 1, sin +0 both ways), so for a point whose x and y are finite
  // and not zero its formulas come down to adding or taking off its position,
  // bit for bit (what they drop are signed zeros added to non-zero numbers).
  bool moveOnly_ = true;

  // Freshness flags: a flag says that no change of its kind happened to this
  // transform or above it since the flag was given. A transform has a flag
  // only when its parent has it, so one that lacks a flag has none below it
  // that has it, and marking stale stops there. World values are known only
  // under the flags that guard them: the position under both, the scale and
  // angle under kShapeFresh.
  enum : std::uint8_t { kPosition = 1, kScale = 2, kEulerZ = 4 };
  mutable std::uint8_t fresh_ = 0;
  bool detached_ = false;           // see DetachedInternal
  mutable std::uint8_t known_ = 0;  // world values kept
  mutable Vector3 worldPosition_{}, worldScale_{};
  mutable float worldEulerZ_ = 0;
};

}  // namespace eng
