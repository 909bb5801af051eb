#pragma once
#include <string>
#include <vector>

// The boss of one campaign world, shown on the boss introduction panel of its
// battle: a name in both languages and a picture (a sprite key). Read-only data
// authored in data/bosses.json.
struct Boss {
  int world = 0;  // 0 to 17
  std::string nameES;
  std::string nameEN;
  std::string picture;
};

// The world bosses, indexed by world.
struct Bosses {
  static constexpr const char* FILE_NAME = "bosses.json";
  std::vector<Boss> bosses;

  // The boss of `world`, or null when there is none.
  const Boss* ForWorld(int world) const {
    for (const Boss& b : bosses)
      if (b.world == world) return &b;
    return nullptr;
  }
};
