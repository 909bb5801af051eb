/*
 * Stores builders under string keys and makes objects by running one on a newly created
 * GameObject. Both Instantiate overloads go through Build, which puts creation, builder and
 * placement in one batch and removes everything made in it if a step inside RunBuilder throws.
 */
#include "eng/templates.h"

#include <map>

#include "world.h"

namespace eng {
namespace {
struct Entry {
  std::string name;
  Templates::Builder builder;
};
std::map<std::string, Entry>& Registry() {
  static std::map<std::string, Entry> r;
  return r;
}

GameObject* Build(const std::string& key, GameObject* parent, const std::function<void(GameObject&)>& place) {
  auto it = Registry().find(key);
  if (it == Registry().end()) {
    Debug::LogError("Instantiate: no template is registered under '" + key + "'");
    return nullptr;
  }
  Entry entry = it->second;  // a builder may register templates
  World& w = World::Get();
  // Taken before Create, so that an undo removes the root object too.
  const std::size_t firstObject = w.objects.size();
  ++w.batchDepth;
  GameObject* go = GameObject::Create(entry.name + "(Clone)", parent);
  World::RunBuilder(
      BuildError::Kind::Template, key,
      [&] {
        entry.builder(*go);
        // Placement follows the builder, so it overrides the transform the builder set.
        if (place) place(*go);
      },
      [&] {
        w.UndoBuild(firstObject);
        w.EndBatch();
      });
  w.EndBatch();
  return go;
}
}  // namespace

void Templates::Register(const std::string& key, const std::string& name, Builder builder) {
  Registry()[key] = Entry{name, std::move(builder)};
}
bool Templates::Has(const std::string& key) { return Registry().count(key) != 0; }
void Templates::Clear() { Registry().clear(); }

GameObject* Instantiate(const std::string& key, GameObject* parent, bool worldPositionStays) {
  if (!worldPositionStays || !parent) return Build(key, parent, nullptr);
  // The template's local values are taken as world values.
  return Build(key, parent, [parent](GameObject& g) {
    Transform& t = g.transform();
    // Both values are read before SetPosition overwrites the local position. Under an unrotated,
    // unscaled parent at x = 10, a template x of 2 stays at world 2 and becomes local -8.
    const Vector3 p = t.localPosition();
    const float rot = t.localEulerZ();
    t.SetPosition(p);
    t.SetEulerZ(rot);
  });
}

GameObject* Instantiate(const std::string& key, Vector3 position, float rotationZ, GameObject* parent) {
  return Build(key, parent, [=](GameObject& g) {
    g.transform().SetPosition(position);
    g.transform().SetEulerZ(rotationZ);
  });
}

}  // namespace eng
