#pragma once
// Live instances of a component type, in creation order, so the renderer and
// the particle simulation need not search every component of the world.
#include <algorithm>
#include <vector>

namespace eng::detail {

// Never destroyed: components still alive when the program exits unregister
// themselves after every function-local static has gone.
template <class T>
std::vector<T*>& Registry() {
  static auto* items = new std::vector<T*>();
  return *items;
}
template <class T>
void Register(T* item) {
  Registry<T>().push_back(item);
}
template <class T>
void Unregister(T* item) {
  auto& v = Registry<T>();
  v.erase(std::remove(v.begin(), v.end(), item), v.end());
}

}  // namespace eng::detail
