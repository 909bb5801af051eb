#include "eng/routine.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <utility>

#include "world.h"

namespace eng {
namespace {

using detail::RoutineState;
using detail::WaitKind;
using StatePtr = std::shared_ptr<RoutineState>;

constexpr double kEps = 1e-7;

// Timed waits, soonest first; waits for the same time in the order they began
// (seq), so the order routines wake in depends only on what they asked for.
// (at, seq) is unique, so the order taken out is the sorted order whatever the
// heap's layout. The heap itself moves only small plain entries; each waiting
// routine is kept alive in `parked_`, at the slot its entry names, until it is
// taken out again (a slot taken out is reused by a later wait).
class TimedQueue {
 public:
  bool empty() const { return heap_.empty(); }
  double soonest() const { return heap_.front().at; }
  void push(double at, std::uint64_t seq, StatePtr&& s) {
    std::uint32_t slot;
    if (free_.empty()) {
      slot = static_cast<std::uint32_t>(parked_.size());
      parked_.push_back(std::move(s));
    } else {
      slot = free_.back();
      free_.pop_back();
      parked_[slot] = std::move(s);
    }
    heap_.push_back({at, seq, slot});
    std::push_heap(heap_.begin(), heap_.end(), std::greater<>{});
  }
  StatePtr pop() {
    std::pop_heap(heap_.begin(), heap_.end(), std::greater<>{});
    const std::uint32_t slot = heap_.back().slot;
    heap_.pop_back();
    free_.push_back(slot);
    return std::move(parked_[slot]);
  }
  void clear() {
    heap_.clear();
    parked_.clear();
    free_.clear();
  }

 private:
  struct Entry {
    double at;
    std::uint64_t seq;
    std::uint32_t slot;
    bool operator>(const Entry& o) const { return at != o.at ? at > o.at : seq > o.seq; }
  };
  std::vector<Entry> heap_;
  std::vector<StatePtr> parked_;
  std::vector<std::uint32_t> free_;
};

// The frame's waits. A resume walks a batch taken out of its list while the
// routines it resumes wait again on the (emptied) list; the batch is then
// emptied and kept (`spare`), so that a warm frame allocates nothing.
struct Scheduler {
  std::vector<StatePtr> nextFrame, endOfFrame, fixed, polled;  // polled: Until, While, Async
  TimedQueue scaled, realtime;
  std::vector<std::vector<StatePtr>> spare;  // emptied batches, capacity kept
  std::uint64_t seq = 0, nextId = 1;
  std::size_t live = 0;
  // A BuildError that ended the routine being resumed: it goes on from the resume.
  std::exception_ptr buildFailure;

  // Takes what `list` holds, leaving it empty (with the capacity of a spare batch).
  std::vector<StatePtr> TakeBatch(std::vector<StatePtr>& list) {
    std::vector<StatePtr> batch;
    if (!spare.empty()) {
      batch = std::move(spare.back());
      spare.pop_back();
    }
    batch.swap(list);
    return batch;
  }
  void GiveBack(std::vector<StatePtr>&& batch) {
    batch.clear();
    spare.push_back(std::move(batch));
  }
};
// Asked on every resume and wait: kept inline, a call here costs more than the look-up.
[[gnu::always_inline]] inline Scheduler& S() {
  static Scheduler s;
  return s;
}

bool OwnerAlive(const RoutineState& s) { return s.ownerLife && s.ownerLife->alive; }

void Finish(RoutineState& s);

// Runs the routine until its next wait or its end.
void ResumeState(const StatePtr& sp) {
  RoutineState& s = *sp;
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

void Finish(RoutineState& s) {
  if (s.done) return;
  s.done = true;
  if (s.handle) {
    s.handle.destroy();
    s.handle = {};
  }
  --S().live;
  if (s.owner && OwnerAlive(s)) {
    auto& list = s.owner->routinesInternal();
    if (s.slot < list.size() && list[s.slot].get() == &s) {
      if (s.slot + 1 != list.size()) {
        list[s.slot] = std::move(list.back());
        list[s.slot]->slot = s.slot;
      }
      list.pop_back();
    }
  }
  // Routines waiting for this one resume now, in the order they began waiting.
  auto waiters = std::move(s.waiters);
  for (auto& w : waiters)
    if (auto wp = w.lock(); wp && wp->kind == WaitKind::Routine) ResumeState(wp);
}

void Stop(const StatePtr& sp) {
  RoutineState& s = *sp;
  if (s.done) return;
  s.stopped = true;
  if (!s.running) Finish(s);  // a running routine finishes at its next wait
}

bool Due(const RoutineState& s) { return s.stamp < Time::frameCount(); }

// A resume that throws (a BuildError going on) drops the rest of its batch, as
// it always has; the batch's capacity is then simply not kept.
void ResumeList(std::vector<StatePtr>& list, bool needPreviousFrame) {
  std::vector<StatePtr> batch = S().TakeBatch(list);
  for (auto& sp : batch) {
    if (sp->stopped || sp->done) continue;
    if (needPreviousFrame && !Due(*sp)) {
      list.push_back(std::move(sp));
      continue;
    }
    ResumeState(sp);
  }
  S().GiveBack(std::move(batch));
}

// Wakes the routines whose time has come, soonest first. Only the due ones are
// looked at; one that began its wait this frame goes back with a new seq.
void ResumeTimed(TimedQueue& queue, double now) {
  std::vector<StatePtr> notYet;
  while (!queue.empty() && queue.soonest() <= now + kEps) {
    StatePtr sp = queue.pop();
    if (sp->stopped || sp->done) continue;
    if (!Due(*sp)) {
      notYet.push_back(std::move(sp));
      continue;
    }
    ResumeState(sp);
  }
  for (auto& sp : notYet) queue.push(sp->wakeAt, ++S().seq, std::move(sp));
}

void ResumePolled() {
  std::vector<StatePtr> batch = S().TakeBatch(S().polled);
  for (auto& sp : batch) {
    if (sp->stopped || sp->done) continue;
    bool ready = false;
    if (Due(*sp)) {
      switch (sp->kind) {
        case WaitKind::Until: ready = sp->predicate(); break;
        case WaitKind::While: ready = !sp->predicate(); break;
        case WaitKind::Async: ready = !sp->op || sp->op->isDone(); break;
        default: ready = true;
      }
    }
    if (ready) {
      sp->predicate = nullptr;
      sp->op.reset();
      ResumeState(sp);
    } else {
      S().polled.push_back(std::move(sp));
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
  auto s = s_.lock();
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
  target->waiters.push_back(detail::Lookup(state));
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

std::shared_ptr<RoutineState> Lookup(RoutineState* s) { return s ? s->self.lock() : nullptr; }

void Suspend(RoutineState* s) {
  auto sp = Lookup(s);
  if (!sp) return;
  Scheduler& sc = S();
  switch (s->kind) {
    case WaitKind::NextFrame: sc.nextFrame.push_back(std::move(sp)); break;
    case WaitKind::EndOfFrame: sc.endOfFrame.push_back(std::move(sp)); break;
    case WaitKind::Fixed: sc.fixed.push_back(std::move(sp)); break;
    case WaitKind::Scaled: sc.scaled.push(s->wakeAt, ++sc.seq, std::move(sp)); break;
    case WaitKind::Realtime: sc.realtime.push(s->wakeAt, ++sc.seq, std::move(sp)); break;
    case WaitKind::Until:
    case WaitKind::While:
    case WaitKind::Async: sc.polled.push_back(std::move(sp)); break;
    case WaitKind::Routine:
    case WaitKind::None: break;
  }
}

Coroutine StartChild(RoutineState* parent, Routine r) {
  if (!parent || !parent->owner || !parent->ownerLife || !parent->ownerLife->alive) return {};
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
  auto sp = std::make_shared<RoutineState>();
  sp->handle = h;
  sp->owner = this;
  sp->ownerLife = lifeToken();
  sp->id = S().nextId++;
  sp->self = sp;
  h.promise().state = sp.get();
  sp->slot = routines_.size();
  routines_.push_back(sp);
  ++S().live;
  ResumeState(sp);
  return Coroutine(sp);
}

void Component::StopCoroutine(const Coroutine& c) {
  auto sp = c.state();
  if (sp && sp->owner == this) Stop(sp);
}

void Component::StopAllCoroutines() {
  auto copy = routines_;
  for (auto& sp : copy) Stop(sp);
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
}
std::size_t Count() { return S().live; }
}  // namespace sched

}  // namespace eng
