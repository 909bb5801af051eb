#pragma once
#include <nlohmann/json.hpp>

#include "content/GameContent.h"
#include "content/Problem.h"

namespace Content {

// tutorial.json: what the first-run battle's narrator says and shows.
void LoadTutorial(const nlohmann::json& root, GameContent& out, Problems& problems);
// Fourteen narrator lines and three story pictures, no text blank in either
// language, a nickname length of 1 to 64 characters; the first-run battle
// offers the first two online avatars, so the cosmetics catalog must have them.
void CheckTutorial(const GameContent& content, Problems& problems);

}  // namespace Content
