#include "Game/PooledObject.h"

#include <limits>

#include <eng/per_run.h>

namespace {
// Hand-outs of this run, counted so a full pool can tell which object was shown longest.
eng::PerRun<std::uint64_t> nextHandOut = 0;
}  // namespace

// An object carries at most one live mark (only Of adds one, and only when it has
// none), so the last live one is also the first, the one GetComponent would give.
// It is looked for from the end, where Fill put it: a hand-out asks every object
// of its pool, and most of an object's components come before its mark.
PooledObject* PooledObject::Of(eng::GameObject* obj) {
  if (!obj) return nullptr;
  const auto& components = obj->components();
  for (auto it = components.rbegin(); it != components.rend(); ++it)
    if (eng::detail::IsA<PooledObject>(**it) && !(*it)->IsDestroyed()) return static_cast<PooledObject*>(it->get());
  return obj->AddComponent<PooledObject>();
}

eng::GameObject* PooledObject::HandOut(const std::vector<eng::Ref<eng::GameObject>>& pool, HandOutCache& cache,
                                       int& counter) {
  std::vector<std::uint32_t>& freeObjects = cache.freeObjects;
  freeObjects.clear();
  cache.marks.resize(pool.size());
  eng::GameObject* oldest = nullptr;
  std::uint64_t oldestAt = 0;
  for (std::size_t i = 0; i < pool.size(); ++i) {
    eng::GameObject* obj = pool[i].get();
    if (!obj) continue;
    PooledObject* mark = cache.marks[i].get();
    if (!mark || mark->IsDestroyed() || mark->gameObject() != obj) {
      mark = Of(obj);
      cache.marks[i] = mark;
    }
    if (!mark->inUse) {
      freeObjects.push_back(std::uint32_t(i));
    } else if (!oldest || mark->handedOutAt < oldestAt) {
      oldest = obj;
      oldestAt = mark->handedOutAt;
    }
  }
  eng::GameObject* taken = nullptr;
  if (!freeObjects.empty()) {
    taken = pool[freeObjects[std::size_t(counter) % freeObjects.size()]].get();
  } else if (oldest) {
    // A full pool: reuse the object shown longest.
    oldest->SetActive(false);
    taken = oldest;
  } else {
    return nullptr;
  }
  counter = counter == std::numeric_limits<int>::max() ? 0 : counter + 1;
  PooledObject* mark = Of(taken);
  mark->inUse = true;
  mark->handedOutAt = ++nextHandOut.value();
  return taken;
}

void PooledObject::Fill(std::vector<eng::Ref<eng::GameObject>>& pool, eng::GameObject* container,
                        const std::string& prefab, int count) {
  pool.clear();
  if (!container || prefab.empty() || !eng::Templates::Has(prefab)) return;
  pool.reserve(std::size_t(count));
  for (int i = 0; i < count; ++i) {
    eng::GameObject* obj = eng::Instantiate(prefab, container, false);
    if (!obj) continue;
    obj->SetActive(false);
    Of(obj);
    pool.emplace_back(obj);
  }
}
