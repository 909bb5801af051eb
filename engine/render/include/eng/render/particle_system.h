#pragma once
#include <eng/component.h>
#include <eng/math.h>

#include <string>
#include <vector>

namespace eng {

enum class ParticleSystemSimulationSpace {
  Local,  // particles move with the system's transform
  World,  // particles stay where they were emitted when the system moves
};

// One live particle. position and velocity are in the simulation space (local
// to the system's object, or world).
struct Particle {
  Vector3 position;
  Vector3 velocity;
  float remainingLifetime = 0;  // seconds; 0 or less: removed at the next step
  float startLifetime = 0;
  Color startColor{};
  float startSize = 0.1f;  // world units
  float rotation = 0;      // degrees
};

// A small particle emitter. Emission, ageing and movement run on scaled time
// (or unscaled with useUnscaledTime) in an engine system, once per frame after
// the routines, with every random draw from the cosmetic stream.
//
// While nothing is drawn (Engine::nothingDrawn) no system is stepped and Emit
// makes nothing: no particle lives, nothing is drawn from the cosmetic stream,
// and the cycle stands still. Play and Stop still set isPlaying and
// isEmitting, which nothing else changes meanwhile (no rule may read them).
class ParticleSystem : public Component {
 public:
  struct Burst {
    float time = 0;  // seconds into each cycle
    int count = 10;
  };

  // --- main ---
  float duration = 5;  // length of one emission cycle
  bool loop = true;
  bool playOnAwake = true;
  float startLifetimeMin = 1, startLifetimeMax = 1;
  float startSpeedMin = 1, startSpeedMax = 1;
  float startSizeMin = 0.1f, startSizeMax = 0.1f;
  Color startColor{};
  float gravityModifier = 0;  // times 9.81 world units/s^2 downwards
  int maxParticles = 1000;
  ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
  bool useUnscaledTime = false;
  // --- emission ---
  float rateOverTime = 10;  // particles per second while playing
  std::vector<Burst> bursts;
  // --- shape: particles start within `shapeRadius` of the centre and leave
  // in a direction `shapeAngle` degrees (counter-clockwise from +x) give or
  // take `shapeSpread` / 2 degrees. A spread of 360 sends them every way.
  float shapeRadius = 0;
  float shapeAngle = 90;
  float shapeSpread = 360;
  // --- over lifetime ---
  float endAlpha = 1;  // alpha multiplier reached at the end of a particle's life
  float endSize = 1;   // size multiplier reached at the end of a particle's life
  // --- drawing ---
  std::string sprite;  // art key; empty draws a soft round dot
  std::string sortingLayerName = "Effects";
  int sortingOrder = 0;

  void Play();
  // Stops emitting. With clear, the live particles go at once; without, they
  // live out their lifetimes.
  void Stop(bool clear = false);
  void Clear();
  // Emits `count` particles now, playing or not.
  void Emit(int count);
  // Between Play and Stop (a non-looping system stops by itself once its
  // duration has passed and its last particle has gone).
  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  bool IsAlive() const { return emitting_ || !particles_.empty(); }
  // Seconds into the current cycle.
  float time() const { return cycleTime_; }

  int particleCount() const { return int(particles_.size()); }
  // Copies up to `buffer.size()` live particles into buffer; returns how many.
  int GetParticles(std::vector<Particle>& buffer) const;
  // Replaces the live particles with the first `count` of `buffer`.
  void SetParticles(const std::vector<Particle>& buffer, int count);
  const std::vector<Particle>& particles() const { return particles_; }

  // Advances the simulation by `dt` seconds (the engine does this every frame).
  void Simulate(float dt);
  // The world position of a live particle (local space applied).
  Vector3 ParticleWorldPosition(const Particle& p) const;

  ParticleSystem();
  ~ParticleSystem() override;
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void EmitOne();
  void FireBursts();
  bool started_ = false;
  std::vector<Particle> particles_;
  bool playing_ = false;
  bool emitting_ = false;
  float cycleTime_ = 0;
  float emitCarry_ = 0;
  size_t nextBurst_ = 0;
};

}  // namespace eng
