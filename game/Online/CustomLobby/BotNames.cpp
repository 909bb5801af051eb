/*
 * Joins the two authored lists into one to draw from, where a name also in `twice` fills two
 * places, and checks a name's length and characters.
 */
#include "Online/CustomLobby/BotNames.h"

std::vector<std::string> BotNames::Entries() const {
  std::vector<std::string> entries = names;
  entries.insert(entries.end(), twice.begin(), twice.end());
  return entries;
}

bool BotNames::IsGamerTag(std::string_view name) {
  if (name.size() < std::size_t(MIN_LENGTH) || name.size() > std::size_t(MAX_LENGTH)) return false;
  for (const char c : name) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !digit && c != '_' && c != '-') return false;
  }
  return true;
}
