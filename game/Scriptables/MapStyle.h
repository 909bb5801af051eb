#pragma once
#include <string>
#include <vector>

// One look of the campaign map, authored in data/map_styles.json: a backdrop
// `width` pixels wide and MAP_HEIGHT high that scrolls horizontally, and the 35
// stops of a world along its path, in path order. World w is drawn in style
// w mod NUM_STYLES.
struct MapStyle {
  static constexpr int NUM_STYLES = 6;
  static constexpr float MAP_HEIGHT = 1080;
  // The visible width of the map on the reference screen.
  static constexpr float VIEW_WIDTH = 1920;
  // Half the size of a stop: how far a stop's centre keeps from the map's edges.
  static constexpr float STOP_RADIUS = 60;

  struct Stop {
    float x = 0;  // pixels from the map's left edge
    float y = 0;  // pixels from the map's bottom edge
  };

  std::string name;    // "meadow"
  std::string nameES;  // "Praderas"
  float width = 0;
  std::string ground;    // colour under the backdrop, "#RRGGBB"
  std::string backdrop;  // sprite key of the backdrop drawing
  std::vector<Stop> stops;

  // Where the map opens, as a horizontal scroll position (0 = left end, 1 =
  // right end), for the highest unlocked level at place `placeInWorld` (0..25)
  // of its world.
  static float OpeningScroll(int placeInWorld) {
    if (placeInWorld <= 9) return 0;
    if (placeInWorld <= 14) return 0.5f;
    return 1;
  }
};

// The panel text shown when a world's bonus battle is first offered.
struct MapMotivationText {
  std::string textES;
  std::string textEN;
};
