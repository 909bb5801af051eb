#pragma once
// The 2D trigger layer: box and circle colliders, simple rigid bodies that move
// under gravity and velocity, contact calls between overlapping colliders and
// overlap queries. There is no collision response: bodies pass through each other.
//
// Geometry. A collider's world shape is its object's world position plus its
// offset, both scaled by the transform's lossyScale. Rotation is ignored: boxes
// stay axis-aligned and offsets are not turned. A circle's radius is scaled by
// the larger of |scale.x| and |scale.y|. Overlap is inclusive: shapes that only
// touch (a shared edge, a circle resting on a box side or corner) overlap, and a
// point on a shape's border is inside it.
//
// Contacts. Once per physics step, after every component's FixedUpdate, bodies
// move and then the overlapping pairs of colliders are computed and compared
// with the previous step: pairs that ended get OnTriggerExit2D / OnCollisionExit2D,
// then pairs that began get OnTriggerEnter2D / OnCollisionEnter2D. A pair is a
// trigger contact when either collider isTrigger, else a collision contact (the
// exit call is of the same kind as the enter call was). Within each group pairs
// go in order of (lower collider instance id, higher id); each call goes to every
// component, disabled ones included, of the first collider's object, then of its
// attached body's object when that is another object, then likewise for the
// second collider, each told the other collider.
//
// Which colliders take part: enabled colliders on objects active in hierarchy,
// whose attached body (if any) is simulated. Two colliders on the same object, or
// attached to the same body, never pair. A collider switched on while overlapping
// begins its contacts on the next step. Disabling a collider, deactivating its
// object or destroying either side ends its contacts at once: the exit calls are
// made from the collider's OnDisable / OnDestroy, to the objects that are not
// being destroyed, and no later step reports those pairs again. A pair that ends
// while its own enter calls are still going out gets its exit call only on the
// components already told of the enter.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "eng/component.h"
#include "eng/gameobject.h"
#include "eng/math.h"

namespace eng {

class Rigidbody2D;
namespace detail {
class PhysicsWorld;
}

// An axis-aligned box in world space.
struct Bounds2D {
  Vector2 center{};
  Vector2 size{};
  Vector2 extents() const { return {size.x * 0.5f, size.y * 0.5f}; }
  Vector2 min() const { return {center.x - size.x * 0.5f, center.y - size.y * 0.5f}; }
  Vector2 max() const { return {center.x + size.x * 0.5f, center.y + size.y * 0.5f}; }
  // Inclusive of the border.
  bool Contains(Vector2 p) const;
  bool Intersects(const Bounds2D& o) const;
};

// A collider's shape in world space: a box (center, half size) or a circle
// (center, radius).
struct ColliderShape2D {
  bool circle = false;
  Vector2 center{};
  Vector2 halfSize{};
  float radius = 0;
};

class Collider2D : public Component {
 public:
  ~Collider2D() override;

  // A trigger reports OnTrigger* calls; two non-triggers report OnCollision* calls.
  bool isTrigger = false;
  // Local offset of the shape's center from the object's position (scaled by the
  // object's scale). Changes take effect on the next physics step.
  Vector2 offset{};

  // The body this collider moves with: a Rigidbody2D on its object or on an ancestor.
  Rigidbody2D* attachedRigidbody() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view t) const;

  virtual ColliderShape2D worldShape() const = 0;
  // The world box around the shape.
  Bounds2D bounds() const;
  // Whether the world point lies in the shape (border included).
  bool OverlapPoint(Vector2 point) const;
  // Whether this collider is in contact with `other` as of the last physics step
  // (and not ended since).
  bool IsTouching(const Collider2D* other) const;

  // Contact bookkeeping; not meant to be overridden.
  void OnEnable() final;
  void OnDisable() final;
  void OnDestroy() final;

  // True while the collider takes part in contacts and queries.
  bool participatingInternal() const { return participatingInternal(attachedRigidbody()); }
  // The same, given attachedRigidbody() (for a caller that needs the body anyway).
  bool participatingInternal(const Rigidbody2D* body) const;
  // How many times attachedRigidbody() was looked up afresh rather than kept.
  std::uint64_t bodyLookUpsInternal() const { return bodyLookUps_; }

 protected:
  explicit Collider2D(bool circle);

 private:
  friend class detail::PhysicsWorld;
  // worldShape() without the virtual call, for the physics step, which asks
  // every collider once per step; the same value.
  ColliderShape2D shapeInternal() const;
  // attachedRigidbody() given detail::LastLineageChange(), asked once per step.
  Rigidbody2D* attachedRigidbody(std::uint64_t lastLineageChange) const;
  void RecheckBody() const;
  void LookUpBody() const;

  const bool circle_;  // a CircleCollider2D, else a BoxCollider2D
  bool live_ = false;  // between OnEnable and OnDisable
  // attachedRigidbody() as last looked up, when bodyKnown_. It holds as of the
  // version bodyAsOf_ (a detail::HierarchyVersion() value): no lineage change
  // on the object or an ancestor came later (bodies are lineage-tracked).
  mutable bool bodyKnown_ = false;
  mutable Rigidbody2D* body_ = nullptr;
  mutable std::uint64_t bodyAsOf_ = 0;
  mutable std::uint64_t bodyLookUps_ = 0;
};

// The two shapes are final: the physics step works out each collider's shape
// with a direct call.
class BoxCollider2D final : public Collider2D {
 public:
  BoxCollider2D() : Collider2D(false) {}
  // Width and height before scaling. Changes take effect on the next physics step.
  Vector2 size{1, 1};
  ColliderShape2D worldShape() const override;
};

class CircleCollider2D final : public Collider2D {
 public:
  CircleCollider2D() : Collider2D(true) {}
  // Before scaling; a negative radius counts as 0. Changes take effect on the next physics step.
  float radius = 0.5f;
  ColliderShape2D worldShape() const override;
};

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
enum class ForceMode2D {
  Force,    // applied over the next physics step: velocity += force / mass * fixedDeltaTime
  Impulse,  // at once: velocity += impulse / mass
};

// A body that moves its object's transform once per physics step (semi-implicit
// Euler with Time::fixedDeltaTime()):
//   Dynamic:   velocity += gravity * gravityScale * dt (+ pending force / mass * dt),
//              then position += velocity * dt, rotation += angularVelocity * dt.
//   Kinematic: position += velocity * dt, rotation += angularVelocity * dt; no gravity,
//              forces are ignored.
//   Static:    never moves.
// A body moves only while simulated, enabled and on an object active in hierarchy.
// A velocity set before the first step is kept. There is no collision response.
// Final: nothing derives from it, so looking one up by type is one id compare
// per component. Lineage-tracked: a collider keeps the body it found until a
// body comes or goes on its object or an ancestor, or one of them changes parent.
class Rigidbody2D final : public Component {
 public:
  Rigidbody2D();
  ~Rigidbody2D() override;
  static constexpr bool kLineageTrackedInternal = true;

  RigidbodyType2D bodyType = RigidbodyType2D::Dynamic;
  float gravityScale = 1;
  // Masses below 0.0001 count as 0.0001.
  float mass = 1;
  Vector2 velocity{};
  float angularVelocity = 0;  // degrees per second, counter-clockwise
  // Off: the body stays put and its colliders take part in no contacts or queries
  // (their contacts end on the next physics step).
  bool simulated = true;

  // Only dynamic bodies react to forces.
  void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);

  Vector2 position() const;
  float rotation() const;

  void OnEnable() final;
  void OnDisable() final;

  // Moves the body by one step of `dt` seconds (called by the physics step).
  void IntegrateInternal(float dt, Vector2 gravity);
  bool movingInternal() const;

 private:
  bool live_ = false;
  Vector2 pendingForce_{};
};

class Physics2D {
 public:
  static constexpr Vector2 kDefaultGravity{0, -9.81f};
  static Vector2 gravity();
  static void SetGravity(Vector2 g);

  // Colliders taking part in contacts whose shape overlaps the query shape (borders
  // included), in instance id order. Triggers are included.
  static std::vector<Collider2D*> OverlapCircleAll(Vector2 point, float radius);
  static std::vector<Collider2D*> OverlapPointAll(Vector2 point);
  static std::vector<Collider2D*> OverlapBoxAll(Vector2 center, Vector2 size);
  // The first of those (lowest instance id), or null.
  static Collider2D* OverlapCircle(Vector2 point, float radius);
  static Collider2D* OverlapPoint(Vector2 point);

  // Whether the two shapes overlap (borders included).
  static bool Overlaps(const ColliderShape2D& a, const ColliderShape2D& b);

  // How many contacts are current.
  static std::size_t contactCount();

  // Forgets every contact without calling anyone and restores the gravity. Runs
  // on Engine::Reset. Colliders still overlapping begin again on the next step.
  static void Reset();
};

}  // namespace eng
