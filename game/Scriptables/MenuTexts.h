#pragma once
// The main menu's own lines, authored in data/menu_texts.json: the welcome of
// a new player, the greetings of later visits and the motivation lines beside
// the play button. "{name}" in a line stands for the player's name.
#include <string>
#include <vector>

struct MenuTexts {
  static constexpr const char* FILE_NAME = "menu_texts.json";
  static constexpr const char* NAME_MARK = "{name}";

  struct Line {
    std::string textES;
    std::string textEN;
    const std::string& Text(int language) const { return language == 0 ? textES : textEN; }
  };

  Line welcome;                   // the first run
  std::vector<Line> greetings;    // later visits: one drawn at random per visit
  std::vector<Line> motivations;  // by the world reached, one after another

  // The welcome on the first run; otherwise the greeting at `draw` (any
  // number, taken modulo the count). Null when there is none to show.
  const Line* Greeting(bool firstRun, int draw) const;
  // The line for the total world reached (laps included), taken in turn.
  const Line* Motivation(int totalWorld) const;
  // `text` with every "{name}" replaced by `name`.
  static std::string WithName(const std::string& text, const std::string& name);
};
