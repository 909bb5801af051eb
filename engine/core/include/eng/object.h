#pragma once
#include <cstdint>
#include <memory>

namespace eng {

namespace detail {
// Shared by an object and every handle to it; cleared when the object is destroyed.
struct Life {
  bool alive = true;
};
}  // namespace detail

// Base of everything that lives in a scene: game objects and components.
class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // True once the object has really been destroyed (not merely marked for destruction).
  bool IsDestroyed() const { return dead_; }
  std::uint64_t GetInstanceID() const { return id_; }
  const std::shared_ptr<detail::Life>& lifeToken() const { return life_; }

 protected:
  void MarkDead() {
    dead_ = true;
    life_->alive = false;
  }

 private:
  std::shared_ptr<detail::Life> life_;
  bool dead_ = false;  // mirrors !life_->alive, read without following the token
  std::uint64_t id_;
};

// A checked handle: reads as null once its target is destroyed, never dangles.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : life_(p ? p->lifeToken() : nullptr), ptr_(p) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& o) : Ref(static_cast<T*>(o.get())) {}

  T* get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  void reset() {
    life_.reset();
    ptr_ = nullptr;
  }

 private:
  std::shared_ptr<detail::Life> life_;
  T* ptr_ = nullptr;
};

}  // namespace eng
