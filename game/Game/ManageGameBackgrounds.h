#pragma once
#include <eng/core.h>

#include "Managers/EstadoJuego.h"
#include "Scriptables/Level.h"

// The battlefield and its camera pans. Minimal until the battlefield drawing
// exists: it only spreads the two fortress rows over the level's distance
// between the fortresses (one world unit per 60 field pixels); pictures, pans
// and touches come later.
class ManageGameBackgrounds : public eng::Component {
 public:
  static constexpr float kPixelsPerWorldUnit = 60;

  const Level* currentLevel = nullptr;
  // The parents of the two fortress rows, placed at the two ends of the field.
  eng::Ref<eng::GameObject> playerSide;
  eng::Ref<eng::GameObject> enemySide;

  // The first-run tutorial canvas: switched on instead of the opening pan
  // while the first-run flag is set, which starts the tutorial.
  eng::Ref<eng::GameObject> canvasTutorial;

  void LoadBackground(const Level* level) {
    currentLevel = level;
    if (!level) return;
    const float half = level->distanceBetweenFortresses / kPixelsPerWorldUnit / 2;
    if (playerSide) playerSide->transform().localPosition.x = -half;
    if (enemySide) enemySide->transform().localPosition.x = half;
    EstadoJuego* state = EstadoJuego::estadoJuego.get();
    if (state && state->isFirstTime && canvasTutorial) canvasTutorial->SetActive(true);
  }
  // The two halves of the opening pan, run one at a time by the tutorial.
  eng::Routine ShowEnemyFortressOnly() { co_return; }
  eng::Routine ShowPlayerFortressOnly() { co_return; }
  // The battlefield takes touches again after a revive.
  void Revive() {}
};
