#pragma once
#include <string>

#include "Game/BattlePickup.h"

// A card pickup on the battle canvas: it flies up and away from where an enemy
// fell and counts one card when the player touches it.
class GameCard : public BattlePickup {
 public:
  static constexpr float SPEED = 15;

  std::string gotCardVFX;  // template shown where the card was picked up
  std::string gotCardSFX;  // sound played on pick-up

 protected:
  float Speed() const override { return SPEED; }
  const std::string& PickedVFX() const override { return gotCardVFX; }
  const std::string& PickedSFX() const override { return gotCardSFX; }
  void Count() override;
};
