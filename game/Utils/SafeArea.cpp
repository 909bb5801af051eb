/*
 * Converts the screen's safe area from pixels to anchor fractions and writes them to a panel.
 * SafeArea does this once in Awake, while SafeAreaHandler goes through ApplySafeArea, both from
 * its delayed routine and from the size callback. The handler remembers the last area and
 * orientation it saw, and these decide whether a call has work to do.
 */
#include "Utils/SafeArea.h"

#include <tuple>

std::pair<eng::Vector2, eng::Vector2> SafeAreaAnchors(eng::Rect area) {
  const float w = float(eng::Screen::width()), h = float(eng::Screen::height());
  // A screen without size yields full-stretch anchors instead of a division by zero. Otherwise, on
  // a width of 1000, an area with x 50 and width 900 gives 0.05 and 0.95.
  if (!(w > 0) || !(h > 0)) return {{0, 0}, {1, 1}};
  return {{area.x / w, area.y / h}, {(area.x + area.width) / w, (area.y + area.height) / h}};
}

void SafeArea::Awake() {
  rectTransform = eng::RectTransform::Of(gameObject());
  safeArea = eng::Screen::safeArea();
  std::tie(minAnchor, maxAnchor) = SafeAreaAnchors(safeArea);
  rectTransform->SetAnchorMin(minAnchor);
  rectTransform->SetAnchorMax(maxAnchor);
}

void SafeAreaHandler::Awake() {
  panelSafeArea = eng::RectTransform::Of(gameObject());
}

void SafeAreaHandler::Start() {
  StartCoroutine(ApplyAfterTwoFrameEnds());
}

eng::Routine SafeAreaHandler::ApplyAfterTwoFrameEnds() {
  co_await eng::WaitForEndOfFrame{};
  co_await eng::WaitForEndOfFrame{};
  ApplySafeArea();
}

void SafeAreaHandler::OnRectTransformDimensionsChange() {
  if (mobilePlatform) ApplySafeArea();
}

void SafeAreaHandler::ApplySafeArea() {
  const eng::Rect area = eng::Screen::safeArea();
  const eng::ScreenOrientation orientation = eng::Screen::orientation();
  if (area == currentSafeArea && orientation == currentOrientation) return;
  // Stored before the anchors are written, so a size callback raised by those writes finds equal
  // values and returns early.
  currentSafeArea = area;
  currentOrientation = orientation;
  if (!panelSafeArea) return;
  const auto [minAnchor, maxAnchor] = SafeAreaAnchors(area);
  panelSafeArea->SetAnchorMin(minAnchor);
  panelSafeArea->SetAnchorMax(maxAnchor);
  panelSafeArea->SetOffsetMin({0, 0});
  panelSafeArea->SetOffsetMax({0, 0});
}
