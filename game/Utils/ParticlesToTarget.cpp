/*
 * Copies the live particles into a reusable buffer, moves each one in a straight line towards the
 * target and writes them back, once per frame.
 */
#include "Utils/ParticlesToTarget.h"

void ParticlesToTarget::LateUpdate() {
  if (!magnetOn || !target || !myParticleSystem) return;
  const int count = myParticleSystem->particleCount();
  if (count == 0) return;
  // The buffer can be longer than count, so the loop and the write-back are both limited to count.
  if (particles.size() < std::size_t(count)) particles.resize(std::size_t(count));
  myParticleSystem->GetParticles(particles);
  const eng::Vector3 goal = target->transform().position();
  const float move = speed * eng::Time::deltaTime();
  for (int i = 0; i < count; ++i) {
    eng::Particle& p = particles[std::size_t(i)];
    const eng::Vector3 toGoal = goal - p.position;
    const float distance = toGoal.magnitude();
    // A particle already at the goal gets a zero direction instead of a division by zero.
    const eng::Vector3 direction = distance < 0.00001f ? eng::Vector3{} : toGoal * (1 / distance);
    p.position = p.position + direction * move;
    if (eng::Vector3::Distance(p.position, goal) < destroyDistance) p.remainingLifetime = 0;
  }
  myParticleSystem->SetParticles(particles, count);
}
