#include "Game/RainObject.h"

#include <bit>
#include <cmath>

#include "Game/UnitEffects.h"

void RainObject::Start() {
  rotationZ = isPlayer ? 40.f : -40.f;
  transform().SetEulerZ(rotationZ);
  if (!isPlayer) moveSpeedX = -moveSpeedX;
  StartCoroutine(Timeout());
}

void RainObject::FixedUpdate() {
  // (moveSpeedX, -moveSpeedY) along the drop's own turned axes, in world units.
  const float rad = transform().eulerZ() * 3.14159265358979f / 180.f;
  if (!turn_.known || turn_.radBits != std::bit_cast<std::uint32_t>(rad))
    turn_ = {true, std::bit_cast<std::uint32_t>(rad), std::cos(rad), std::sin(rad)};
  const float c = turn_.c, s = turn_.s;
  const float lx = moveSpeedX, ly = -moveSpeedY;
  eng::Vector3 pos = transform().position();
  pos.x += lx * c - ly * s;
  pos.y += lx * s + ly * c;
  transform().SetPosition(pos);
}

void RainObject::SpawnHitParticle(eng::Vector3 position, eng::GameObject* parent) const {
  // The drop is gone after its splash: the splash ends itself.
  UnitEffects::BurstOnce(hitParticle, position, parent);
}

eng::Routine RainObject::Timeout() {
  co_await eng::WaitForSeconds{timeout};
  SpawnHitParticle(transform().position(), gameObject()->parent());
  eng::Destroy(gameObject());
}
