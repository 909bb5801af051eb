#pragma once
#include <string>

#include "Game/BattlePickup.h"

// A coin pickup on the battle canvas: it flies up and away from where an enemy
// fell and counts one coin pack when the player touches it.
class GameCoin : public BattlePickup {
 public:
  static constexpr float SPEED = 20;

  std::string gotCoinVFX;  // template shown where the coin was picked up
  std::string gotCoinSFX;  // sound played on pick-up

 protected:
  float Speed() const override { return SPEED; }
  const std::string& PickedVFX() const override { return gotCoinVFX; }
  const std::string& PickedSFX() const override { return gotCoinSFX; }
  void Count() override;
};
