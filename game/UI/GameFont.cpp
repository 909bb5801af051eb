/*
 * Warms up the text system for a set of characters and counts UTF-8 code points.
 */
#include "UI/GameFont.h"

#include <eng/render.h>

int CountCodePoints(const std::string& utf8) {
  int count = 0;
  // "é" is the bytes C3 A9: C3 & C0 is C0 and counts, A9 & C0 is 80 and does not, so the result is
  // 1.
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++count;  // every byte but a continuation byte starts a character
  return count;
}

int GameFont::RequestCharactersInTexture(const std::string& characters) {
  requested = characters;
  ++requests;
  if (eng::Renderer* renderer = eng::Renderer::current()) {
    eng::TextRenderer& text = renderer->text();
    for (const bool weight : {false, true}) text.Measure(characters, size, false, weight, 0);
  }
  return CountCodePoints(characters);
}
