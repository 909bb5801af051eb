#pragma once
#include <nlohmann/json.hpp>

#include "content/GameContent.h"
#include "content/Problem.h"

namespace Content {

// survival_texts.json: the survival entry screen's texts, each in Spanish and
// English: "notReady", exactly four "firstVisit" texts, at least one
// "generic" text and "usedUp".
void LoadSurvivalTexts(const nlohmann::json& root, GameContent& out, Problems& problems);
void CheckSurvivalTexts(const GameContent& content, Problems& problems);

}  // namespace Content
