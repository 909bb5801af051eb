#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <eng/core.h>

// The in-use mark of an object of a battle pool (pickups, floating texts): set
// when the object is handed out, cleared whenever the object is hidden. Final:
// a hand-out looks the mark up on every object of the pool, one id compare each.
class PooledObject final : public eng::Component {
 public:
  bool inUse = false;
  // When it was handed out last (a running number of its pool's hand-outs).
  std::uint64_t handedOutAt = 0;

  void OnDisable() override { inUse = false; }

  // Hands out one object of `pool`: the free ones (mark clear, in pool order)
  // are listed in `freeObjects`, the one taken is free object number
  // counter modulo their number, and the counter grows by 1. When every object
  // is in use, the one handed out longest ago is hidden and taken again.
  // Null only for an empty pool.
  static eng::GameObject* HandOut(const std::vector<eng::Ref<eng::GameObject>>& pool,
                                  std::vector<eng::Ref<eng::GameObject>>& freeObjects, int& counter);

  // The mark of `obj` (added when missing).
  static PooledObject* Of(eng::GameObject* obj);

  // Fills `pool` with `count` hidden copies of the template `prefab` under
  // `container`, each with its mark; empty when either is missing.
  static void Fill(std::vector<eng::Ref<eng::GameObject>>& pool, eng::GameObject* container,
                   const std::string& prefab, int count);
};
