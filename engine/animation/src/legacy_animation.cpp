/*
 * Plays named clips on a component, at most one at a time through Play, and sends their events to
 * the game object. Play marks a clip as playing, and Advance converts its running time to a
 * cursor, lets StepTimeline move it, and writes the result back. Event handlers can call back into
 * this component, so generation_ is raised by changes that must end a step in progress.
 */
#include <cmath>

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

void Animation::AddClip(const AnimationClip& clipDesc) {
  if (clipDesc.name.empty()) throw AnimationError("Animation: a clip has an empty name");
  // Built before anything is changed, so a clip that fails validation leaves the component as it
  // was.
  AnimationTimeline tl(clipDesc, "Animation: clip '" + clipDesc.name + "'");
  auto state = std::unique_ptr<State>(new State(clipDesc.name, std::move(tl)));
  ++generation_;
  for (auto& s : states_)
    if (s->name_ == clipDesc.name) {
      // Replacing frees the old State, so pointers obtained from GetState for this name no longer
      // hold.
      s = std::move(state);
      return;
    }
  states_.push_back(std::move(state));
  if (clip.empty()) clip = clipDesc.name;
}

Animation::State* Animation::GetState(std::string_view name) {
  for (auto& s : states_)
    if (s->name_ == name) return s.get();
  return nullptr;
}

bool Animation::Play() {
  if (clip.empty()) {
    Debug::LogError("Animation.Play()" + Where(this) + ": there is no clip to play");
    return false;
  }
  return Play(clip);
}

// Playing the clip that already runs neither restarts it nor disturbs a step in progress. A clip
// that was not playing starts from its current time.
bool Animation::Play(std::string_view name) {
  State* target = GetState(name);
  if (!target) {
    Debug::LogError("Animation.Play(\"" + std::string(name) + "\")" + Where(this) + ": no such clip");
    return false;
  }
  for (auto& s : states_)
    if (s.get() != target && s->playing_) {
      s->playing_ = false;
      s->time = 0;
    }
  if (!target->playing_) {
    ++generation_;
    target->playing_ = true;
    // Lets events lying exactly at the start position fire, such as one at time 0.
    target->fresh_ = true;
    // A clip played backwards from 0 would already be at its end, so it starts from its length.
    if (target->speed < 0 && target->time <= 0) target->time = target->timeline_->length();
  }
  return true;
}

void Animation::Stop() {
  ++generation_;
  for (auto& s : states_) {
    s->playing_ = false;
    s->time = 0;
  }
}

bool Animation::isPlaying() const {
  for (auto& s : states_)
    if (s->playing_) return true;
  return false;
}

bool Animation::IsPlaying(std::string_view name) const {
  for (auto& s : states_)
    if (s->name_ == name) return s->playing_;
  return false;
}

void Animation::Update(float dt) {
  // Written as a negation so that NaN is rejected too.
  if (!(dt >= 0) || !std::isfinite(dt)) {
    Debug::LogError("Animation.Update(" + std::to_string(dt) + ")" + Where(this) + ": the time must be >= 0");
    return;
  }
  if (!isActiveAndEnabled()) return;
  Advance(dt);
}

void Animation::AdvanceFrame(float dt) { Advance(dt); }

void Animation::Advance(double dt) {
  // A handler that calls Update during a step gets no nested step.
  if (dt <= 0 || advancing_) return;
  State* playing = nullptr;
  for (auto& s : states_)
    if (s->playing_) playing = s.get();
  if (!playing) return;
  const Ref<Animation> self(this);
  const std::uint64_t generation = generation_;
  const double len = playing->timeline_->length();
  // The state's time counts whole loops; the cursor holds the pass and the time within it.
  ClipCursor cursor;
  if (playing->timeline_->loop()) {
    // With a length of 2, a time of 5 is pass 2 at 1 s; a time of -0.5 is pass -1 at 1.5 s. Adding
    // loops * len back restores the original value.
    const double passes = std::floor(playing->time / len);
    cursor.loops = std::int64_t(passes);
    cursor.time = playing->time - passes * len;
  } else {
    cursor.time = std::clamp(playing->time, 0.0, len);
  }
  cursor.fresh = playing->fresh_;
  // Handlers may stop or replace clips, or destroy this component: a State may be
  // freed, so only the timeline held on the stack is read while events fire.
  const std::shared_ptr<const AnimationTimeline> held = playing->timeline_;
  const AnimationTimeline& timeline = *held;
  auto writeBack = [&](State* s) {
    s->time = double(cursor.loops) * len + cursor.time;
    s->fresh_ = cursor.fresh;
  };
  auto fire = [&](const AnimationEvent& e) {
    // Written before sending, so the handler sees the event's time and the position is already
    // stored if the step stops here.
    writeBack(playing);
    if (GameObject* go = gameObject()) go->SendMessage(e.functionName, e.ToAny());
    const Animation* a = self.get();
    // The component is checked first, since its members may be read only while it exists.
    return a && a->generation_ == generation && a->isActiveAndEnabled();
  };
  advancing_ = true;
  const detail::StepOutcome out = detail::StepTimeline(timeline, cursor, double(playing->speed), dt, fire);
  Animation* a = self.get();
  if (!a) return;
  a->advancing_ = false;
  // The playing State may have been freed by the handler, so it must not be touched here.
  if (out.stopped) return;
  writeBack(playing);
  // Rewinds so that the next Play starts over; leftover time is dropped.
  if (out.reachedEnd) {
    playing->playing_ = false;
    playing->time = 0;
    playing->fresh_ = true;
  }
}

}  // namespace eng
