#pragma once
#include <eng/core.h>
#include <eng/render.h>

#include <vector>

// Pulls the live particles of a particle system towards a target, every frame
// after all per-frame updates, and removes each one that comes closer than
// destroyDistance (coins flying to the coin counter). Nothing is pulled until
// code sets magnetOn and target. The target is read as a world position, so
// the particle system simulates in world space.
class ParticlesToTarget : public eng::Component {
 public:
  eng::Ref<eng::GameObject> target;
  bool magnetOn = false;
  float speed = 25;  // world units per second
  float destroyDistance = 2;
  eng::Ref<eng::ParticleSystem> myParticleSystem;
  // Reused every frame; it only grows.
  std::vector<eng::Particle> particles;

  void LateUpdate() override;
};
