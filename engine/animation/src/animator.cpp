#include <cmath>
#include <limits>

#include "eng/animation.h"
#include "eng/gameobject.h"
#include "eng/log.h"
#include "timeline_step.h"

namespace eng {

namespace {
std::string Where(const Component* c) {
  return c->gameObject() ? " on '" + c->gameObject()->name + "'" : std::string();
}
}  // namespace

inline void Animator::Sync() const {
  if (controller != bound_) [[unlikely]]
    BindController();
}

void Animator::BindController() const {
  bound_ = controller;
  ++generation_;
  current_ = -1;
  cursor_ = {};
  stateSpeeds_.clear();
  if (!bound_) return;
  stateSpeeds_.resize(size_t(bound_->stateCount()));
  for (int i = 0; i < bound_->stateCount(); ++i) {
    const auto& st = bound_->state(i);
    auto it = speedOverrides_.find(st.name);
    stateSpeeds_[size_t(i)] = it != speedOverrides_.end() ? it->second : st.speed;
  }
  Enter(bound_->defaultState(), -1);
}

double Animator::EffectiveSpeed(int state) const {
  const double s = double(stateSpeeds_[size_t(state)]) * double(speed);
  return std::isfinite(s) ? s : 0.0;
}

void Animator::Enter(int state, float normalizedTime) const {
  ++generation_;
  current_ = state;
  cursor_ = {};
  const AnimationTimeline& tl = bound_->state(state).timeline;
  if (normalizedTime < 0) {
    cursor_.time = EffectiveSpeed(state) < 0 ? tl.length() : 0.0;
  } else if (tl.loop()) {
    const double whole = std::floor(double(normalizedTime));
    cursor_.loops = std::int64_t(whole);
    cursor_.time = (double(normalizedTime) - whole) * tl.length();
  } else {
    cursor_.time = std::min(double(normalizedTime), 1.0) * tl.length();
  }
}

void Animator::Play(std::string_view stateName) { Play(stateName, -1, -1.0f); }

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  Sync();
  // Units play states every frame: the message is only put together for an error.
  auto fail = [&](const std::string& why) {
    Debug::LogError("Animator.Play(\"" + std::string(stateName) + "\")" + Where(this) + ": " + why);
  };
  if (!bound_) return fail("the animator has no controller");
  if (layer != 0 && layer != -1) return fail("layer " + std::to_string(layer) + " does not exist (only layer 0)");
  if (std::isnan(normalizedTime)) return fail("the normalized time is not a number");
  const int index = bound_->FindState(stateName);
  if (index < 0) return fail("no such state");
  if (normalizedTime < 0 && index == current_) return;  // the current state carries on
  Enter(index, normalizedTime);
}

const std::string& Animator::GetCurrentStateName() const {
  static const std::string kNone;
  Sync();
  return current_ < 0 ? kNone : bound_->state(current_).name;
}

bool Animator::IsInState(std::string_view stateName) const {
  Sync();
  return current_ >= 0 && bound_->state(current_).name == stateName;
}

bool Animator::HasState(std::string_view stateName) const {
  Sync();
  return bound_ && bound_->FindState(stateName) >= 0;
}

float Animator::GetCurrentStateLength() const {
  Sync();
  if (current_ < 0) return 0;
  const double s = std::abs(EffectiveSpeed(current_));
  if (s == 0) return std::numeric_limits<float>::infinity();
  return float(bound_->state(current_).timeline.length() / s);
}

float Animator::GetCurrentClipTime() const {
  Sync();
  if (current_ < 0) return 0;
  return float(std::clamp(cursor_.time, 0.0, bound_->state(current_).timeline.length()));
}

float Animator::GetCurrentNormalizedTime() const {
  Sync();
  if (current_ < 0) return 0;
  const double len = bound_->state(current_).timeline.length();
  const double t = std::clamp(cursor_.time, 0.0, len);
  return float(double(cursor_.loops) + t / len);
}

void Animator::SetStateSpeed(std::string_view stateName, float stateSpeed) {
  Sync();
  const std::string what = "Animator.SetStateSpeed(\"" + std::string(stateName) + "\")" + Where(this);
  const int index = bound_ ? bound_->FindState(stateName) : -1;
  if (index < 0) {
    Debug::LogError(what + (bound_ ? ": no such state" : ": the animator has no controller"));
    return;
  }
  if (!std::isfinite(stateSpeed)) {
    Debug::LogError(what + ": the speed must be a finite number");
    return;
  }
  speedOverrides_[std::string(stateName)] = stateSpeed;
  stateSpeeds_[size_t(index)] = stateSpeed;
}

float Animator::GetStateSpeed(std::string_view stateName) const {
  Sync();
  const int index = bound_ ? bound_->FindState(stateName) : -1;
  return index < 0 ? 0.0f : stateSpeeds_[size_t(index)];
}

void Animator::Rebind() {
  Sync();
  if (bound_) Enter(bound_->defaultState(), -1);
}

void Animator::Update(float dt) {
  if (!(dt >= 0) || !std::isfinite(dt)) {
    Debug::LogError("Animator.Update(" + std::to_string(dt) + ")" + Where(this) + ": the time must be >= 0");
    return;
  }
  if (!isActiveAndEnabled()) return;  // a disabled animator is frozen
  Advance(dt);
}

void Animator::AdvanceFrame(float dt) { Advance(dt); }

void Animator::Advance(double dt) {
  Sync();
  if (!bound_ || dt <= 0) return;
  if (advancing_) {
    Debug::LogError("Animator.Update" + Where(this) + " called from one of its own events; ignored");
    return;
  }
  // Most animators, most frames: a state without events that loops (walking,
  // standing) or has no exit (falling dead) fires nothing and, reaching its
  // end, stays in it. Its step is the cursor's move alone: the same
  // StepTimeline as below, without the guards a handler needs.
  if (const AnimatorController::State& st = bound_->state(current_);
      st.timeline.events().empty() && (st.timeline.loop() || st.exitState < 0)) {
    detail::StepTimeline(st.timeline, cursor_, EffectiveSpeed(current_), dt,
                         [](const AnimationEvent&) { return true; });
    return;
  }
  AdvanceFiring(dt);
}

// Out of line, so that the quiet step above keeps its call short.
[[gnu::noinline]] void Animator::AdvanceFiring(double dt) {
  // Handlers may replace the controller or destroy this component: before the
  // first one runs, the states are kept alive on the stack and a handle taken;
  // from then on members are read only while the handle says we are alive. Most
  // frames fire nothing and take neither.
  const AnimatorController* ctrl = bound_.get();
  std::shared_ptr<const AnimatorController> keepStates;
  Ref<Animator> self;
  bool guarded = false;
  std::uint64_t generation = generation_;
  auto fire = [&](const AnimationEvent& e) {
    if (!guarded) {
      keepStates = bound_;
      self = this;
      guarded = true;
    }
    if (GameObject* go = gameObject()) go->SendMessage(e.functionName, e.ToAny());
    const Animator* a = self.get();
    return a && a->generation_ == generation && a->controller.get() == ctrl && a->isActiveAndEnabled();
  };
  advancing_ = true;
  double remaining = dt;
  for (;;) {
    const AnimatorController::State& st = ctrl->state(current_);
    const detail::StepOutcome out =
        detail::StepTimeline(st.timeline, cursor_, EffectiveSpeed(current_), remaining, fire);
    if (out.stopped || !out.reachedEnd || st.exitState < 0) break;
    Enter(st.exitState, -1);
    generation = generation_;
    remaining = out.leftover;
  }
  if (Animator* a = guarded ? self.get() : this) a->advancing_ = false;
}

}  // namespace eng
