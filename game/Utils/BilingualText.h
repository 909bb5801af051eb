#pragma once
#include <string>

// A text the player reads, in Spanish and in English.
struct BilingualText {
  std::string spanish;
  std::string english;
  bool operator==(const BilingualText&) const = default;
};
