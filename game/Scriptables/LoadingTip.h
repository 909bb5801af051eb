#pragma once
#include <string>

// One tip of the loading screen, authored in data/tips.json.
struct LoadingTip {
  std::string es;  // Spanish
  std::string en;  // English
};
