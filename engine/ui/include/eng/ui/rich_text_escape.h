#pragma once
// Plain text inside marked-up lines (eng/ui/rich_text.h): a name a player
// typed or another player sent shows exactly as written, and a typewriter
// reveals a line without ever cutting a tag or an escaped name in half.
//
// Between <noparse> and the next </noparse> (or the end of the text) nothing
// is markup; the UI's runs and the renderer read it alike.
#include <cstddef>
#include <string>
#include <string_view>

namespace eng {

// The text made safe to put in a marked-up line: it shows as written,
// brackets and tags included. Text without '<' comes back unchanged.
std::string EscapeRichText(std::string_view text);

// The marked-up line with only its first `shownUnits` characters (UTF-16
// units of what the player sees) visible; the rest keeps its place in the
// layout inside one fully transparent <color=#FFFFFF00> span at the end.
std::string RevealRichText(std::string_view text, std::size_t shownUnits);

}  // namespace eng
