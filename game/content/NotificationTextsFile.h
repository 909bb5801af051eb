#pragma once
#include <nlohmann/json.hpp>

#include "content/GameContent.h"
#include "content/Problem.h"

namespace Content {

// notification_texts.json: the four reminders, each in Spanish and English,
// with only known marks; the chest-full texts name the capacity exactly once.
void LoadNotificationTexts(const nlohmann::json& root, GameContent& out, Problems& problems);
void CheckNotificationTexts(const GameContent& content, Problems& problems);

}  // namespace Content
