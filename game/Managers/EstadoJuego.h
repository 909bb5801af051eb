#pragma once
#include <eng/core.h>

// The one game-state object: the player's saved data, the hand-over values
// between scenes and the catalogs. Reached through EstadoJuego::estadoJuego.
class EstadoJuego : public eng::Component {
 public:
  static inline eng::Ref<EstadoJuego> estadoJuego;

  // 0 = Spanish, 1 = English; English until the language is detected.
  int languageDetected = 1;
};
