#pragma once
// The training screen's lines, authored in data/training_texts.json: the
// trainer's three-line introduction on the first visit and the greetings he
// says on later visits, one drawn at random each time.
#include <cstddef>
#include <string>
#include <vector>

struct TrainingTexts {
  static constexpr const char* FILE_NAME = "training_texts.json";
  // The introduction has exactly this many lines.
  static constexpr std::size_t DIALOG_LINES = 3;

  struct Line {
    std::string textES;
    std::string textEN;
  };

  std::vector<Line> dialog;
  std::vector<Line> greetings;
};
