#pragma once
// The UI's part of each frame: input dispatch, layout, the draw list.
#include "eng/ui/draw_list.h"

namespace eng {

class Ui {
 public:
  // Registers the UI's engine system and sets the draw-list and pointer
  // hooks. Done by the first Canvas and the first input event; safe to repeat.
  static void Install();
  // Appends every enabled canvas, back to front (layout brought up to date first).
  static void BuildDrawList(UiDrawList& out);
  // Brings canvas sizes, layout and placement up to date when anything may
  // have changed since the last time (force: always).
  static void Refresh(bool force = false);
  // Something that layout depends on changed.
  static void MarkDirty();
};

}  // namespace eng
