/*
 * Chooses which menu line to show and puts the player's name into it. An empty welcome falls
 * through to the ordinary greetings.
 */
#include "Scriptables/MenuTexts.h"

#include <eng/ui/rich_text_escape.h>

#include <cstring>

namespace {
// Keeps the result in 0..n-1 for negative numbers too: Wrap(-1, 4) is (-1 + 4) % 4 = 3. n must not
// be zero, so callers test for an empty list first.
int Wrap(int i, int n) { return ((i % n) + n) % n; }
}  // namespace

const MenuTexts::Line* MenuTexts::Greeting(bool firstRun, int draw) const {
  if (firstRun && !welcome.textES.empty()) return &welcome;
  if (greetings.empty()) return nullptr;
  return &greetings[Wrap(draw, int(greetings.size()))];
}

const MenuTexts::Line* MenuTexts::Motivation(int totalWorld) const {
  if (motivations.empty()) return nullptr;
  return &motivations[Wrap(totalWorld, int(motivations.size()))];
}

std::string MenuTexts::WithName(const std::string& text, const std::string& name) {
  std::string out;
  const std::size_t markLength = std::strlen(NAME_MARK);
  std::size_t from = 0;
  // The search resumes in the source text after each mark, so a name that itself contains the mark
  // is not expanded again.
  for (std::size_t at = text.find(NAME_MARK); at != std::string::npos; at = text.find(NAME_MARK, from)) {
    out.append(text, from, at - from);
    out += eng::EscapeRichText(name);  // shown as typed, never as markup
    from = at + markLength;
  }
  out.append(text, from, std::string::npos);
  return out;
}
