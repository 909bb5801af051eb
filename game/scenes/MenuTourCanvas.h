#pragma once
#include <eng/core.h>

struct MenuTour;

namespace scenes {

// The first-run tour of the main menu on its own overlay canvas, drawn above
// the menu's screens (50) and currency bar (20): the dark veil, the thirteen
// highlight masks, the cards picture, the three narrators, the nineteen speech
// panels and Next, laid out from `tour` (empty texts and no targets without
// it). Returned inactive: the menu shows it on the first run.
eng::GameObject* BuildMenuTour(const MenuTour* tour);

// The tour's canvas sorting order.
inline constexpr int kMenuTourSortingOrder = 200;

}  // namespace scenes
