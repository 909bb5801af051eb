#pragma once

// The player's progress with one spell card (level 0 to 10), at index Card.id of
// EstadoJuego::cardAttributes.
struct CardAttributes {
  int collectedCards = 0;
  bool unlocked = false;
  int currentLevel = 0;

  bool operator==(const CardAttributes&) const = default;
};
