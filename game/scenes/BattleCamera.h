#pragma once
#include <eng/core.h>

namespace eng {
class Camera;
}

// Frames the battlefield: the camera shows a view `viewHeight` world units
// high (as wide as the screen's shape allows) with the top of the ground strip
// at a fixed share of the height. Its x is left alone: the battlefield's scroll
// view puts the camera over the part of the field it shows. Drawing only: it
// writes nothing the battle reads.
class BattleCamera : public eng::Component {
 public:
  // World height of the top of the ground strip (the lanes lie just below it).
  float groundTop = -1.3f;
  // Share of the view's height below groundTop.
  float groundShare = 0.33f;
  // Height of the view in world units.
  float viewHeight = 20;

  void Start() override { Frame(); }
  void LateUpdate() override { Frame(); }

  // Sets the camera's size and height.
  void Frame();
};
