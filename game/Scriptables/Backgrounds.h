#pragma once
#include <string>
#include <vector>

// The look of the battlefield for one background index (a level's or a
// survival wave's `background`): up to four picture layers from the farthest
// (the sky, which slides slowest when the field scrolls) to the nearest, the
// floor the fortresses stand on.
// Read-only data authored in data/backgrounds.json.
struct BattleBackground {
  static constexpr int MAX_LAYERS = 4;

  int background = 0;
  std::string name;
  std::vector<std::string> layers;   // art keys, farthest first
  std::string floor;                 // art key
};

class Backgrounds {
 public:
  std::vector<BattleBackground> backgrounds;

  // The background of that index, or null.
  const BattleBackground* Get(int index) const {
    for (const BattleBackground& b : backgrounds)
      if (b.background == index) return &b;
    return nullptr;
  }
};
