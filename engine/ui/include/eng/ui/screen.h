#pragma once
// The screen the UI is laid out on: its logical size, safe area and orientation.
#include <cstdint>

#include "eng/math.h"
#include "eng/ui/types.h"

namespace eng {

// Values as the platform numbers them (AutoRotation is 5).
enum class ScreenOrientation {
  Unknown = 0,
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeLeft = 3,
  LandscapeRight = 4,
  AutoRotation = 5,
};

class Screen {
 public:
  // Logical size in pixels: the size given to SetSize, else the renderer's
  // screen size (UiServicesHook().screenSize(), 1920x1080 by default).
  static int width();
  static int height();
  static Vector2 size();
  static void SetSize(int width, int height);
  // Back to the renderer's size.
  static void ClearSize();

  // The part of the screen not covered by cut-outs, in pixels (origin
  // bottom-left). The whole screen unless one was set.
  static Rect safeArea();
  static void SetSafeArea(Rect area);

  static ScreenOrientation orientation();
  static void SetOrientation(ScreenOrientation o);

  // Forgets every setting (Engine::Reset does this).
  static void Reset();
  // Grows on every change made through this class.
  static std::uint64_t version();
};

}  // namespace eng
