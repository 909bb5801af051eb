#pragma once
#include <nlohmann/json.hpp>

#include "content/GameContent.h"
#include "content/Problem.h"

namespace Content {

// map_styles.json: the six looks of the campaign map with their 35 stops in
// path order, and one motivation text per world.
void LoadMapStyles(const nlohmann::json& root, GameContent& out, Problems& problems);
void CheckMapStyles(const GameContent& content, Problems& problems);

}  // namespace Content
