#include "eng/build_error.h"

#include <algorithm>

#include "world.h"

namespace eng {

namespace {
std::string Describe(BuildError::Kind kind, const std::string& name, const std::string& reason) {
  return std::string(kind == BuildError::Kind::Template ? "the template \"" : "the scene \"") + name +
         "\" cannot be built: " + reason;
}
}  // namespace

BuildError::BuildError(Kind kind, std::string name, const std::string& reason)
    : std::runtime_error(Describe(kind, name, reason)), kind_(kind), name_(std::move(name)) {}

void World::UndoBuild(std::size_t firstObject) {
  // Objects are kept in creation order and only compacted at the end of a
  // frame, so what the build made is everything from firstObject on.
  std::vector<GameObject*> made;
  for (std::size_t i = firstObject; i < objects.size(); ++i) made.push_back(objects[i].get());
  for (GameObject* g : made)
    if (!g->IsDestroyed()) DestroyObjectNow(g);
  std::erase_if(pendingAwake, [](Component* c) { return c->IsDestroyed(); });
}

}  // namespace eng
