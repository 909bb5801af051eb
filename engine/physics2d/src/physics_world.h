#pragma once
// The physics system: the registry of colliders and bodies, the current
// contacts, and the per-step work (move bodies, find overlapping pairs, report
// the pairs that ended and began).
#include <cstdint>
#include <utility>
#include <vector>

#include "eng/engine.h"
#include "eng/physics2d.h"

namespace eng::detail {

class PhysicsWorld final : public System {
 public:
  // Creates the system and registers it with the engine on first use.
  static PhysicsWorld& Get();
  // The system if it exists (used from destructors, which must not create it).
  static PhysicsWorld* Peek();

  SystemOrder order() const override { return SystemOrder::Physics; }
  void FixedStep() override;
  void Reset() override;

  void AddCollider(Collider2D* c);
  void RemoveCollider(Collider2D* c);
  void AddBody(Rigidbody2D* b);
  void RemoveBody(Rigidbody2D* b);

  // Ends every contact of `c` now, making the exit calls.
  void EndContactsOf(const Collider2D* c);
  // Drops every contact of `c` without calling anyone (the collider is being freed).
  void ForgetContactsOf(const Collider2D* c);
  bool Touching(const Collider2D* a, const Collider2D* b) const;
  std::size_t ContactCount() const { return contacts_.size() - pending_; }

  // Colliders taking part whose shape overlaps `query`, in instance id order.
  std::vector<Collider2D*> Query(const ColliderShape2D& query) const;

  Vector2 gravity = Physics2D::kDefaultGravity;

 private:
  using Key = std::pair<std::uint64_t, std::uint64_t>;  // (lower id, higher id)
  struct Contact {
    Ref<Collider2D> a, b;  // a has the lower id
    bool trigger = false;
    // Found by this step, its enter calls not made yet: not current, so no
    // query and no exit sees it. Only FixedStep holds such entries.
    bool pending = false;
  };
  using Held = std::pair<Key, Contact>;
  struct Found {
    Key key;
    Collider2D* a;
    Collider2D* b;
    std::uint32_t lower;  // a's index in candidates_
  };

  // A collider taking part in this step, with its world shape (computed once
  // per step, whatever the number of pairs it is tested in): what the pair
  // tests read of it once two boxes meet.
  struct Candidate {
    Collider2D* c;
    std::uint64_t id;
    ColliderShape2D shape;
  };
  // A candidate's world box: all that the sort and most of the sweep read. The
  // boxes lie apart from the candidates, small and side by side, so that both
  // walk one short contiguous array and the sort moves a few words per entry.
  //
  // Its group stands for everything a collider never pairs with: its body when
  // it has one, else its object. Two colliders on one object have the same
  // body (or none), so "the same object, or the same body" is "the same
  // group", and the sweep tells such boxes apart without reading a candidate
  // (a fortress's units all move with its body and crowd its box).
  struct Swept {
    float loX, hiX, loY, hiY;
    std::uint32_t entry;  // its index in candidates_
    const void* group;
  };

  PhysicsWorld() = default;
  void Integrate(float dt);
  // The overlapping pairs, sorted by key; valid until the next call. Leaves
  // colliders_ in this step's sweep order.
  const std::vector<Found>& FindPairs();
  // Sorts found_ by key.
  void SortFound();
  // The entry of `key` (current or pending), or contacts_.end().
  std::vector<Held>::iterator FindContact(const Key& key);
  std::vector<Held>::const_iterator FindContact(const Key& key) const;
  // Whether `key` is a current contact.
  bool HasContact(const Key& key) const {
    auto it = FindContact(key);
    return it != contacts_.end() && !it->second.pending;
  }
  void Dispatch(const Key& key, const Contact& ct, bool enter);

  // The pair whose enter calls are going out, and the components called so far:
  // if it ends meanwhile, only those get the exit call.
  struct Entering {
    Key key;
    std::vector<const Component*> called;
  };
  Entering* entering_ = nullptr;

  // The live colliders (between OnEnable and OnDisable). Each step leaves the
  // ones that took part sorted by their world box's left edge (then id), the
  // others after them, and a newly live one is added at the end: the next step
  // starts from that order, which motion between two steps hardly changes, so
  // putting it right is close to one pass. Pairs and queries are sorted by
  // instance id, so that order shows nowhere.
  std::vector<Collider2D*> colliders_;
  // The live bodies, in creation (instance id) order: bodies move in that order.
  std::vector<Rigidbody2D*> bodies_;
  // The current contacts, sorted by key (no two share one). While a step's
  // enter calls go out it also holds the pairs still to begin, marked pending,
  // so that beginning one is not an insertion into the middle of the list.
  std::vector<Held> contacts_;
  std::size_t pending_ = 0;  // entries of contacts_ marked pending
  // Scratch of FindPairs and FixedStep, kept so that a warm physics step
  // allocates nothing.
  std::vector<Candidate> candidates_;  // in colliders_' order as the step began
  std::vector<Swept> swept_;           // sorted by (loX, id) for the sweep
  std::vector<Collider2D*> sittingOut_;
  std::vector<std::uint32_t> open_;
  std::vector<Found> found_;
  std::vector<Found> sortedFound_;
  std::vector<std::uint32_t> idOrder_, idRank_, bucketEnds_;
  std::vector<Held> nextContacts_;
};

}  // namespace eng::detail
