#pragma once
#include <nlohmann/json.hpp>

#include "content/GameContent.h"
#include "content/Problem.h"

namespace Content {

// menu_tour.json: the first-run tour of the main menu (MenuTour).
void LoadMenuTour(const nlohmann::json& root, GameContent& out, Problems& problems);
// Twenty lines, three narrators with a picture and a mouth, nineteen panels
// and thirteen masks, each mask naming its scene and at least one element; no
// text blank in either language.
void CheckMenuTour(const GameContent& content, Problems& problems);

}  // namespace Content
