#pragma once
#include <string>
#include <string_view>

// The nickname a new player types on the first-run battle's panel.
namespace Nickname {

// What the panel thinks of a typed name.
enum class Verdict {
  Ok,
  Empty,          // nothing but blanks
  SameAsCurrent,  // the name the player already has
};

// The typed text made safe to keep and show: bytes that are not UTF-8 and
// control characters are dropped, the markup brackets '<' and '>' too (the
// narrator's lines are rich text and show the name), and blanks (spaces,
// tabs, no-break and ideographic spaces) at both ends are trimmed.
std::string Clean(std::string_view typed);

// Characters (code points) of a UTF-8 text.
int CodePoints(std::string_view utf8);
// The first `maxCodePoints` characters of a UTF-8 text; never cuts a character.
std::string Truncate(std::string_view utf8, int maxCodePoints);

// The verdict on the cleaned name against the player's present name.
Verdict Check(const std::string& cleaned, const std::string& currentName);

}  // namespace Nickname
