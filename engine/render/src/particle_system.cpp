/*
 * Emits, moves and ages particles, with one shared frame system stepping the live particle systems
 * on active objects. Awake registers that system once, Play and Stop set the state, and Simulate
 * ages the existing particles before emitting, so a new one first moves in the next step. Emission
 * combines a steady rate, whose fraction is carried in emitCarry_, with bursts taken in time order
 * through nextBurst_.
 */
#include "eng/render/particle_system.h"

#include <eng/engine.h>
#include <eng/gameobject.h>
#include <eng/random.h>
#include <eng/time.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "registry.h"

namespace eng {
namespace {

// Steps every particle system on an active object once per frame.
class ParticleSimulation : public System {
 public:
  SystemOrder order() const override { return SystemOrder::Particles; }
  void AfterRoutines() override {
    if (Engine::nothingDrawn()) return;  // no particle to move or make
    // A copy, so the walk stays sound even if the list changes meanwhile. It
    // goes to a buffer kept from frame to frame: a frame allocates nothing.
    systems_.assign(detail::Registry<ParticleSystem>().begin(), detail::Registry<ParticleSystem>().end());
    for (ParticleSystem* ps : systems_) {
      if (!ps->gameObject() || ps->IsDestroyed() || !ps->gameObject()->activeInHierarchy()) continue;
      ps->Simulate(ps->useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
    }
    systems_.clear();
  }

 private:
  std::vector<ParticleSystem*> systems_;  // scratch of AfterRoutines, empty between frames
};

void EnsureSimulationRegistered() {
  static ParticleSimulation simulation;
  static bool registered = false;
  if (!registered) {
    Engine::AddSystem(&simulation);
    registered = true;
  }
}

// Turns counter-clockwise in the x-y plane with y up; z is kept.
Vector3 Rotate(Vector3 v, float deg) {
  const float r = deg * std::numbers::pi_v<float> / 180.f;
  const float c = std::cos(r), s = std::sin(r);
  return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

}  // namespace

ParticleSystem::ParticleSystem() {
  detail::Register(this);
}
ParticleSystem::~ParticleSystem() {
  detail::Unregister(this);
}

void ParticleSystem::Awake() {
  EnsureSimulationRegistered();
}

// Deciding in Start lets a scene builder set playOnAwake after adding the component.
void ParticleSystem::Start() {
  started_ = true;
  if (playOnAwake) Play();
}

void ParticleSystem::OnEnable() {
  // Does nothing before Start has run, which leaves the first decision to Start. Later it restarts
  // a system whose object is enabled again.
  if (started_ && playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
  Stop(true);
}

void ParticleSystem::Play() {
  // Calling Play while emitting does not restart the cycle. A system that has stopped emitting but
  // still has live particles begins a new cycle and keeps them.
  if (playing_ && emitting_) return;
  playing_ = true;
  emitting_ = true;
  cycleTime_ = 0;
  emitCarry_ = 0;
  nextBurst_ = 0;
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  emitting_ = false;
  if (clear) particles_.clear();
}

void ParticleSystem::Clear() {
  particles_.clear();
}

void ParticleSystem::Emit(int count) {
  if (Engine::nothingDrawn()) return;  // unseen: nothing to show, no cosmetic draw
  // The maxParticles limit holds for rate, burst and direct emission alike, and what exceeds it is
  // dropped, not postponed.
  for (int i = 0; i < count && int(particles_.size()) < maxParticles; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
  RandomStream& rng = Random::Cosmetic();
  Particle p;
  p.startLifetime = rng.Range(startLifetimeMin, startLifetimeMax);
  p.remainingLifetime = p.startLifetime;
  const float speed = rng.Range(startSpeedMin, startSpeedMax);
  p.startSize = rng.Range(startSizeMin, startSizeMax);
  const float angle = shapeAngle + rng.Range(-shapeSpread / 2, shapeSpread / 2);
  // The square root spreads particles evenly over the disc, as area grows with the radius squared:
  // a draw of 0.25 gives half the radius. Using the draw directly would crowd the centre.
  const float r = shapeRadius * std::sqrt(rng.value());
  const float theta = rng.Range(0.f, 2 * std::numbers::pi_v<float>);
  p.startColor = startColor;
  const float a = angle * std::numbers::pi_v<float> / 180.f;
  Vector3 dir{std::cos(a), std::sin(a), 0};
  Vector3 offset{r * std::cos(theta), r * std::sin(theta), 0};
  // In world space the object's rotation and position are applied once, at birth, so later
  // movement leaves the particle behind. Otherwise the local offset is kept and
  // ParticleWorldPosition applies the transform when asked.
  if (simulationSpace == ParticleSystemSimulationSpace::World) {
    const float rot = transform().eulerZ();
    dir = Rotate(dir, rot);
    offset = Rotate(offset, rot);
    p.position = transform().position() + offset;
  } else {
    p.position = offset;
  }
  p.velocity = dir * speed;
  particles_.push_back(p);
}

// nextBurst_ moves past every burst that is due, so each fires once per cycle. This relies on
// Simulate having put the bursts in time order.
void ParticleSystem::FireBursts() {
  while (nextBurst_ < bursts.size() && bursts[nextBurst_].time <= cycleTime_) Emit(bursts[nextBurst_++].count);
}

void ParticleSystem::Simulate(float dt) {
  if (dt < 0) dt = 0;
  const float g = gravityModifier * 9.81f;
  std::erase_if(particles_, [&](Particle& p) {
    // Checked before ageing too, because SetParticles can bring in particles with no life left.
    if (p.remainingLifetime <= 0) return true;
    p.remainingLifetime -= dt;
    if (p.remainingLifetime <= 0) return true;
    p.velocity.y -= g * dt;
    p.position = p.position + p.velocity * dt;
    return false;
  });
  if (emitting_) {
    // Kept in time order; sorting (which takes a buffer) only when they are not.
    const auto earlier = [](const Burst& a, const Burst& b) { return a.time < b.time; };
    if (!std::is_sorted(bursts.begin(), bursts.end(), earlier)) std::stable_sort(bursts.begin(), bursts.end(), earlier);
    // A duration of 0 or less becomes a millisecond, so the steps below do not shrink to nothing.
    const float cycle = duration > 0 ? duration : 1e-3f;
    float remaining = dt;
    // Cycle by cycle, so a long step still emits what each cycle would have.
    for (int guard = 0; remaining > 0 && emitting_ && guard < 1000; ++guard) {
      const float step = std::min(remaining, cycle - cycleTime_);
      // The fraction carries over: at 10 per second and steps of 0.016 s each adds 0.16, so the
      // seventh reaches 1.12, emits one particle and keeps 0.12.
      emitCarry_ += rateOverTime * step;
      const int n = int(std::floor(emitCarry_));
      emitCarry_ -= float(n);
      Emit(n);
      cycleTime_ += step;
      remaining -= step;
      // Runs after the time advances and before the cycle resets, so a burst placed exactly at the
      // cycle's end still fires.
      FireBursts();
      if (cycleTime_ >= cycle) {
        if (loop) {
          cycleTime_ = 0;
          nextBurst_ = 0;
        } else {
          emitting_ = false;
        }
      }
    }
  }
  // A finished system counts as playing until its last particle is gone.
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

int ParticleSystem::GetParticles(std::vector<Particle>& buffer) const {
  // Copies no more than the buffer already holds and does not resize it, so the caller sizes it
  // first and uses the returned count.
  const size_t n = std::min(buffer.size(), particles_.size());
  std::copy_n(particles_.begin(), n, buffer.begin());
  return int(n);
}

void ParticleSystem::SetParticles(const std::vector<Particle>& buffer, int count) {
  const size_t n = size_t(std::clamp(count, 0, int(buffer.size())));
  particles_.assign(buffer.begin(), buffer.begin() + std::ptrdiff_t(n));
}

Vector3 ParticleSystem::ParticleWorldPosition(const Particle& p) const {
  if (simulationSpace == ParticleSystemSimulationSpace::World) return p.position;
  return transform().TransformPoint(p.position);
}

}  // namespace eng
