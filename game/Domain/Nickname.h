#pragma once
#include <string>
#include <string_view>

#include "Utils/BilingualText.h"

// The one rule for a player's nickname, wherever it is chosen (the first-run
// panel, the profile shop) or later checked (the online sign-in): a name
// that passes here once always passes again, so a name the player paid for
// can never lock them out.
//
// A name is free text shown on this device and on other players' ones: its
// characters are kept as typed, markup brackets included, and every label
// shows it as typed (a name-only label with rich text off; inside a
// marked-up line through eng::EscapeRichText), never as markup.
namespace Nickname {

// The longest name, in characters (code points).
inline constexpr int MAX_LENGTH = 16;

// What is wrong with a name, if anything.
enum class Verdict {
  Ok,
  Empty,          // nothing but blanks
  TooLong,        // more than MAX_LENGTH characters
  SameAsCurrent,  // the name the player already has
};

// The typed text made safe to keep: bytes that are not UTF-8 and control
// characters are dropped, and blanks (spaces, tabs, no-break and
// ideographic spaces) at both ends are trimmed. Everything else stays.
std::string Clean(std::string_view typed);

// Characters (code points) of a UTF-8 text.
int CodePoints(std::string_view utf8);
// The first `maxCodePoints` characters of a UTF-8 text; never cuts a character.
std::string Truncate(std::string_view utf8, int maxCodePoints);

// The verdict on a cleaned name against the player's present name.
Verdict Check(const std::string& cleaned, const std::string& currentName);
// What the verdict tells the player, in both languages; empty for Ok.
BilingualText Explain(Verdict verdict);

}  // namespace Nickname
