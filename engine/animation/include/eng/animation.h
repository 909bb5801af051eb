#pragma once
// The logical animator: named states with clip lengths, loop flags, exit
// transitions and events at clip times. It runs headless and drives battle
// timing (an attack lands on an event, a death waits for the state's length),
// so every rule below is exact and deterministic.
//
// Time model shared by the Animator and the legacy Animation component:
// - A clip has a length in seconds (> 0) and plays at an effective speed: the
//   state's speed (or this animator's override of it) times the animator speed.
//   A negative effective speed plays the clip backwards, from its end towards 0.
// - An advance by dt covers the clip interval (t0, t1]: an event exactly at the
//   end of a step fires in that step, and never again in the next one. The one
//   exception is the point where a state was (re)started: events exactly at the
//   start position fire on the first advance that moves time (dt > 0) after
//   Play or Rebind. A state entered through an exit transition is entered
//   inside an advance, so its start events fire in that same advance (even when
//   no time is left over). Update(0) moves nothing and fires nothing.
// - Every event crossed by one advance fires, in time order (events at the same
//   time in the order they were added), including each loop of a looping clip
//   passed within one long step (at a wrap, the events at the clip's end fire
//   before those at its start) and events of the states entered through exit
//   transitions within that step.
// - Boundaries are matched with a tolerance of 1e-6 s of clip time (less for
//   very short clips), so 25 frames of 0.02 s reach an event at 0.5 s on the
//   25th frame even though those float frame times add up to a little less.
#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "eng/component.h"
#include "eng/object.h"

namespace eng {

// Thrown when a controller or a clip is built from an invalid description: the
// message names the state or clip and what is wrong with it.
class AnimationError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// The argument an event hands to its handler: none, an int, a float, or a
// string (an asset or template key).
using AnimationEventArgument = std::variant<std::monostate, int, float, std::string>;

// An event at a clip time. Firing it calls
// gameObject()->SendMessage(functionName, ToAny()): the handler registered under
// that name (Component::RegisterMessage) on the components of the animated
// object receives an empty std::any for no argument, or an std::any holding the
// int, the float or the std::string.
struct AnimationEvent {
  float time = 0;  // seconds of clip time, within [0, length]
  std::string functionName;
  AnimationEventArgument argument = {};

  std::any ToAny() const;
};

// A clip description: used for the states of a controller and for the clips of
// the legacy Animation component.
struct AnimationClip {
  std::string name;
  float length = 1;  // seconds, > 0
  bool loop = false;
  std::vector<AnimationEvent> events;  // any order; fired in time order
};

// A validated clip: events sorted by time (stable), plus the firing order used
// when the clip plays backwards.
class AnimationTimeline {
 public:
  // Throws AnimationError when the length is not a finite number > 0, an event
  // time is outside [0, length] or an event has no handler name. `owner` names
  // the clip in the message ("state 'Hit'").
  AnimationTimeline(const AnimationClip& clip, const std::string& owner);

  double length() const { return length_; }
  bool loop() const { return loop_; }
  const std::vector<AnimationEvent>& events() const { return events_; }
  const std::vector<int>& reverseOrder() const { return reverseOrder_; }
  // Tolerance used to match boundaries, in clip seconds.
  double epsilon() const { return epsilon_; }

 private:
  double length_;
  bool loop_;
  double epsilon_;
  std::vector<AnimationEvent> events_;
  std::vector<int> reverseOrder_;  // indices into events_, ascending in (length - time)
};

// Where a clip is: `loops` whole passes (looping clips only, negative when a
// looping clip played backwards past its start) plus `time` seconds of clip time.
// `fresh` is true until the first advance after the clip was (re)started.
struct ClipCursor {
  std::int64_t loops = 0;
  double time = 0;
  bool fresh = true;
};

// One state of a controller, as described.
struct AnimatorStateDesc {
  std::string name;
  float length = 1;  // seconds, > 0
  bool loop = false;
  // Multiplier of the clip's playback speed: 1 plays forwards, -1 backwards,
  // 0 holds the clip still.
  float speed = 1;
  // The state entered when this (non-looping) state reaches its end; empty for
  // none: the state then stays on its last moment.
  std::string exitTo;
  std::vector<AnimationEvent> events;
};

// A shared, immutable description of states. Build one with
// AnimatorController::Builder and hand the shared_ptr to as many Animators as
// use it (every unit of a kind shares one).
class AnimatorController {
 public:
  struct State {
    std::string name;
    AnimationTimeline timeline;
    float speed;
    int exitState;  // index of the exit target, -1 for none
  };

  // Collects states, then Build() validates everything at once. Build() throws
  // AnimationError on: no state, an empty or duplicate state name, a length that
  // is not > 0, a speed that is not finite, an event time outside [0, length],
  // an event without handler name, an exit target that is not a state, an exit
  // transition on a looping state (it never reaches its end), an unknown
  // default state, or a modifier called before any State().
  class Builder {
   public:
    Builder& AddState(AnimatorStateDesc state);
    // Starts a new state; the calls below modify the last state started.
    Builder& State(std::string name, float length);
    Builder& Loop(bool on = true);
    Builder& Speed(float speed);
    Builder& ExitTo(std::string target);
    Builder& Event(float time, std::string functionName, AnimationEventArgument argument = {});
    // The state an Animator starts in (and returns to on Rebind). Without it,
    // the first state added.
    Builder& Default(std::string stateName);

    std::shared_ptr<const AnimatorController> Build() const;

   private:
    AnimatorStateDesc* Last(const char* call);
    std::vector<AnimatorStateDesc> states_;
    std::string default_;
    std::vector<std::string> errors_;
  };

  int stateCount() const { return int(states_.size()); }
  const State& state(int index) const { return states_[size_t(index)]; }
  // -1 when there is no state of that name.
  int FindState(std::string_view name) const;
  int defaultState() const { return defaultState_; }

 private:
  AnimatorController() = default;
  std::vector<State> states_;
  int defaultState_ = 0;
};

namespace detail {
// Base of the components the animation system advances once per frame by
// Time::deltaTime(), after the routines of the frame resumed. The engine keeps
// the enabled ones of these in creation order for the animation system
// (kSystemDrivenInternal); constructing one makes sure that system exists.
class AnimationDriven : public Component {
 public:
  AnimationDriven();
  static constexpr bool kSystemDrivenInternal = true;

 protected:
  friend class AnimationSystem;
  virtual void AdvanceFrame(float dt) = 0;
};
}  // namespace detail

// Plays the states of a shared AnimatorController on one object (layer 0 only).
//
// - Play takes effect immediately: right after Play, GetCurrentStateName(),
//   GetCurrentStateLength() and GetCurrentNormalizedTime() report the NEW state,
//   not on the next frame.
// - The animator advances once per frame by Time::deltaTime() (scaled time: at
//   time scale 0 nothing moves), after the routines of the frame and before
//   LateUpdate, and only while it is enabled and its object is active. One
//   created before a frame begins advances in that frame; one created during a
//   frame (by an Update, a routine or an event) first advances in the next one.
//   Animators advance in creation order. Disabling
//   it (SetEnabled(false)) or deactivating its object freezes it where it is;
//   enabling it again carries on from there (its state is kept).
// - Update(dt) advances by hand with the same rules, and also only while it is
//   enabled and active.
// - A state entered with a negative effective speed (it plays backwards) starts
//   at its clip end; otherwise at clip time 0. A non-looping state that reaches its end takes its exit transition;
//   the time left over in the step carries on in the next state. Without an exit
//   it stays on its last moment (normalized time 1, or 0 when backwards).
// - Event handlers may call Play, Rebind, change the controller, disable the
//   animator or destroy the object: the events still pending in that step are
//   then dropped and the rest of the step is not played (a state started by a
//   handler begins moving on the next advance).
// - Changing `controller` rebinds: the animator restarts in the new
//   controller's default state at time 0.
class Animator : public detail::AnimationDriven {
 public:
  std::shared_ptr<const AnimatorController> controller;
  // Animator-wide speed multiplier (applies on top of each state's speed).
  float speed = 1;

  // Plays the state. Playing a different state starts it from its beginning;
  // playing the current state again changes nothing (it carries on; use
  // Play(name, 0, 0) to restart it). An unknown name logs an error
  // (eng::Debug::LogError) and changes nothing.
  void Play(std::string_view stateName);
  // layer: 0 (or -1 for "the layer that has the state"); other layers log an
  // error and change nothing. normalizedTime: where to start, in clip lengths
  // (0 = clip time 0, 1 = clip end; a looping state counts whole loops in the
  // integer part, a non-looping one is clamped to [0, 1]); a negative value
  // keeps the rule of Play(stateName).
  void Play(std::string_view stateName, int layer, float normalizedTime);

  // Empty when there is no controller.
  const std::string& GetCurrentStateName() const;
  bool IsInState(std::string_view stateName) const;
  // Seconds the current state lasts at the current speed:
  // length / |state speed * animator speed|; +infinity when that speed is 0,
  // 0 when there is no controller.
  float GetCurrentStateLength() const;
  // Clip time / clip length, counting whole loops of a looping state in the
  // integer part (negative once a looping state played backwards past its start).
  float GetCurrentNormalizedTime() const;
  // Seconds of clip time within the current loop, in [0, length].
  float GetCurrentClipTime() const;
  bool HasState(std::string_view stateName) const;

  // Overrides the speed multiplier of one state for this animator only
  // (replaces the controller's value). Unknown names and non-finite speeds log
  // an error and change nothing.
  void SetStateSpeed(std::string_view stateName, float stateSpeed);
  // The speed multiplier the state plays at on this animator (override or
  // controller value); 0 for an unknown state.
  float GetStateSpeed(std::string_view stateName) const;

  // Back to the default state at time 0 (as if just created); speed overrides stay.
  void Rebind();
  // Advances by hand by dt seconds, whatever the time scale; nothing happens
  // while the animator is disabled or its object inactive. Update(0) evaluates
  // without moving: no time passes and no event fires. A negative or non-finite
  // dt logs an error. Calling it from one of this animator's own event handlers
  // logs an error and is ignored.
  void Update(float dt);

 protected:
  void AdvanceFrame(float dt) override;

 private:
  using Component::Update;  // the per-frame hook; the animator is advanced by its system
  // Rebinds when the controller changed since the last query; every query
  // starts with it. The check is inlined, the binding (rare) is BindController.
  void Sync() const;
  void BindController() const;
  void Enter(int state, float normalizedTime) const;
  double EffectiveSpeed(int state) const;
  void Advance(double dt);
  // The step of a state that may fire events or end (Advance's checks done).
  void AdvanceFiring(double dt);

  // Mutable: a query after the controller changed rebinds first.
  mutable std::shared_ptr<const AnimatorController> bound_;
  mutable int current_ = -1;
  mutable ClipCursor cursor_;
  mutable std::uint64_t generation_ = 0;  // bumped whenever the state is replaced
  mutable std::vector<float> stateSpeeds_;
  std::map<std::string, float, std::less<>> speedOverrides_;
  bool advancing_ = false;
};

// The legacy component: named clips played one at a time, no transitions.
class Animation : public detail::AnimationDriven {
 public:
  // The playback of one clip of this component.
  class State {
   public:
    const std::string& name() const { return name_; }
    float length() const { return float(timeline_->length()); }
    bool loop() const { return timeline_->loop(); }
    float normalizedTime() const { return float(time / timeline_->length()); }

    // Playback speed; -1 plays backwards (set `time = length()` to start at the end).
    float speed = 1;
    // Seconds of clip time.
    double time = 0;

   private:
    friend class Animation;
    State(std::string name, AnimationTimeline timeline)
        : name_(std::move(name)), timeline_(std::make_shared<const AnimationTimeline>(std::move(timeline))) {}
    std::string name_;
    // Shared, so that an advance keeps it alive while handlers run without copying it.
    std::shared_ptr<const AnimationTimeline> timeline_;
    bool playing_ = false;
    bool fresh_ = true;
  };

  // The clip Play() plays; set to the first clip added unless set before.
  std::string clip;

  // Adds (or replaces) a clip. Throws AnimationError for an invalid clip
  // (bad length, event outside the clip, empty name).
  void AddClip(const AnimationClip& clipDesc);
  // Null when there is no clip of that name.
  State* GetState(std::string_view name);
  int GetClipCount() const { return int(states_.size()); }

  // Plays `clip`; false (with a logged error) when there is none.
  bool Play();
  // Plays the named clip and stops the others (which rewind to 0). A clip that
  // is already playing carries on from where it is; one that was stopped
  // starts from its current `time`, or from its end when it plays backwards and
  // `time` is 0. When a non-looping clip reaches its end it stops and rewinds
  // to 0. An unknown name logs an error, changes nothing and returns false.
  bool Play(std::string_view name);
  void Stop();
  bool isPlaying() const;
  bool IsPlaying(std::string_view name) const;

  // Advances by dt seconds (>= 0), like a frame would.
  void Update(float dt);

 protected:
  void AdvanceFrame(float dt) override;

 private:
  using Component::Update;  // the per-frame hook; the component is advanced by its system
  void Advance(double dt);
  std::vector<std::unique_ptr<State>> states_;
  std::uint64_t generation_ = 0;
  bool advancing_ = false;
};

}  // namespace eng
