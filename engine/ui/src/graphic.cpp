/*
 * Turns images, text and plain graphics into draw commands and reports their preferred sizes. A
 * FillDrawCommand override sets the fields its kind needs and returns false when there is nothing
 * to draw. Sprite sizes and text measurements come from the services hook, while wrapping and best
 * fit read the current rect through RawRect.
 */
#include "eng/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "eng/ui/canvas.h"
#include "eng/ui/draw_list.h"
#include "eng/ui/text.h"
#include "ui_internal.h"

namespace eng {

// --- Graphic ---
RectTransform* Graphic::rectTransform() const { return RectTransform::Of(gameObject()); }
Canvas* Graphic::canvas() const {
  for (GameObject* g = gameObject(); g; g = g->parent())
    if (Canvas* c = g->GetComponent<Canvas>()) return c;
  return nullptr;
}
void Graphic::Awake() { RectTransform::Of(gameObject()); }

bool Graphic::FillDrawCommand(UiDrawCommand& cmd, float) const {
  cmd.kind = UiDrawKind::Rect;
  return true;
}

// --- Image ---
float Image::preferredWidth() const { return sprite.empty() ? 0 : UiServicesHook().spriteSize(sprite).x; }
float Image::preferredHeight() const { return sprite.empty() ? 0 : UiServicesHook().spriteSize(sprite).y; }

void Image::SetNativeSize() {
  if (sprite.empty()) return;
  RectTransform* rt = rectTransform();
  // Collapsing the anchors to a point takes the parent's size out of the result, so sizeDelta
  // becomes the full size: a 64 by 32 sprite gives a 64 by 32 rect.
  rt->SetAnchorMax(rt->anchorMin());
  rt->SetSizeDelta(UiServicesHook().spriteSize(sprite));
}

bool Image::FillDrawCommand(UiDrawCommand& cmd, float) const {
  cmd.sprite = sprite;
  cmd.preserveAspect = preserveAspect;
  cmd.sliced = type == Type::Sliced;
  if (type == Type::Filled) {
    if (float(fillAmount) <= 0) return false;
    cmd.kind = UiDrawKind::Sprite;
    switch (fillMethod) {
      case FillMethod::Horizontal: cmd.fillMethod = UiFillMethod::Horizontal; break;
      case FillMethod::Vertical: cmd.fillMethod = UiFillMethod::Vertical; break;
      default: cmd.fillMethod = UiFillMethod::Radial360; break;
    }
    cmd.fillAmount = fillAmount;
    cmd.fillOrigin = fillOrigin;
    cmd.fillClockwise = fillClockwise;
    return true;
  }
  cmd.kind = sprite.empty() ? UiDrawKind::Rect : UiDrawKind::Sprite;
  return true;
}

// --- Text ---
std::vector<TextRun> Text::Runs() const {
  if (richText) return ParseRichText(text, color);
  if (text.empty()) return {};
  return {TextRun{text, color}};
}

float Text::preferredWidth() const {
  if (text.empty()) return 0;
  return UiServicesHook().measureText(text, fontSize, richText, bold(), 0).x;
}

float Text::preferredHeight() const {
  if (text.empty()) return 0;
  // Wrapped height depends on the rect's width, so the width must be settled before this is asked.
  // Text that does not wrap passes 0 instead.
  const float width = horizontalOverflow == HorizontalWrapMode::Wrap ? rectTransform()->RawRect().width : 0;
  return UiServicesHook().measureText(text, fontSize, richText, bold(), std::max(0.f, width)).y;
}

int Text::EffectiveFontSize() const {
  if (!resizeTextForBestFit) return fontSize;
  const int lo = std::min(resizeTextMinSize, resizeTextMaxSize), hi = std::max(resizeTextMinSize, resizeTextMaxSize);
  const Rect r = rectTransform()->RawRect();
  const bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
  // Tries sizes from the largest down and stops at the first that fits. With bounds 10 and 40 it
  // measures 40 down to 11; 10 is returned unmeasured, so the text may still overflow there.
  for (int s = hi; s > lo; --s) {
    const Vector2 m = UiServicesHook().measureText(text, s, richText, bold(), wrap ? std::max(0.f, r.width) : 0);
    if (m.x <= r.width + 0.01f && m.y <= r.height + 0.01f) return s;
  }
  return lo;
}

bool Text::FillDrawCommand(UiDrawCommand& cmd, float pixelScale) const {
  if (text.empty()) return false;
  cmd.kind = UiDrawKind::Text;
  cmd.text = text;
  // The size is chosen before scaling: 14 at scale 1.5 gives 21. The floor of 1 keeps very small
  // scales from rounding to 0.
  cmd.fontSize = std::max(1, int(std::lround(float(EffectiveFontSize()) * pixelScale)));
  cmd.alignment = alignment;
  cmd.richText = richText;
  cmd.bold = bold();
  cmd.wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
  cmd.lineSpacing = lineSpacing;
  return true;
}

}  // namespace eng
