/*
 * Turns descriptions of clips and states into checked, immutable playback data. The builder only
 * collects states and notes misplaced calls; Build then checks everything, throws AnimationError
 * on the first problem, and returns a shared const controller whose states refer to each other by
 * index. Each state's AnimationTimeline validates and sorts its events once, so that stepping code
 * can walk them in order in either direction. FindState maps names to those same indexes.
 */
#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>

#include "eng/animation.h"

namespace eng {

namespace {
std::string Quote(std::string_view s) {
  std::string q = "'";
  q.append(s).append("'");
  return q;
}
// Formats a number for error text: 1.500000 becomes "1.5" and 2.000000 becomes "2". Trimming stops
// at the point, so 10.000000 keeps its zero and gives "10".
std::string Num(double v) {
  std::string s = std::to_string(v);
  // to_string prints six decimals; trim the zeros a reader does not need.
  if (s.find('.') != std::string::npos) {
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
  }
  return s;
}
}  // namespace

// An event without an argument gives an empty any. Otherwise the any holds exactly the variant's
// active type, so a receiver must any_cast to that type; no conversion takes place.
std::any AnimationEvent::ToAny() const {
  return std::visit(
      [](const auto& v) -> std::any {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>)
          return std::any{};
        else
          return std::any(v);
      },
      argument);
}

AnimationTimeline::AnimationTimeline(const AnimationClip& clip, const std::string& owner)
    : length_(clip.length), loop_(clip.loop), events_(clip.events) {
  if (!std::isfinite(clip.length) || clip.length <= 0)
    throw AnimationError(owner + ": length must be a number > 0 (got " + Num(clip.length) + ")");
  for (const AnimationEvent& e : events_) {
    if (e.functionName.empty()) throw AnimationError(owner + ": an event at " + Num(e.time) + " s has no handler name");
    // Both ends are allowed: an event may sit at 0 or exactly at the clip's length.
    if (!std::isfinite(e.time) || e.time < 0 || e.time > clip.length)
      throw AnimationError(owner + ": event " + Quote(e.functionName) + " at " + Num(e.time) +
                           " s is outside the clip [0, " + Num(clip.length) + "]");
  }
  // Stable, so events sharing a time fire in the order they were added.
  std::stable_sort(events_.begin(), events_.end(),
                   [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  // Backwards the clip meets its events from the end; events at the same time keep
  // the order they were added in.
  reverseOrder_.resize(events_.size());
  std::iota(reverseOrder_.begin(), reverseOrder_.end(), 0);
  // Holds indexes into the sorted events_. With events at 0.2, 0.5 (A) and 0.5 (B), the result is
  // 1, 2, 0: A still comes before B. Reversing the forward order would swap them.
  std::stable_sort(reverseOrder_.begin(), reverseOrder_.end(),
                   [&](int a, int b) { return events_[size_t(a)].time > events_[size_t(b)].time; });
  // Tolerance in seconds for comparing positions, scaled down for clips shorter than 0.01 s: a
  // length of 1 gives 1e-6, a length of 0.001 gives 1e-7.
  epsilon_ = std::min(1e-6, length_ * 1e-4);
}

// ---------------------------------------------------------------------------
// Builder

AnimatorController::Builder& AnimatorController::Builder::AddState(AnimatorStateDesc state) {
  states_.push_back(std::move(state));
  return *this;
}

AnimatorController::Builder& AnimatorController::Builder::State(std::string name, float length) {
  AnimatorStateDesc s;
  s.name = std::move(name);
  s.length = length;
  return AddState(std::move(s));
}

// The state that the chained setters modify, which is the one added last. The pointer goes into a
// vector, so use it before another state is added. With no state yet, the mistake is recorded and
// null returned; the chain carries on and Build throws.
AnimatorStateDesc* AnimatorController::Builder::Last(const char* call) {
  if (states_.empty()) {
    errors_.push_back(std::string(call) + " called before any State()");
    return nullptr;
  }
  return &states_.back();
}

AnimatorController::Builder& AnimatorController::Builder::Loop(bool on) {
  if (AnimatorStateDesc* last = Last("Loop")) last->loop = on;
  return *this;
}

AnimatorController::Builder& AnimatorController::Builder::Speed(float speed) {
  if (AnimatorStateDesc* last = Last("Speed")) last->speed = speed;
  return *this;
}

AnimatorController::Builder& AnimatorController::Builder::ExitTo(std::string target) {
  if (AnimatorStateDesc* last = Last("ExitTo")) last->exitTo = std::move(target);
  return *this;
}

AnimatorController::Builder& AnimatorController::Builder::Event(float time, std::string functionName,
                                                                AnimationEventArgument argument) {
  if (AnimatorStateDesc* last = Last("Event"))
    last->events.push_back(AnimationEvent{time, std::move(functionName), std::move(argument)});
  return *this;
}

// The name is resolved in Build, so it may be given before its state is added. The last call wins.
AnimatorController::Builder& AnimatorController::Builder::Default(std::string stateName) {
  default_ = std::move(stateName);
  return *this;
}

// Leaves the builder unchanged by copying out of it, so it can be called again. All names are
// gathered before any state is converted, which lets an exit point to a state added later.
std::shared_ptr<const AnimatorController> AnimatorController::Builder::Build() const {
  const std::string prefix = "AnimatorController: ";
  if (!errors_.empty()) throw AnimationError(prefix + errors_.front());
  if (states_.empty()) throw AnimationError(prefix + "it has no state");
  std::set<std::string, std::less<>> names;
  for (const AnimatorStateDesc& s : states_) {
    if (s.name.empty()) throw AnimationError(prefix + "a state has an empty name");
    if (!names.insert(s.name).second) throw AnimationError(prefix + "state " + Quote(s.name) + " is defined twice");
  }
  std::shared_ptr<AnimatorController> c(new AnimatorController());
  c->states_.reserve(states_.size());
  for (const AnimatorStateDesc& s : states_) {
    const std::string owner = prefix + "state " + Quote(s.name);
    if (!std::isfinite(s.speed)) throw AnimationError(owner + ": speed must be a finite number");
    AnimationTimeline tl(AnimationClip{s.name, s.length, s.loop, s.events}, owner);
    int exit = -1;
    if (!s.exitTo.empty()) {
      if (!names.contains(s.exitTo))
        throw AnimationError(owner + ": exit transition to " + Quote(s.exitTo) + ", which is not a state");
      if (s.loop)
        throw AnimationError(owner + ": a looping state never reaches its end, so its exit transition to " +
                             Quote(s.exitTo) + " would never be taken");
      // States are copied in the same order, so a position in the builder's list is also the index
      // in the controller. With "idle" then "jump" exiting to "idle", jump gets 0; -1 means no
      // exit.
      exit = int(
          std::find_if(states_.begin(), states_.end(), [&](const AnimatorStateDesc& o) { return o.name == s.exitTo; }) -
          states_.begin());
    }
    c->states_.push_back(AnimatorController::State{s.name, std::move(tl), s.speed, exit});
  }
  if (!default_.empty()) {
    c->defaultState_ = c->FindState(default_);
    if (c->defaultState_ < 0) throw AnimationError(prefix + "default state " + Quote(default_) + " is not a state");
  }
  return c;
}

// Linear search with an exact match; -1 when there is none.
int AnimatorController::FindState(std::string_view name) const {
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return int(i);
  return -1;
}

}  // namespace eng
