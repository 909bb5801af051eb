#pragma once
// A text label of the UI. For now it only carries what a label shows; drawing
// and layout are done elsewhere and read these fields.
#include <string>

#include "eng/component.h"
#include "eng/math.h"

namespace eng {

// Where the text sits inside its rectangle.
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

class Text : public Component {
 public:
  // UTF-8. With richText on, colour tags such as <color=#RRGGBBAA>..</color>
  // are markup, not shown characters.
  std::string text;
  Color color{};  // white, opaque
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool richText = true;
  int fontSize = 14;
};

}  // namespace eng
