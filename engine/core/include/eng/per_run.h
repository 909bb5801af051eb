#pragma once
// A slot of per-run state: a value that Engine::Reset returns to its fresh
// value, wherever the slot is declared.
//
//   static inline eng::PerRun<bool> gameFinished = false;     // a flag
//   static inline eng::PerRun<eng::Ref<ManageGame>> Instance; // a handle
//   static inline eng::PerRun<std::function<void()>> onSave = &SaveToFile;
//
// Guarantees:
//  - A slot reads and writes like its value: a class value (handle, list,
//    function, text) is the slot itself (`Instance.get()`, `events.clear()`,
//    `onSave()`); a plain value (flag, number, pointer) converts to and from it.
//  - Engine::Reset, after every object is destroyed, copies each slot's fresh
//    value back into it, newest slot first. Nothing else does.
//  - The fresh value is the one the slot was declared with, until SetFresh
//    changes it: what an installation wires for the whole process (the UI's
//    draw-list builder, say) survives a reset; a plain assignment lasts one run.
//  - Slots in function-local statics join the reset when first reached.
#include <concepts>
#include <type_traits>
#include <utility>

namespace eng {

namespace detail {
// Every live slot, on one list Engine::Reset walks.
class PerRunSlot {
 public:
  PerRunSlot(const PerRunSlot&) = delete;
  PerRunSlot& operator=(const PerRunSlot&) = delete;
  // Restores every slot (Engine::Reset).
  static void RestoreAll();

 protected:
  PerRunSlot();
  ~PerRunSlot();

 private:
  virtual void Restore() = 0;
  PerRunSlot* prev_ = nullptr;
  PerRunSlot* next_ = nullptr;
};

template <class T>
concept PerRunClass = std::is_class_v<T> && !std::is_final_v<T>;
}  // namespace detail

template <class T>
class PerRun;

// A class value: the slot is the value.
template <detail::PerRunClass T>
class PerRun<T> final : public T, detail::PerRunSlot {
 public:
  PerRun() : T(), fresh_() {}
  template <class U>
    requires std::constructible_from<T, U&&> && (!std::same_as<std::remove_cvref_t<U>, PerRun>)
  PerRun(U&& fresh) : T(fresh), fresh_(std::forward<U>(fresh)) {}

  template <class U>
  PerRun& operator=(U&& v) {
    static_cast<T&>(*this) = std::forward<U>(v);
    return *this;
  }
  T& value() { return *this; }
  const T& value() const { return *this; }
  void SetFresh(T fresh) { fresh_ = std::move(fresh); }

 private:
  void Restore() override { static_cast<T&>(*this) = fresh_; }
  T fresh_;
};

// A plain value: flags, numbers, enums, pointers.
template <class T>
  requires(!detail::PerRunClass<T>)
class PerRun<T> final : detail::PerRunSlot {
 public:
  PerRun() : value_(), fresh_() {}
  PerRun(T fresh) : value_(fresh), fresh_(fresh) {}

  PerRun& operator=(T v) {
    value_ = v;
    return *this;
  }
  operator T&() { return value_; }
  operator const T&() const { return value_; }
  T& value() { return value_; }
  const T& value() const { return value_; }
  T operator->() const
    requires std::is_pointer_v<T>
  {
    return value_;
  }
  void SetFresh(T fresh) { fresh_ = fresh; }

 private:
  void Restore() override { value_ = fresh_; }
  T value_;
  T fresh_;
};

}  // namespace eng
