#pragma once
#include <array>
#include <nlohmann/json.hpp>
#include <vector>

#include "content/Problem.h"

namespace Content {

struct GameContent;

// What a player is expected to own on reaching a world of the campaign: the
// army and spell cards equipped, the levels of their attributes and the
// fortress. The simulator's balance sweep fights every level with the
// expectation of its world (progression.json).
struct ExpectedProgress {
  static constexpr int NUM_SLOTS = 4;

  int world = 0;  // 0 to 17
  int lap = 0;    // 0: the first lap; 1: every later lap (the second enemy sets)
  std::array<int, NUM_SLOTS> army{-1, -1, -1, -1};   // unit ids, -1 = empty slot
  int unitLevel = 0;                                   // upgrade level of each attribute of each army unit (0 to 6)
  int trainingLevel = 0;                               // training level of each attribute of each army unit
  std::array<int, NUM_SLOTS> cards{-1, -1, -1, -1};  // spell card ids, -1 = empty slot
  int cardLevel = 0;                                   // level of every equipped card (0 to 10)
  int fortress = 0;                                    // the equipped fortress
  int fortressLevel = 0;                               // level of its three attributes (0 to 6)
};

struct Progression {
  std::vector<ExpectedProgress> entries;

  // The expectation for a world; every lap from the second on uses lap 1's. Null when absent.
  const ExpectedProgress* Find(int world, int lap) const;
};

// progression.json: one entry per world and lap (18 worlds x 2 laps).
void LoadProgression(const nlohmann::json& root, GameContent& out, Problems& problems);
void CheckProgression(const GameContent& content, Problems& problems);

}  // namespace Content
