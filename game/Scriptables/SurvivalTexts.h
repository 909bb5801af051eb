#pragma once
// What the abyss guide says on the survival entry screen, authored in
// data/survival_texts.json: the not-open text shown before the second world,
// the four texts of the first open visit (waves, checkpoints and enemy spells,
// the prize after each wave, four runs a day), the short texts the instruction
// board shows on a normal visit (one drawn at random each time) and the text
// shown once today's runs are used up.
#include <cstddef>
#include <string>
#include <vector>

struct SurvivalTexts {
  static constexpr const char* FILE_NAME = "survival_texts.json";
  // The first visit explains the mode in exactly this many texts.
  static constexpr std::size_t FIRST_VISIT_TEXTS = 4;

  struct Line {
    std::string textES;
    std::string textEN;
  };

  Line notReady;
  std::vector<Line> firstVisit;
  std::vector<Line> generic;  // at least one
  Line usedUp;
};
