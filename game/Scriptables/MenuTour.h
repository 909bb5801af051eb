#pragma once
// The first-run tour of the main menu, authored in data/menu_tour.json: the
// line of each of its twenty steps, its three narrators, where each speech
// panel stands and which element each highlight mask uncovers.
#include <string>
#include <vector>

#include <eng/math.h>

#include "Scriptables/TutorialTexts.h"

struct MenuTour {
  static constexpr const char* FILE_NAME = "menu_tour.json";
  static constexpr int NUM_LINES = 20;
  static constexpr int NUM_PANELS = 19;
  static constexpr int NUM_MASKS = 13;
  static constexpr int NUM_NARRATORS = 3;
  // A name ending in this matches every name that starts with the rest.
  static constexpr char PREFIX_MARK = '*';

  enum Narrator { QUEEN = 0, WARRIORS = 1, SPELLS = 2 };

  struct NarratorArt {
    BilingualText name;  // the name tag on the speech panel
    std::string sprite;  // the narrator's picture
    std::string mouth;   // the open mouth, drawn over the picture while talking
  };

  // Where a speech panel stands: its centre, in pixels of the 1920x1080
  // reference screen from the screen's centre.
  struct Panel {
    eng::Vector2 at;
  };

  // The element a highlight mask uncovers: the first of `names` found, active,
  // in the scene `scene` (a name ending in '*' is a prefix). `performsAction`:
  // a tap in the hole also presses the element's own button (the menu's
  // entries); otherwise the screen under the tour acts when it hears the
  // tour's message.
  struct MaskTarget {
    std::string scene;
    std::vector<std::string> names;
    bool performsAction = false;
  };

  // As read; the check asks for exactly NUM_LINES, NUM_NARRATORS (queen,
  // warriors, spells), NUM_PANELS and NUM_MASKS entries.
  std::vector<BilingualText> lines;  // one per step
  std::vector<NarratorArt> narrators;
  std::vector<Panel> panels;
  std::vector<MaskTarget> masks;
  BilingualText nextButton;
  std::string prizeSound;  // sound key of the cards picture
};
