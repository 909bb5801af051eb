#include "scenes/BattleCamera.h"

#include <algorithm>
#include <cmath>

#include <eng/render.h>
#include <eng/ui.h>

void BattleCamera::Frame() {
  eng::Camera* camera = GetComponent<eng::Camera>();
  if (!camera) return;
  const float px = playerSide ? playerSide->transform().position().x : -10.f;
  const float ex = enemySide ? enemySide->transform().position().x : 10.f;
  const float w = float(eng::Screen::width()), h = float(eng::Screen::height());
  const float aspect = (w > 0 && h > 0) ? w / h : 16.f / 9.f;
  const float halfWidth = std::fabs(ex - px) / 2 + margin;
  const float size = std::max(halfWidth / aspect, minOrthographicSize);
  camera->orthographicSize = size;
  const float cx = (px + ex) / 2;
  const float cy = groundTop + size * (1 - 2 * groundShare);
  transform().SetPosition({cx, cy, -10});

  // Both strips overlap a little at the horizon and spill past the view's edges.
  const float viewWidth = 2 * size * aspect + 2;
  const float top = cy + size, bottom = cy - size;
  if (sky) {
    const float height = top - groundTop + 1.5f;
    sky->transform().SetPosition({cx, groundTop - 0.5f + height / 2, 0});
    sky->transform().localScale = {viewWidth, height, 1};
  }
  if (ground) {
    const float height = groundTop - bottom + 1;
    ground->transform().SetPosition({cx, groundTop - height / 2, 0});
    ground->transform().localScale = {viewWidth, height, 1};
  }
}
