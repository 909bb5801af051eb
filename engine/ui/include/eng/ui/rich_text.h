#pragma once
// Rich-text markup of labels and the UTF-16 counting the game's texts use.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "eng/math.h"

namespace eng {

// A stretch of shown characters with one style.
struct TextRun {
  std::string text;  // UTF-8, markup removed
  Color color;
  bool bold = false;
  bool italic = false;
  int size = 0;  // <size=N>; 0 = the label's own size
  bool operator==(const TextRun&) const = default;
};

// Splits marked-up text into runs. Understood tags: <color=#RRGGBB>,
// <color=#RRGGBBAA>, <color=name> (also quoted), <b>, <i>, <size=N>, each
// closed by its </tag>; tags nest. A tag without its matching partner, or one
// that is not understood, is shown as ordinary text. Neighbouring runs of the
// same style are merged; empty runs are dropped.
std::vector<TextRun> ParseRichText(std::string_view text, Color baseColor);

// The characters a player sees: the text of every run, joined.
std::string StripRichText(std::string_view text);

// "#RRGGBB", "#RRGGBBAA" (case-insensitive) or a colour name of the markup
// (red, green, blue, white, black, yellow, cyan, magenta, grey/gray, orange,
// purple, brown, lime, navy, teal, olive, maroon, silver, aqua, fuchsia,
// darkblue, lightblue).
std::optional<Color> ParseMarkupColor(std::string_view value);

// Length in UTF-16 code units, as a C# string counts: characters outside the
// basic plane count 2. A malformed UTF-8 byte counts as one character.
std::size_t Utf16Length(std::string_view utf8);
// The characters [start, start + length) counted in UTF-16 units, like C#
// Substring; out-of-range parts are cut off (never an error). A character
// split by either end is left out.
std::string Utf16Substring(std::string_view utf8, std::size_t start, std::size_t length = std::string_view::npos);
// The longest prefix of at most maxUnits UTF-16 units, never splitting a character.
std::string Utf16TruncateTo(std::string_view utf8, std::size_t maxUnits);
// Removes the last character (a whole code point); empty stays empty.
std::string RemoveLastCharacter(std::string_view utf8);

}  // namespace eng
