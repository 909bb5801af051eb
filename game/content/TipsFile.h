#pragma once
#include <nlohmann/json.hpp>

#include "content/GameContent.h"
#include "content/Problem.h"

namespace Content {

// tips.json: {"tips": [{"es": "...", "en": "..."}, ...]}, the loading screen's tips in file order.
inline constexpr const char* kTipsFile = "tips.json";
// At least this many tips are authored.
inline constexpr int kMinTips = 12;
void LoadTips(const nlohmann::json& root, GameContent& out, Problems& problems);
// Both texts of every tip are non-blank and there are at least kMinTips tips.
void CheckTips(const GameContent& content, Problems& problems);

}  // namespace Content
