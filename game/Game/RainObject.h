#pragma once
#include <cstdint>
#include <string>

#include <eng/core.h>

// One falling drop of the arrow rain or the fire storm. It moves diagonally
// every physics step, damages the first enemy unit it touches (which destroys
// it) and vanishes on its own after `timeout` seconds.
class RainObject final : public eng::Component {
 public:
  enum class RainObjectType { BASIC = 0, FIRE = 1 };

  RainObjectType type = RainObjectType::BASIC;
  std::string hitSfx;       // clip key; empty = none
  float hitSfxVolume = 0.4f;
  std::string hitParticle;  // template key; empty = none
  bool isPlayer = false;
  int damage = 0;
  float moveSpeedY = 0.06f;
  float moveSpeedX = 0.06f;
  float timeout = 4.f;
  float rotationZ = 0;

  void Start() override;
  void FixedUpdate() override;
  // Shows the hit particle at `position` under `parent`.
  void SpawnHitParticle(eng::Vector3 position, eng::GameObject* parent) const;

 private:
  eng::Routine Timeout();

  // cos and sin of the drop's turn in radians, as std::cos and std::sin give
  // them; taken again only when the turn's bits change (a drop keeps its turn).
  struct Turn {
    bool known = false;
    std::uint32_t radBits = 0;
    float c = 1, s = 0;
  };
  Turn turn_;
};
