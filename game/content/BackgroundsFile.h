#pragma once
#include <nlohmann/json.hpp>

#include "content/GameContent.h"
#include "content/Problem.h"

namespace Content {

// backgrounds.json: one battlefield look per background index the levels and
// survival waves may name.
void LoadBackgrounds(const nlohmann::json& root, GameContent& out, Problems& problems);
void CheckBackgrounds(const GameContent& content, Problems& problems);

}  // namespace Content
