#pragma once
#include <functional>
#include <string>

#include "eng/build_error.h"
#include "eng/math.h"

namespace eng {

class GameObject;

// Templates (prefabs) are builders registered under asset keys. A copy is a
// fresh build named after the template with " (Clone)" appended, so its name
// starts with the template's name. Awake runs once the whole copy is built.
class Templates {
 public:
  // The builder fills `root`, which already carries `name`.
  using Builder = std::function<void(GameObject& root)>;
  static void Register(const std::string& key, const std::string& name, Builder builder);
  static void Register(const std::string& key, Builder builder) { Register(key, key, std::move(builder)); }
  static bool Has(const std::string& key);
  static void Clear();
};

// Null, with a logged error, for an unknown key. Throws BuildError, with
// nothing of the copy left, when the builder throws.
GameObject* Instantiate(const std::string& key, GameObject* parent = nullptr, bool worldPositionStays = false);
GameObject* Instantiate(const std::string& key, Vector3 position, float rotationZ, GameObject* parent = nullptr);

}  // namespace eng
