#pragma once
// Canvases (the roots the UI is drawn and hit-tested from), their scaler and
// canvas groups (alpha and input over a subtree).
#include <cstdint>
#include <string>
#include <vector>

#include "eng/component.h"
#include "eng/math.h"
#include "eng/object.h"
#include "eng/ui/rect_transform.h"

namespace eng {

enum class RenderMode {
  ScreenSpaceOverlay,  // over everything, in screen pixels
  ScreenSpaceCamera,   // covers the screen, placed in the world in front of worldCamera
  WorldSpace,          // a rectangle in the world where its Transform puts it
};

// A root canvas covers the screen: its RectTransform is sized to the screen
// divided by the scale factor and its Transform is placed (and scaled) so
// that the UI below it lands on the screen. A canvas below another one is a
// nested canvas: it is drawn with its parent unless overrideSorting is set.
// Disabling the component hides the canvas and stops its input.
class Canvas : public Component {
 public:
  Canvas();
  ~Canvas() override;

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  // The render camera (an eng::Camera of engine/render). A camera canvas
  // without one is drawn as an overlay.
  Ref<Component> worldCamera;
  float planeDistance = 100;
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;
  bool overrideSorting = false;
  // Hit-tested by pointer input.
  bool receivesPointer = true;

  // The scale of canvas units to screen pixels: the CanvasScaler's when the
  // object has an enabled one, else the value set here (1 by default).
  float scaleFactor() const;
  void SetScaleFactor(float s);

  bool isRootCanvas() const;
  Canvas* rootCanvas() const;
  // Drawn over everything in screen pixels (overlay, or a camera canvas without a camera).
  bool drawsAsOverlay() const;
  // The camera used to map this canvas to the screen (the root canvas's), or null.
  Component* renderCamera() const;

  // Brings every canvas's size, layout and placement up to date now.
  static void ForceUpdateCanvases();
  // Every live canvas, in creation order.
  static std::vector<Canvas*> All();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // --- used by the UI itself ---
  // When this root canvas was last brought up to date: the frame, the layout
  // generation and the screen size then (never, for a new canvas).
  struct Freshness {
    long long frame = -1;
    std::uint64_t generation = 0;
    Vector2 screen{-1, -1};
  };
  Freshness freshness;

 private:
  float scaleFactor_ = 1;
};

class CanvasScaler : public Component {
 public:
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };
  enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };

  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1;  // ConstantPixelSize
  Vector2 referenceResolution{800, 600};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0;  // 0 = match width, 1 = match height
  float referencePixelsPerUnit = 100;

  // The canvas scale for a screen of this size (1 for unusable sizes).
  float ScaleFactorFor(Vector2 screenSize) const;

  void OnEnable() override;
  void OnDisable() override;
};

// Alpha and input over a subtree: alphas multiply down the hierarchy until a
// group that ignores its parents' groups.
class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;   // false: the Selectables below do not react
  bool blocksRaycasts = true;  // false: the graphics below are not hit by the pointer
  bool ignoreParentGroups = false;
};

}  // namespace eng
