#include "eng/routine.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

#include "world.h"

namespace eng {
namespace {

using detail::RoutineId;
using detail::RoutineState;
using detail::WaitKind;

constexpr double kEps = 1e-7;

// Timed waits, soonest first; waits for the same time in the order they began
// (seq), so the order routines wake in depends only on what they asked for.
// (at, seq) is unique, so the order taken out is the sorted order whatever the
// heap's layout. Entries are small and plain: a routine that ended while its
// wait was queued leaves its entry behind, naming a slot's old generation, and
// the entry is dropped when it comes out.
class TimedQueue {
 public:
  bool empty() const { return heap_.empty(); }
  double soonest() const { return heap_.front().at; }
  void push(double at, std::uint64_t seq, RoutineId id) {
    heap_.push_back({at, seq, id});
    std::push_heap(heap_.begin(), heap_.end(), std::greater<>{});
  }
  RoutineId pop() {
    std::pop_heap(heap_.begin(), heap_.end(), std::greater<>{});
    const RoutineId id = heap_.back().id;
    heap_.pop_back();
    return id;
  }
  void clear() { heap_.clear(); }

 private:
  struct Entry {
    double at;
    std::uint64_t seq;
    RoutineId id;
    bool operator>(const Entry& o) const { return at != o.at ? at > o.at : seq > o.seq; }
  };
  std::vector<Entry> heap_;
};

// The routine table and the frame's waits. Every started routine has a slot
// in the table until it ends; waits and handles name it by RoutineId, so a
// wait costs one small entry and no allocation once the lists are warm. A
// resume walks a batch taken out of its list while the routines it resumes
// wait again on the (emptied) list; the batch is then emptied and kept
// (`spare`), so that a warm frame allocates nothing.
struct Scheduler {
  std::vector<std::unique_ptr<RoutineState>> table;  // a slot's address never changes
  std::vector<std::uint32_t> freeSlots;
  std::vector<RoutineId> nextFrame, endOfFrame, fixed, polled;  // polled: Until, While, Async
  TimedQueue scaled, realtime;
  std::vector<std::vector<RoutineId>> spare;  // emptied batches, capacity kept
  std::uint64_t seq = 0;
  std::size_t live = 0;
  // A BuildError that ended the routine being resumed: it goes on from the resume.
  std::exception_ptr buildFailure;

  [[gnu::always_inline]] RoutineState* Resolve(RoutineId id) const {
    if (id.slot >= table.size()) return nullptr;
    RoutineState* s = table[id.slot].get();
    return s->self == id ? s : nullptr;
  }
  // A slot for a new routine, with every field fresh (a reused slot keeps
  // only its generation and its waiter list's capacity).
  RoutineState& Acquire() {
    if (freeSlots.empty()) {
      table.push_back(std::make_unique<RoutineState>());
      RoutineState& s = *table.back();
      s.self = {static_cast<std::uint32_t>(table.size() - 1), 1};
      s.inUse = true;
      return s;
    }
    RoutineState& s = *table[freeSlots.back()];
    freeSlots.pop_back();
    const RoutineId self = s.self;
    std::vector<RoutineId> waiters = std::move(s.waiters);
    waiters.clear();
    s = RoutineState{};
    s.self = self;
    s.waiters = std::move(waiters);
    s.inUse = true;
    return s;
  }
  // Frees the slot of an ended routine: from now on its RoutineId names nothing.
  void Release(RoutineState& s) {
    s.inUse = false;
    ++s.self.generation;
    if (s.self.generation == 0) s.self.generation = 1;
    s.predicate = nullptr;
    s.op.reset();
    s.waiters.clear();
    freeSlots.push_back(s.self.slot);
  }

  // Takes what `list` holds, leaving it empty (with the capacity of a spare batch).
  std::vector<RoutineId> TakeBatch(std::vector<RoutineId>& list) {
    std::vector<RoutineId> batch;
    if (!spare.empty()) {
      batch = std::move(spare.back());
      spare.pop_back();
    }
    batch.swap(list);
    return batch;
  }
  void GiveBack(std::vector<RoutineId>&& batch) {
    batch.clear();
    spare.push_back(std::move(batch));
  }
};
// Asked on every resume and wait: kept inline, a call here costs more than the
// look-up. Never destroyed: components freed at exit still give back their slots.
[[gnu::always_inline]] inline Scheduler& S() {
  static Scheduler& s = *new Scheduler;
  return s;
}

bool OwnerAlive(const RoutineState& s) { return s.owner && !s.owner->IsDestroyed(); }

void Finish(RoutineState& s);

// Runs the routine until its next wait or its end. A routine's slot is not
// freed while it runs (a stop from inside ends it only once it waits), so `s`
// stays its own throughout.
void ResumeState(RoutineState& s) {
  if (s.stopped || s.done || !s.handle) return;
  s.kind = WaitKind::None;
  s.running = true;
  s.handle.resume();
  s.running = false;
  if (S().buildFailure) {
    // The routine built a template or scene that cannot be built: it ends,
    // the routines waiting for it never resume, and the error goes on.
    const std::exception_ptr failure = std::exchange(S().buildFailure, nullptr);
    s.waiters.clear();
    Finish(s);
    std::rethrow_exception(failure);
  }
  if (s.handle.done() || s.stopped) Finish(s);
}

// Ends the routine: its frame goes, its owner forgets it, the routines waiting
// for it resume, and last its slot is freed (so none of them can be given it).
void Finish(RoutineState& s) {
  if (s.done) return;
  s.done = true;
  if (s.handle) {
    s.handle.destroy();
    s.handle = {};
  }
  --S().live;
  if (OwnerAlive(s)) {
    auto& list = s.owner->routinesInternal();
    if (s.slot < list.size() && list[s.slot] == s.self) {
      if (s.slot + 1 != list.size()) {
        list[s.slot] = list.back();
        if (RoutineState* moved = S().Resolve(list[s.slot])) moved->slot = s.slot;
      }
      list.pop_back();
    }
  }
  // Routines waiting for this one resume now, in the order they began waiting.
  const std::vector<RoutineId> waiters = std::move(s.waiters);
  for (const RoutineId w : waiters)
    if (RoutineState* wp = S().Resolve(w); wp && wp->kind == WaitKind::Routine) ResumeState(*wp);
  S().Release(s);
}

void Stop(RoutineState& s) {
  if (s.done) return;
  s.stopped = true;
  if (!s.running) Finish(s);  // a running routine finishes at its next wait
}

bool Due(const RoutineState& s) { return s.stamp < Time::frameCount(); }

// The routine a queued wait names, unless it ended or was stopped meanwhile.
[[gnu::always_inline]] inline RoutineState* Waiting(RoutineId id) {
  RoutineState* s = S().Resolve(id);
  return s && !s->stopped && !s->done ? s : nullptr;
}

// A resume that throws (a BuildError going on) drops the rest of its batch, as
// it always has; the batch's capacity is then simply not kept.
void ResumeList(std::vector<RoutineId>& list, bool needPreviousFrame) {
  std::vector<RoutineId> batch = S().TakeBatch(list);
  for (const RoutineId id : batch) {
    RoutineState* s = Waiting(id);
    if (!s) continue;
    if (needPreviousFrame && !Due(*s)) {
      list.push_back(id);
      continue;
    }
    ResumeState(*s);
  }
  S().GiveBack(std::move(batch));
}

// Wakes the routines whose time has come, soonest first. Only the due ones are
// looked at; one that began its wait this frame goes back with a new seq.
void ResumeTimed(TimedQueue& queue, double now) {
  std::vector<RoutineId> notYet;
  while (!queue.empty() && queue.soonest() <= now + kEps) {
    const RoutineId id = queue.pop();
    RoutineState* s = Waiting(id);
    if (!s) continue;
    if (!Due(*s)) {
      notYet.push_back(id);
      continue;
    }
    ResumeState(*s);
  }
  for (const RoutineId id : notYet) {
    const std::uint64_t seq = ++S().seq;
    if (RoutineState* s = S().Resolve(id)) queue.push(s->wakeAt, seq, id);
  }
}

void ResumePolled() {
  std::vector<RoutineId> batch = S().TakeBatch(S().polled);
  for (const RoutineId id : batch) {
    RoutineState* s = Waiting(id);
    if (!s) continue;
    bool ready = false;
    if (Due(*s)) {
      switch (s->kind) {
        case WaitKind::Until: ready = s->predicate(); break;
        case WaitKind::While: ready = !s->predicate(); break;
        case WaitKind::Async: ready = !s->op || s->op->isDone(); break;
        default: ready = true;
      }
    }
    if (ready) {
      s->predicate = nullptr;
      s->op.reset();
      ResumeState(*s);
    } else {
      S().polled.push_back(id);
    }
  }
  S().GiveBack(std::move(batch));
}

}  // namespace

// ---------------------------------------------------------------------------

void AsyncOperation::Complete() {
  if (done_) return;
  progress_ = 1;
  done_ = true;
  completed.Invoke(*this);
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = std::exchange(o.h_, {});
  }
  return *this;
}
Routine::~Routine() {
  if (h_) h_.destroy();
}

bool Coroutine::IsRunning() const {
  const RoutineState* s = state();
  return s && !s->done && !s->stopped;
}

void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const BuildError&) {
    S().buildFailure = std::current_exception();  // not a routine's own failure: it stops the frame
  } catch (const std::exception& e) {
    Debug::LogError(std::string("Routine stopped by an exception: ") + e.what());
  } catch (...) {
    Debug::LogError("Routine stopped by an unknown exception");
  }
  if (state) state->stopped = true;
}

Routine::promise_type::Awaiter Routine::promise_type::Wait(detail::WaitKind k) {
  state->kind = k;
  state->stamp = Time::frameCount();
  return Awaiter{this};
}
Routine::promise_type::Awaiter Routine::promise_type::await_transform(NextFrame) { return Wait(WaitKind::NextFrame); }
Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitForEndOfFrame) {
  return Wait(WaitKind::EndOfFrame);
}
Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitForFixedUpdate) {
  return Wait(WaitKind::Fixed);
}
Routine::promise_type::Awaiter Routine::promise_type::await_transform(const WaitForSeconds& w) {
  auto a = Wait(WaitKind::Scaled);
  state->wakeAt = Time::timeAsDouble() + w.seconds;
  return a;
}
Routine::promise_type::Awaiter Routine::promise_type::await_transform(const WaitForSecondsRealtime& w) {
  auto a = Wait(WaitKind::Realtime);
  state->wakeAt = Time::realtimeSinceStartupAsDouble() + w.seconds;
  return a;
}
Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitUntil w) {
  auto a = Wait(WaitKind::Until);
  state->predicate = std::move(w.predicate);
  if (!state->predicate) state->predicate = [] { return true; };
  return a;
}
Routine::promise_type::Awaiter Routine::promise_type::await_transform(WaitWhile w) {
  auto a = Wait(WaitKind::While);
  state->predicate = std::move(w.predicate);
  if (!state->predicate) state->predicate = [] { return false; };
  return a;
}
Routine::promise_type::Awaiter Routine::promise_type::await_transform(const Coroutine& c) {
  auto target = c.state();
  if (!target || target->done || target->stopped) {
    state->kind = WaitKind::None;
    return Awaiter{this, true};
  }
  auto a = Wait(WaitKind::Routine);
  target->waiters.push_back(state->self);
  return a;
}
Routine::promise_type::Awaiter Routine::promise_type::await_transform(Routine&& r) {
  Coroutine child = detail::StartChild(state, std::move(r));
  return await_transform(child);
}
Routine::promise_type::Awaiter Routine::promise_type::await_transform(std::shared_ptr<AsyncOperation> op) {
  if (!op || op->isDone()) {
    state->kind = WaitKind::None;
    return Awaiter{this, true};
  }
  auto a = Wait(WaitKind::Async);
  state->op = std::move(op);
  return a;
}

namespace detail {

RoutineState* Resolve(RoutineId id) { return S().Resolve(id); }

void Discard(RoutineId id) {
  RoutineState* s = S().Resolve(id);
  if (!s) return;
  if (s->handle) {
    s->handle.destroy();
    s->handle = {};
  }
  if (!s->done) --S().live;
  s->done = true;
  S().Release(*s);
}

void Suspend(RoutineState* s) {
  if (!s || !s->inUse) return;
  Scheduler& sc = S();
  const RoutineId id = s->self;
  switch (s->kind) {
    case WaitKind::NextFrame: sc.nextFrame.push_back(id); break;
    case WaitKind::EndOfFrame: sc.endOfFrame.push_back(id); break;
    case WaitKind::Fixed: sc.fixed.push_back(id); break;
    case WaitKind::Scaled: sc.scaled.push(s->wakeAt, ++sc.seq, id); break;
    case WaitKind::Realtime: sc.realtime.push(s->wakeAt, ++sc.seq, id); break;
    case WaitKind::Until:
    case WaitKind::While:
    case WaitKind::Async: sc.polled.push_back(id); break;
    case WaitKind::Routine:
    case WaitKind::None: break;
  }
}

Coroutine StartChild(RoutineState* parent, Routine r) {
  if (!parent || !OwnerAlive(*parent)) return {};
  return parent->owner->StartCoroutine(std::move(r));
}

}  // namespace detail

// ---------------------------------------------------------------------------

Coroutine Component::StartCoroutine(Routine r) {
  Routine::Handle h = r.release();
  if (!h) return {};
  if (IsDestroyed() || !gameObject_ || gameObject_->IsDestroyed() || !gameObject_->activeInHierarchy()) {
    h.destroy();
    Debug::LogError("Coroutine couldn't be started because the game object '" + (gameObject_ ? gameObject_->name : std::string("?")) +
                    "' is inactive or destroyed");
    return {};
  }
  RoutineState& s = S().Acquire();
  s.handle = h;
  s.owner = this;
  h.promise().state = &s;
  s.slot = routines_.size();
  routines_.push_back(s.self);
  ++S().live;
  const RoutineId id = s.self;
  ResumeState(s);
  return Coroutine(id);
}

void Component::StopCoroutine(const Coroutine& c) {
  RoutineState* s = c.state();
  if (s && s->owner == this) Stop(*s);
}

void Component::StopAllCoroutines() {
  if (routines_.empty()) return;
  const std::vector<RoutineId> copy = routines_;
  for (const RoutineId id : copy)
    if (RoutineState* s = S().Resolve(id)) Stop(*s);
}

namespace sched {
void StopAllOf(Component* c) { c->StopAllCoroutines(); }
void ResumeNextFrame() {
  ResumeList(S().nextFrame, true);
  ResumeTimed(S().scaled, Time::timeAsDouble());
  ResumeTimed(S().realtime, Time::realtimeSinceStartupAsDouble());
  ResumePolled();
}
void ResumeEndOfFrame() { ResumeList(S().endOfFrame, false); }
void ResumeFixed() { ResumeList(S().fixed, false); }
void Clear() {
  Scheduler& sc = S();
  sc.nextFrame.clear();
  sc.endOfFrame.clear();
  sc.fixed.clear();
  sc.polled.clear();
  sc.scaled.clear();
  sc.realtime.clear();
  sc.spare.clear();
  sc.buildFailure = nullptr;
  // Their owners are gone by now; any slot still taken is freed all the same.
  // The table is kept, generations and all, so a handle from the run before
  // names nothing in this one.
  for (const auto& s : sc.table)
    if (s->inUse) detail::Discard(s->self);
}
std::size_t Count() { return S().live; }
}  // namespace sched

}  // namespace eng
