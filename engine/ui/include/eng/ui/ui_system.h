#pragma once
// The UI's part of each frame: input dispatch, layout, the draw list.
//
// Layout is done where its results are needed. Drawing and hit-testing lay
// out every active canvas first. While a renderer draws frames
// (UiServices::drawsFrames) every frame also ends laid out and every read lays
// out all canvases. Headless, reading a rectangle (or a scroll view's
// position) lays out only the root canvas above it, once a frame at most
// unless something changed; a frame where nothing reads a rectangle lays
// nothing out. Either way a read gives what a full refresh would give.
#include "eng/ui/draw_list.h"

namespace eng {

class Ui {
 public:
  // Registers the UI's engine system and sets the draw-list and pointer
  // hooks. Done by the first Canvas and the first input event; safe to repeat.
  static void Install();
  // Appends every enabled canvas, back to front (layout brought up to date first).
  static void BuildDrawList(UiDrawList& out);
  // Brings the size, layout and placement of every active root canvas up to
  // date, each one that may have changed since its last refresh (force: all).
  static void Refresh(bool force = false);
  // Something that layout depends on changed.
  static void MarkDirty();
  // How many times a root canvas has been laid out since the engine's last
  // reset (each canvas of each refresh counts once).
  static long long LayoutPasses();
};

}  // namespace eng
