#pragma once
// The game's text font as a scene refers to it: a size and a weight of the
// renderer's text system.
#include <string>

struct GameFont {
  int size = 36;
  bool bold = false;

  // Sets `characters` with the current renderer's text system, in this size
  // and in both weights, so that the font files are open and every glyph's
  // metrics are cached before any screen shows them. Without a renderer
  // (headless runs) only the request is noted. Returns the number of
  // characters (code points) asked for.
  int RequestCharactersInTexture(const std::string& characters);

  // The last set of characters asked for and how many requests were made.
  std::string requested;
  int requests = 0;
};

// The number of code points of UTF-8 text (a stray byte counts as one).
int CountCodePoints(const std::string& utf8);
