#pragma once
#include <any>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "eng/component.h"
#include "eng/log.h"
#include "eng/transform.h"

namespace eng {

class Scene;

namespace detail {
// Look-ups by type (GetComponent<T> and friends) ask "is this component a T?"
// of every component they pass. The answer depends only on the type the
// component was created as and on T, so it is worked out once (by dynamic_cast,
// in `probe`) and kept in the world's table, keyed by the two type ids: a look-up
// in the frame loop compares ids and reads a table, it never walks RTTI.
// The table is the world's and is cleared with it (Engine::Reset).
bool ComponentIsA(const Component& c, ComponentTypeId asked, bool (*probe)(const Component&));

template <class T>
bool IsA(const Component& c) {
  using U = std::remove_cv_t<T>;
  if constexpr (std::is_same_v<U, Component>) {
    return true;
  } else {
    const ComponentTypeId asked = ComponentTypeIdOf<U>();
    if (c.typeIdInternal() == asked) return true;
    // Nothing derives from a final type: only components created as one are one.
    if constexpr (std::is_final_v<U>) return false;
    return ComponentIsA(c, asked, [](const Component& x) { return dynamic_cast<const U*>(&x) != nullptr; });
  }
}

// `c`, which IsA<T> said is a T, as a T.
template <class T>
T* As(Component* c) {
  if constexpr (std::is_base_of_v<Component, T>)
    return static_cast<T*>(c);
  else
    return dynamic_cast<T*>(c);  // an interface the component also implements: a cross-cast
}

// Every component in creation order; may still hold ones destroyed this frame
// (IsDestroyed) until the end of the frame. Adding a component may reallocate it.
const std::vector<Component*>& ComponentsInCreationOrder();

// Changes whenever a component is added or destroyed, an object is destroyed or
// an object changes parent. While it is unchanged, what GetComponent and
// GetComponentInParent (inactive objects included) returned is still right and
// still alive: an answer may be kept until it changes.
std::uint64_t HierarchyVersion();

// The version (a HierarchyVersion() value) of the latest lineage change
// anywhere (see GameObject::lineageStampInternal); 0 when there was none. An
// answer kept as of a version no earlier than this one holds without a walk up
// the object's ancestors.
std::uint64_t LastLineageChange();

// Calls `f`, in creation order, on each component of a system-driven type
// (kSystemDrivenInternal) that the engine has enabled (OnEnable called, OnDisable
// not yet), without walking the disabled ones. One enabled during the walk is
// reached if it comes later in creation order; one added during the walk is not.
// Runs every frame over every animator, so `f` is called through a plain
// function pointer and `context`, never through a type-erasing wrapper.
void ForEachEnabledSystemDriven(void (*f)(void* context, Component* c), void* context);

// The same walk calling `f(c)`; `f` is only borrowed for the call.
template <class F>
void ForEachEnabledSystemDriven(F&& f) {
  using Fn = std::remove_reference_t<F>;
  ForEachEnabledSystemDriven([](void* context, Component* c) { (*static_cast<Fn*>(context))(c); },
                             const_cast<void*>(static_cast<const void*>(std::addressof(f))));
}
}  // namespace detail

class GameObject : public Object {
 public:
  // Creates an object at the root of the scene being built, or else of the active scene.
  static GameObject* Create(std::string name = "GameObject", GameObject* parent = nullptr);

  ~GameObject() override;

  std::string name;
  std::string tag = "Untagged";
  bool CompareTag(std::string_view t) const { return tag == t; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // True once its destruction has begun (its OnDisable/OnDestroy calls are running) and after.
  bool isBeingDestroyed() const { return destroyPending_ || IsDestroyed(); }
  void SetActive(bool on);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene* scene() const;

  // --- hierarchy ---
  GameObject* parent() const { return parent_; }
  void SetParent(GameObject* newParent, bool worldPositionStays = true);
  int childCount() const { return int(children_.size()); }
  // Null (with a logged error) when the index is out of range.
  GameObject* GetChild(int index) const;
  const std::vector<GameObject*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  // Direct child with exactly this name, active or not.
  GameObject* FindChild(std::string_view childName) const;
  // Slash-separated path of direct-child names ("Panel/Button"), like a scene path.
  GameObject* Find(std::string_view path) const;
  // This object or a descendant (pre-order) with exactly this name.
  GameObject* FindInDescendants(std::string_view exactName, bool includeInactive = true);
  // Every descendant (pre-order, this object included) whose name starts with the prefix.
  std::vector<GameObject*> FindAllWithPrefix(std::string_view prefix, bool includeInactive = true);
  bool IsChildOf(const GameObject* ancestor) const;
  // The last change, on this object or an ancestor, of what a lineage look-up
  // depends on: a component of a lineage-tracked type (kLineageTrackedInternal)
  // came or was destroyed there, or one of them changed parent. Given as the
  // detail::HierarchyVersion() the change brought; 0 when there was none. While
  // it is not later than the version read when GetComponentInParent<T>(true)
  // was asked, for a lineage-tracked T, that answer still holds: changes
  // anywhere else, or of other components, leave it right.
  std::uint64_t lineageStampInternal() const {
    std::uint64_t latest = 0;
    for (const GameObject* g = this; g; g = g->parent_) latest = g->lineageStamp_ > latest ? g->lineageStamp_ : latest;
    return latest;
  }

  // --- components ---
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    // Only components that declare a per-frame method are visited for it.
    unsigned phases = 0;
    // An overloaded name cannot be inspected: such a type is always visited.
    if constexpr (requires { &T::Update; }) {
      if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) phases |= kPhaseUpdate;
    } else {
      phases |= kPhaseUpdate;
    }
    if constexpr (requires { &T::FixedUpdate; }) {
      if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) phases |= kPhaseFixed;
    } else {
      phases |= kPhaseFixed;
    }
    if constexpr (requires { &T::LateUpdate; }) {
      if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) phases |= kPhaseLate;
    } else {
      phases |= kPhaseLate;
    }
    // A type a system advances every frame says so: static constexpr bool kSystemDrivenInternal = true.
    if constexpr (requires { requires T::kSystemDrivenInternal; }) phases |= kPhaseSystem;
    // A type whose place in a lineage others keep says so: static constexpr bool kLineageTrackedInternal = true.
    if constexpr (requires { requires T::kLineageTrackedInternal; }) phases |= kLineageTracked;
    Attach(std::move(c), phases, detail::ComponentTypeIdOf<T>());
    return raw;
  }
  // The first live component (in the order they were added) that is a T,
  // derived types included.
  template <class T>
  T* GetComponent() const {
    for (auto& c : components_)
      if (detail::IsA<T>(*c) && !c->IsDestroyed()) return detail::As<T>(c.get());
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    AppendComponents(out);
    return out;
  }
  // This object first, then descendants in pre-order.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) {
    T* found = nullptr;
    Visit(includeInactive, [&](GameObject* g) {
      found = g->GetComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) {
    std::vector<T*> out;
    Visit(includeInactive, [&](GameObject* g) {
      g->AppendComponents(out);
      return true;
    });
    return out;
  }
  // This object first, then its ancestors.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) {
    for (GameObject* g = this; g; g = g->parent_)
      if (includeInactive || g->activeInHierarchy_)
        if (T* t = g->GetComponent<T>()) return t;
    return nullptr;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // The object's RectTransform as the UI last found it, so that the UI's walks
  // need no component search. Kept by engine/ui alone: filled on its first
  // look-up, reads as null once that component is destroyed.
  Ref<Component>& uiRectSlot() const { return uiRect_; }

  // Calls the handler of that name on every component of this object, disabled
  // ones included. Returns how many handled it.
  int SendMessage(std::string_view message, const std::any& arg = {});

  // Pre-order walk; the visitor returns false to stop. Inactive subtrees are
  // skipped unless includeInactive.
  template <class F>
  bool Visit(bool includeInactive, F&& f) {
    if (!includeInactive && !activeInHierarchy_) return true;
    if (!f(this)) return false;
    for (size_t i = 0; i < children_.size(); ++i)
      if (!children_[i]->Visit(includeInactive, f)) return false;
    return true;
  }

  // Every live object whose tag matches, in creation order; null/empty when none.
  static GameObject* FindWithTag(std::string_view tag);
  static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);
  // First active root-level or nested object with this exact name.
  static GameObject* FindByName(std::string_view name);

 private:
  friend struct World;
  friend class Component;
  explicit GameObject(std::string n);
  static constexpr unsigned kPhaseUpdate = 1, kPhaseFixed = 2, kPhaseLate = 4, kPhaseSystem = 8;
  static constexpr unsigned kLineageTracked = 16;  // not a phase: see lineageStampInternal
  void Attach(std::unique_ptr<Component> c, unsigned phases, detail::ComponentTypeId type);
  template <class T>
  void AppendComponents(std::vector<T*>& out) const {
    for (auto& c : components_)
      if (detail::IsA<T>(*c) && !c->IsDestroyed()) out.push_back(detail::As<T>(c.get()));
  }
  void RefreshActive(bool parentActive);

  Transform transform_{this};
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyPending_ = false;
  bool keepAcrossLoads_ = false;
  std::uint64_t order_ = 0;
  std::uint64_t lineageStamp_ = 0;  // this object's part of lineageStampInternal
  GameObject* parent_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  mutable Ref<Component> uiRect_;
};

// Asked of every component in every phase of every frame, and the transform
// of every collider in every physics step: both are inline.
inline Transform& Component::transform() const { return gameObject_->transform(); }
inline bool Component::isActiveAndEnabled() const {
  return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && !IsDestroyed();
}

template <class T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
  return gameObject_->GetComponentInParent<T>(includeInactive);
}

// Destroys the object (with its children) or the component at the end of the
// frame, or `delay` seconds of scaled time later. Null is ignored.
void Destroy(Object* obj, float delay = 0);
// Destroys at once: OnDisable and OnDestroy run now and handles read null now.
void DestroyImmediate(Object* obj);
// Keeps a root object (and its children) alive across single scene loads.
void DontDestroyOnLoad(GameObject* obj);

// Every live component of type T in creation order (inactive objects only when asked).
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  std::vector<T*> out;
  for (Component* c : detail::ComponentsInCreationOrder())
    if (detail::IsA<T>(*c) && !c->IsDestroyed())
      if (includeInactive || c->gameObject()->activeInHierarchy()) out.push_back(detail::As<T>(c));
  return out;
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  for (Component* c : detail::ComponentsInCreationOrder())
    if (detail::IsA<T>(*c) && !c->IsDestroyed())
      if (includeInactive || c->gameObject()->activeInHierarchy()) return detail::As<T>(c);
  return nullptr;
}

// Claims the single-instance slot for `self`: true when `self` now holds it.
// A later copy destroys its own object at once and gets false.
template <class T>
bool ClaimSingleInstance(Ref<T>& slot, T* self, bool keepAcrossLoads = true) {
  if (slot && slot.get() != self) {
    DestroyImmediate(self->gameObject());
    return false;
  }
  slot = self;
  if (keepAcrossLoads) {
    GameObject* root = self->gameObject();
    while (root->parent()) root = root->parent();
    DontDestroyOnLoad(root);
  }
  return true;
}

}  // namespace eng
