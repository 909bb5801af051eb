#pragma once
// What the UI draws: the Graphic base, images, the outline effect and masks.
#include <string>

#include "eng/component.h"
#include "eng/math.h"
#include "eng/ui/rect_transform.h"
#include "eng/ui/types.h"

namespace eng {

class Canvas;
struct UiDrawCommand;

// Stencil comparisons of a UI material (the values of the engine's compare
// function). Always is the default; NotEqual makes a graphic under a Mask
// draw (and take taps) only outside the mask.
namespace StencilCompare {
inline constexpr int Disabled = 0, Never = 1, Less = 2, Equal = 3, LessEqual = 4, Greater = 5, NotEqual = 6,
                     GreaterEqual = 7, Always = 8;
}

// A drawn UI element. Its colour (alpha included) is multiplied by the
// renderer tint that widgets set (a button's pressed or disabled tint, a
// toggle's checkmark) and by the enclosing CanvasGroups' alphas.
class Graphic : public Component {
 public:
  Color color{};
  // Takes pointer taps (also when fully transparent).
  bool raycastTarget = true;
  // The "_StencilComp" property of the material the graphic renders with.
  int materialStencilComp = StencilCompare::Always;

  RectTransform* rectTransform() const;
  Canvas* canvas() const;

  // The renderer tint (not part of `color`).
  Color rendererColor() const { return rendererColor_; }
  void SetRendererColor(Color c) { rendererColor_ = c; }
  float rendererAlpha() const { return rendererAlpha_; }
  void SetRendererAlpha(float a) { rendererAlpha_ = a; }

  void Awake() override;

  // Fills the kind-specific part of a draw command (the common part is set).
  // Returns false to draw nothing. The default draws a plain rectangle.
  virtual bool FillDrawCommand(UiDrawCommand& cmd, float pixelScale) const;

 private:
  Color rendererColor_{};
  float rendererAlpha_ = 1;
};

class Image : public Graphic, public ILayoutElement {
 public:
  enum class Type { Simple, Sliced, Tiled, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

  // Art key; empty draws a plain rectangle of `color`.
  std::string sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Radial360;
  // Drawn only for Type::Filled.
  Float01 fillAmount{1};
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;

  // Sizes the rectangle to the sprite's art size.
  void SetNativeSize();

  // Sizes for layout groups.
  float preferredWidth() const;
  float preferredHeight() const;
  float LayoutMinWidth() const override { return 0; }
  float LayoutPreferredWidth() const override { return preferredWidth(); }
  float LayoutMinHeight() const override { return 0; }
  float LayoutPreferredHeight() const override { return preferredHeight(); }

  bool FillDrawCommand(UiDrawCommand& cmd, float pixelScale) const override;
};

// The outline effect on the graphic of the same object.
class Outline : public Component {
 public:
  Color effectColor{0, 0, 0, 0.5f};
  Vector2 effectDistance{1, -1};
  bool useGraphicAlpha = true;
};

// Clips the children to this object's rectangle, for drawing and for taps.
// The mask's own graphic is drawn when showMaskGraphic.
class Mask : public Component {
 public:
  bool showMaskGraphic = true;
};

// Clips the children to this object's rectangle (no graphic needed).
class RectMask2D : public Component {};

}  // namespace eng
