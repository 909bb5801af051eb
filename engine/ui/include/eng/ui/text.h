#pragma once
// A text label of the UI.
#include <string>
#include <vector>

#include "eng/math.h"
#include "eng/ui/graphic.h"
#include "eng/ui/rich_text.h"
#include "eng/ui/types.h"

namespace eng {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

// The renderer lays the text out inside the rectangle (wrapping, alignment,
// markup); the label carries what to show and how.
class Text : public Graphic, public ILayoutElement {
 public:
  // UTF-8. With richText on, colour tags such as <color=#RRGGBBAA>..</color>
  // are markup, not shown characters.
  std::string text;
  // `color` (white, opaque by default) comes from Graphic.
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool richText = true;
  int fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  float lineSpacing = 1;
  // Shrinks (or grows) the font between the two sizes to fit the rectangle.
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;

  bool bold() const { return fontStyle == FontStyle::Bold || fontStyle == FontStyle::BoldAndItalic; }
  // The runs the label shows (markup parsed when richText, else one run).
  std::vector<TextRun> Runs() const;
  // The font size drawn: fontSize, or the best fit for the rectangle.
  int EffectiveFontSize() const;

  // Size of the text unwrapped; height wrapped at the rectangle's width.
  // Sizes for layout groups.
  float preferredWidth() const;
  float preferredHeight() const;
  float LayoutMinWidth() const override { return 0; }
  float LayoutPreferredWidth() const override { return preferredWidth(); }
  float LayoutMinHeight() const override { return 0; }
  float LayoutPreferredHeight() const override { return preferredHeight(); }

  bool FillDrawCommand(UiDrawCommand& cmd, float pixelScale) const override;
};

}  // namespace eng
