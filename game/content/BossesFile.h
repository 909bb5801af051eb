#pragma once
#include <nlohmann/json.hpp>

#include "content/GameContent.h"
#include "content/Problem.h"

namespace Content {

// bosses.json: one boss per campaign world (name in both languages, a portrait of its own).
void LoadBosses(const nlohmann::json& root, GameContent& out, Problems& problems);
void CheckBosses(const GameContent& content, Problems& problems);

}  // namespace Content
