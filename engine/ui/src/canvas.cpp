/*
 * Keeps a registry of the live canvases and answers which canvas is on top, what scale applies and
 * whether drawing goes over the scene. Nested canvases defer to their root for scale, camera and
 * overlay mode, so those settings count only on the topmost one. Property and enable changes just
 * mark the UI dirty, while Awake and ForceUpdateCanvases refresh at once. The registry's order is
 * also read when canvases are sorted for drawing.
 */
#include "eng/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "eng/ui/screen.h"
#include "eng/ui/ui_system.h"
#include "ui_internal.h"

namespace eng {

namespace uidetail {
std::vector<Canvas*>& CanvasRegistry() {
  static std::vector<Canvas*> all;
  return all;
}
}  // namespace uidetail

Canvas::Canvas() {
  uidetail::CanvasRegistry().push_back(this);
  Ui::Install();
}
Canvas::~Canvas() { std::erase(uidetail::CanvasRegistry(), this); }

std::vector<Canvas*> Canvas::All() {
  std::vector<Canvas*> out;
  // Registration lasts from constructor to destructor, so an entry may already be destroyed or
  // have no object.
  for (Canvas* c : uidetail::CanvasRegistry())
    if (!c->IsDestroyed() && c->gameObject()) out.push_back(c);
  return out;
}

void Canvas::Awake() {
  RectTransform::Of(gameObject());
  // Placed at once, so transforms below read right before the first frame
  // (headless, the other canvases are left until something reads them).
  if (!isRootCanvas() || uidetail::InRefresh()) return;
  if (UiServicesHook().drawsFrames)
    Ui::Refresh(true);
  else
    uidetail::RefreshCanvas(this, true);
}
void Canvas::OnEnable() { Ui::MarkDirty(); }
void Canvas::OnDisable() { Ui::MarkDirty(); }

bool Canvas::isRootCanvas() const {
  for (GameObject* g = gameObject() ? gameObject()->parent() : nullptr; g; g = g->parent())
    if (g->GetComponent<Canvas>()) return false;
  return true;
}

Canvas* Canvas::rootCanvas() const {
  Canvas* top = const_cast<Canvas*>(this);
  for (GameObject* g = gameObject() ? gameObject()->parent() : nullptr; g; g = g->parent())
    if (Canvas* c = g->GetComponent<Canvas>()) top = c;
  return top;
}

bool Canvas::drawsAsOverlay() const {
  const Canvas* root = rootCanvas();
  return root->renderMode == RenderMode::ScreenSpaceOverlay ||
         (root->renderMode == RenderMode::ScreenSpaceCamera && !root->worldCamera);
}

Component* Canvas::renderCamera() const { return rootCanvas()->worldCamera.get(); }

float Canvas::scaleFactor() const {
  const Canvas* root = rootCanvas();
  // The root's own call fails this test, so the recursion is one step deep.
  if (root != this) return root->scaleFactor();
  if (renderMode == RenderMode::WorldSpace) return 1;
  if (const CanvasScaler* s = GetComponent<CanvasScaler>(); s && s->enabled()) return s->ScaleFactorFor(Screen::size());
  return scaleFactor_ > 0 ? scaleFactor_ : 1;
}

void Canvas::SetScaleFactor(float s) {
  if (s == scaleFactor_) return;
  scaleFactor_ = s;
  Ui::MarkDirty();
}

void Canvas::ForceUpdateCanvases() { Ui::Refresh(true); }

float CanvasScaler::ScaleFactorFor(Vector2 screen) const {
  if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
  // Written as a negated test so that NaN sizes also end at 1, which keeps the divisions and log2
  // below defined.
  if (!(screen.x > 0 && screen.y > 0 && referenceResolution.x > 0 && referenceResolution.y > 0)) return 1;
  const float sx = screen.x / referenceResolution.x, sy = screen.y / referenceResolution.y;
  switch (screenMatchMode) {
    case ScreenMatchMode::Expand: return std::min(sx, sy);
    case ScreenMatchMode::Shrink: return std::max(sx, sy);
    case ScreenMatchMode::MatchWidthOrHeight:
    default: {
      const float m = Clamp01(matchWidthOrHeight);
      // Blends in log space so doubling and halving weigh the same. A 1600x600 screen with an
      // 800x600 reference gives sx 2 and sy 1; m = 0.5 yields 2^0.5, about 1.41.
      return std::pow(2.f, Lerp(std::log2(sx), std::log2(sy), m));
    }
  }
}

void CanvasScaler::OnEnable() { Ui::MarkDirty(); }
void CanvasScaler::OnDisable() { Ui::MarkDirty(); }

}  // namespace eng
