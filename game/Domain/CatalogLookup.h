#pragma once
#include <iterator>
#include <memory>
#include <type_traits>

// Look-ups by `id` over a catalog list, whether it holds records, raw pointers
// or smart pointers.
namespace catalog_lookup {

template <class E>
auto* AsPointer(E& entry) {
  using V = std::remove_cv_t<E>;
  if constexpr (std::is_pointer_v<V>) {
    return entry;
  } else if constexpr (requires { entry.get(); entry.operator->(); }) {
    return entry.get();
  } else {
    return &entry;
  }
}

// The first entry whose id equals `id`, or null.
template <class List>
auto FindById(List& list, int id) -> decltype(AsPointer(*std::begin(list))) {
  for (auto& entry : list) {
    auto* p = AsPointer(entry);
    if (p && p->id == id) return p;
  }
  return nullptr;
}

}  // namespace catalog_lookup
