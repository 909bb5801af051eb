#pragma once
#include <nlohmann/json.hpp>

#include "content/GameContent.h"
#include "content/Problem.h"

namespace Content {

// training_texts.json: the trainer's introduction (exactly three lines) and
// his greetings (at least one), each in Spanish and English.
void LoadTrainingTexts(const nlohmann::json& root, GameContent& out, Problems& problems);
void CheckTrainingTexts(const GameContent& content, Problems& problems);

}  // namespace Content
