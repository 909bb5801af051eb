#pragma once

// The player's upgrade levels of one fortress (0 to 6 each), at index Fortress.id
// of EstadoJuego::fortressAttributes.
struct FortressAttributes {
  int currentHealthLevel = 0;
  int currentDefenseLevel = 0;
  int currentManaLevel = 0;

  bool operator==(const FortressAttributes&) const = default;
};
