#pragma once

namespace scenes {

// "WidgetGallery": one of each UI widget (image, texts in the current
// language, button, toggle, slider, input field, a scroll view of rows laid
// out by a vertical layout group, a mask), drawn by a camera canvas. The
// orange "Swatch" image, 240x160 reference pixels centred at (300, 760) of the
// 1920x1080 screen (origin bottom-left), is the known colour of the screenshot
// test: (230, 80, 40).
inline constexpr const char* kWidgetGalleryScene = "WidgetGallery";

void RegisterWidgetGallery();

}  // namespace scenes
