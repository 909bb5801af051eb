#pragma once
#include <eng/core.h>

namespace eng {
class Camera;
}

// Frames the battlefield: keeps the camera over the whole field between the two
// fortress rows (whatever distance the level puts between them) and stretches
// the sky and the ground strip over the view. Drawing only: it reads the rows'
// positions and writes nothing the battle reads.
class BattleCamera : public eng::Component {
 public:
  eng::Ref<eng::GameObject> playerSide, enemySide;
  eng::Ref<eng::GameObject> sky, ground;
  // World height of the top of the ground strip (the lanes lie just below it).
  float groundTop = -1.3f;
  // World units shown beyond each fortress row.
  float margin = 2.2f;
  // Share of the view's height below groundTop.
  float groundShare = 0.33f;
  // The view is never smaller than this half height (world units).
  float minOrthographicSize = 4;

  void Start() override { Frame(); }
  void LateUpdate() override { Frame(); }

  // Places the camera and the background for the rows' current positions.
  void Frame();
};
