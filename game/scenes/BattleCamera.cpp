/*
 * Places the camera so that the ground's top stays at a fixed share of the view's height.
 */
#include "scenes/BattleCamera.h"

#include <eng/render.h>

void BattleCamera::Frame() {
  eng::Camera* camera = GetComponent<eng::Camera>();
  if (!camera) return;
  const float size = viewHeight / 2;
  camera->orthographicSize = size;
  eng::Vector3 at = transform().position();
  // With the defaults size is 10 and y is -1.3 + 10 * 0.34 = 2.1; the view's bottom is -7.9, 6.6
  // below the ground: 33% of 20.
  at.y = groundTop + size * (1 - 2 * groundShare);
  at.z = -10;
  transform().SetPosition(at);
}
