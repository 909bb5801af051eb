#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "eng/event.h"
#include "eng/object.h"

namespace eng {

class Component;

// "yield return null": resume on the next frame, after Update.
struct NextFrame {};
// Resume after LateUpdate of this frame (or the next one when already past it).
struct WaitForEndOfFrame {};
// Resume after the next physics step.
struct WaitForFixedUpdate {};
// Resume on the first frame whose scaled time since the wait began reaches `seconds`.
struct WaitForSeconds {
  float seconds;
};
// The same on unscaled (real) time: it runs while the time scale is 0.
struct WaitForSecondsRealtime {
  float seconds;
};
// Resume on the first frame (checked after Update) where the predicate holds.
struct WaitUntil {
  std::function<bool()> predicate;
};
struct WaitWhile {
  std::function<bool()> predicate;
};

// Progress of a background operation (scene loads and unloads, asset loads).
class AsyncOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  // Scene loads stop at 0.9 until this is true.
  bool allowSceneActivation = true;
  Event<AsyncOperation&> completed;

  // Used by whoever drives the operation.
  void SetProgress(float p) { progress_ = p; }
  void Complete();

 private:
  float progress_ = 0;
  bool done_ = false;
};

namespace detail {
struct RoutineState;

// A started routine's name in the routine table: its slot there and the use
// of that slot it belongs to. A slot freed by a routine's end is used again by
// a later routine under a new generation, so an old name never reaches the new
// routine; generation 0 names nothing.
struct RoutineId {
  std::uint32_t slot = 0;
  std::uint32_t generation = 0;
  bool operator==(const RoutineId&) const = default;
};

// The routine `id` names while it is in the table, else null.
RoutineState* Resolve(RoutineId id);
}  // namespace detail

// A routine body: a C++20 coroutine. Write `eng::Routine Foo() { co_await eng::NextFrame{}; }`
// and start it with Component::StartCoroutine. A routine may co_await another Routine
// (started as its own routine on the same owner and waited for), a running Coroutine,
// or an AsyncOperation.
class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  ~Routine();
  Handle release() { return std::exchange(h_, {}); }
  bool valid() const { return bool(h_); }

 private:
  Handle h_;
};

// Handle to a started routine. Reads as not running once it finished or was stopped.
class Coroutine {
 public:
  Coroutine() = default;
  explicit Coroutine(detail::RoutineId id) : id_(id) {}
  bool IsRunning() const;
  explicit operator bool() const { return IsRunning(); }
  // Two handles of routines that are over are equal, as are two of the same routine.
  bool operator==(const Coroutine& o) const { return state() == o.state(); }
  detail::RoutineState* state() const { return detail::Resolve(id_); }

 private:
  detail::RoutineId id_;
};

namespace detail {

enum class WaitKind { None, NextFrame, EndOfFrame, Fixed, Scaled, Realtime, Until, While, Routine, Async };

// One slot of the routine table. While the slot is in use its owner is alive
// (a component frees its routines' slots as it goes), so `owner` never dangles.
struct RoutineState {
  Routine::Handle handle;
  Component* owner = nullptr;
  RoutineId self;        // this slot and its current generation
  std::size_t slot = 0;  // index in the owner's routine list
  WaitKind kind = WaitKind::None;
  double wakeAt = 0;
  long long stamp = 0;  // frame in which the wait began
  std::function<bool()> predicate;
  std::shared_ptr<AsyncOperation> op;
  std::vector<RoutineId> waiters;
  bool inUse = false;
  bool running = false;
  bool stopped = false;
  bool done = false;
};

// Registers the suspended routine `s` on the wait it asked for.
void Suspend(RoutineState* s);
// Ends what is left of the routine `id` without resuming anyone (its owner is
// being freed): its frame is destroyed and its slot freed.
void Discard(RoutineId id);
Coroutine StartChild(RoutineState* parent, Routine r);

}  // namespace detail

struct Routine::promise_type {
  detail::RoutineState* state = nullptr;

  Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }
  std::suspend_always final_suspend() noexcept { return {}; }
  void return_void() {}
  // An exception ends the routine with a logged error; a BuildError (a
  // template or scene it built cannot be built) goes on out of the call that
  // resumed the routine (StartCoroutine or Engine::Step), as it would from
  // plain code.
  void unhandled_exception();

  struct Awaiter {
    promise_type* p;
    bool ready = false;
    bool await_ready() const noexcept { return ready; }
    void await_suspend(std::coroutine_handle<>) const noexcept { detail::Suspend(p->state); }
    void await_resume() const noexcept {}
  };
  Awaiter Wait(detail::WaitKind k);

  Awaiter await_transform(NextFrame);
  Awaiter await_transform(WaitForEndOfFrame);
  Awaiter await_transform(WaitForFixedUpdate);
  Awaiter await_transform(const WaitForSeconds& w);
  Awaiter await_transform(const WaitForSecondsRealtime& w);
  Awaiter await_transform(WaitUntil w);
  Awaiter await_transform(WaitWhile w);
  Awaiter await_transform(const Coroutine& c);
  Awaiter await_transform(Routine&& r);
  Awaiter await_transform(std::shared_ptr<AsyncOperation> op);
};

}  // namespace eng
