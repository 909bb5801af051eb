#pragma once
#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "eng/object.h"
#include "eng/routine.h"

namespace eng {

class GameObject;
class Transform;
class Collider2D;

// Receives a message by name: the argument of an animation event, a SendMessage
// payload or a bus notification, carried as std::any.
using MessageHandler = std::function<void(const std::any&)>;

namespace detail {
// The identity of a component type, for look-ups by type without RTTI: a small
// number handed out the first time a type is named (1, 2, 3...; 0 is never
// handed out). It describes the program's types, not a world, so nothing
// resets it; the answers that depend on it are kept by the world.
using ComponentTypeId = std::uint32_t;
ComponentTypeId NewComponentTypeId();
template <class T>
ComponentTypeId ComponentTypeIdOf() {
  static const ComponentTypeId id = NewComponentTypeId();
  return id;
}
}  // namespace detail

// A behaviour attached to a game object. The engine calls, per component:
// Awake (when its object is first active) -> OnEnable -> Start (before its first
// Update or physics step) -> FixedUpdate per physics step -> Update -> LateUpdate
// -> OnDisable -> OnDestroy. Across components the order is creation order.
class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  inline Transform& transform() const;  // defined in eng/gameobject.h
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  // Disabling stops Update and the physics step but not routines or contact calls.
  void SetEnabled(bool on);
  inline bool isActiveAndEnabled() const;  // defined in eng/gameobject.h

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;

  // Routines. Starting one on an inactive or destroyed object logs an error and
  // returns a handle that is not running. The routine runs at once until its first wait.
  Coroutine StartCoroutine(Routine r);
  void StopCoroutine(const Coroutine& c);
  void StopAllCoroutines();

  // Handlers found by name: SendMessage, animation events and the message bus.
  void RegisterMessage(std::string name, MessageHandler fn);
  template <class F>
    requires std::is_invocable_v<F>
  void RegisterMessage(std::string name, F fn) {
    RegisterMessage(std::move(name), MessageHandler([fn = std::move(fn)](const std::any&) mutable { fn(); }));
  }
  bool HasMessage(std::string_view name) const;
  // Calls this component's handler of that name; false when it has none.
  bool ReceiveMessage(std::string_view name, const std::any& arg);

  // --- lifecycle, overridden by behaviours ---
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  // The player pressed "back" (Escape): return true to take it, which ends its
  // delivery; false lets it go on to the next handler (see Engine::PressBack).
  virtual bool OnBackPressed() { return false; }
  virtual void OnApplicationQuit() {}
  virtual void OnRectTransformDimensionsChange() {}
  // Contact calls reach disabled components too.
  virtual void OnTriggerEnter2D(Collider2D* /*other*/) {}
  virtual void OnTriggerExit2D(Collider2D* /*other*/) {}
  virtual void OnCollisionEnter2D(Collider2D* /*other*/) {}
  virtual void OnCollisionExit2D(Collider2D* /*other*/) {}

 private:
  friend class GameObject;
  friend struct World;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool destroyPending_ = false;
  std::uint64_t order_ = 0;
  detail::ComponentTypeId typeId_ = 0;  // the type it was created as (AddComponent<T>)
  unsigned phases_ = 0;                 // the per-frame phases it takes part in (GameObject::kPhase*)
  std::vector<std::pair<std::string, MessageHandler>> handlers_;
  std::vector<detail::RoutineId> routines_;

 public:  // engine internals
  std::vector<detail::RoutineId>& routinesInternal() { return routines_; }
  bool startedInternal() const { return started_; }
  detail::ComponentTypeId typeIdInternal() const { return typeId_; }
};

}  // namespace eng
