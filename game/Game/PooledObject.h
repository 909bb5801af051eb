#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <eng/core.h>

// The in-use mark of an object of a battle pool (pickups, floating texts): set
// when the object is handed out, cleared whenever the object is hidden. A
// hand-out reads the mark of every object of the pool, kept from the last one.
class PooledObject final : public eng::Component {
 public:
  bool inUse = false;
  // When it was handed out last (a running number of its pool's hand-outs).
  std::uint64_t handedOutAt = 0;

  void OnDisable() override { inUse = false; }

  // What hand-outs from one pool keep between calls, so that a hand-out
  // allocates nothing and finds each object's mark without searching its
  // components. Owned by the caller next to its pool; it may start empty.
  struct HandOutCache {
    // marks[i] is taken for the mark of pool[i] only while it is alive and
    // still on that object; otherwise the mark is looked up (Of) again.
    std::vector<eng::Ref<PooledObject>> marks;
    // The free objects of the last hand-out, by their places in the pool.
    std::vector<std::uint32_t> freeObjects;
  };

  // Hands out one object of `pool`: the free ones (mark clear, in pool order)
  // are listed in `cache.freeObjects`, the one taken is free object number
  // counter modulo their number, and the counter grows by 1. When every object
  // is in use, the one handed out longest ago is hidden and taken again.
  // Null only for an empty pool.
  static eng::GameObject* HandOut(const std::vector<eng::Ref<eng::GameObject>>& pool, HandOutCache& cache,
                                  int& counter);

  // The mark of `obj` (added when missing).
  static PooledObject* Of(eng::GameObject* obj);

  // Fills `pool` with `count` hidden copies of the template `prefab` under
  // `container`, each with its mark; empty when either is missing.
  static void Fill(std::vector<eng::Ref<eng::GameObject>>& pool, eng::GameObject* container,
                   const std::string& prefab, int count);
};
