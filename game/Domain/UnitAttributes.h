#pragma once

// The player's progress with one unit, kept at index Unit.id of EstadoJuego::unitAttributes.
// Upgrade levels stop at 6; training levels have no upper bound.
struct UnitAttributes {
  int collectedCards = 0;
  bool unlocked = false;
  int currentHealthLevel = 0;
  int currentTrainingHealthLevel = 0;
  int currentAttackLevel = 0;
  int currentTrainingAttackLevel = 0;
  int currentDefenseLevel = 0;
  int currentTrainingDefenseLevel = 0;
  int currentSpeedLevel = 0;
  int currentTrainingSpeedLevel = 0;

  bool operator==(const UnitAttributes&) const = default;
};
