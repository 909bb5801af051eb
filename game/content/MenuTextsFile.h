#pragma once
#include <nlohmann/json.hpp>

#include "content/GameContent.h"
#include "content/Problem.h"

namespace Content {

// menu_texts.json: the main menu's welcome, greetings and motivation lines,
// each in Spanish and English.
void LoadMenuTexts(const nlohmann::json& root, GameContent& out, Problems& problems);
void CheckMenuTexts(const GameContent& content, Problems& problems);

}  // namespace Content
