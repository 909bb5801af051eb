#pragma once
#include <eng/core.h>
#include <eng/ui.h>

#include <utility>
#include <eng/per_run.h>

// Fits its UI panel once, when created, to the screen's safe area (the part
// not covered by notches or rounded corners): the anchors become the safe
// area's corners as fractions of the screen; the offsets are left as they are.
class SafeArea : public eng::Component {
 public:
  eng::Ref<eng::RectTransform> rectTransform;
  eng::Rect safeArea;
  eng::Vector2 minAnchor, maxAnchor;

  void Awake() override;
};

// Fits its panel to the safe area shortly after it starts (two frame ends
// later) and again whenever the safe area or the orientation has changed: the
// anchors take the safe area's corners and both offsets become 0, so the
// panel covers exactly the safe area. Size changes of the panel are followed
// on mobile platforms only.
class SafeAreaHandler : public eng::Component {
 public:
  // Whether the game runs on a phone or tablet (false on the desktop). A phone
  // program says so once with mobilePlatform.SetFresh(true), which resets keep.
  static inline eng::PerRun<bool> mobilePlatform = false;

  eng::Ref<eng::RectTransform> panelSafeArea;
  eng::Rect currentSafeArea{0, 0, 0, 0};
  // Automatic rotation to begin with, so the first application always happens.
  eng::ScreenOrientation currentOrientation = eng::ScreenOrientation::AutoRotation;

  void ApplySafeArea();

  void Awake() override;
  void Start() override;
  void OnRectTransformDimensionsChange() override;

 private:
  eng::Routine ApplyAfterTwoFrameEnds();
};

// The anchors of a safe area as fractions of the screen (min, max).
std::pair<eng::Vector2, eng::Vector2> SafeAreaAnchors(eng::Rect area);
