/*
 * Holds one process-wide record of screen size, safe area and orientation. A size set here wins
 * over the UI services hook and the built-in default, and an unset safe area spans the current
 * size. Every setter, clear and reset raises the version, but a change in what the hook reports
 * does not.
 */
#include "eng/ui/screen.h"

#include <optional>

#include "eng/ui/draw_list.h"

namespace eng {
namespace {
struct ScreenState {
  std::optional<Vector2> size;
  std::optional<Rect> safeArea;
  ScreenOrientation orientation = ScreenOrientation::LandscapeLeft;
  std::uint64_t version = 0;
};
ScreenState& S() {
  static ScreenState s;
  return s;
}
}  // namespace

Vector2 Screen::size() {
  if (S().size) return *S().size;
  const Vector2 v = UiServicesHook().screenSize ? UiServicesHook().screenSize() : Vector2{1920, 1080};
  // Fractions are cut to whole pixels: 1279.8 becomes 1279.
  return {float(int(v.x)), float(int(v.y))};
}
int Screen::width() { return int(size().x); }
int Screen::height() { return int(size().y); }

void Screen::SetSize(int width, int height) {
  S().size = Vector2{float(width < 0 ? 0 : width), float(height < 0 ? 0 : height)};
  ++S().version;
}
void Screen::ClearSize() {
  S().size.reset();
  ++S().version;
}

Rect Screen::safeArea() {
  if (S().safeArea) return *S().safeArea;
  const Vector2 s = size();
  return {0, 0, s.x, s.y};
}
void Screen::SetSafeArea(Rect area) {
  S().safeArea = area;
  ++S().version;
}

ScreenOrientation Screen::orientation() { return S().orientation; }
void Screen::SetOrientation(ScreenOrientation o) {
  S().orientation = o;
  ++S().version;
}

void Screen::Reset() {
  const std::uint64_t v = S().version;
  // Carrying the count over keeps the version rising: from 7 a reset gives 8, not 0.
  S() = ScreenState{};
  S().version = v + 1;
}
std::uint64_t Screen::version() { return S().version; }

}  // namespace eng
