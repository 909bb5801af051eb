#pragma once
#include <eng/core.h>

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

  void LoadBackground(const Level* level) {
    currentLevel = level;
    if (!level) return;
    const float half = level->distanceBetweenFortresses / kPixelsPerWorldUnit / 2;
    if (playerSide) playerSide->transform().localPosition.x = -half;
    if (enemySide) enemySide->transform().localPosition.x = half;
  }
  // The battlefield takes touches again after a revive.
  void Revive() {}
};
