#pragma once
#include <nlohmann/json.hpp>

#include "content/GameContent.h"
#include "content/Problem.h"

namespace Content {

// bot_names.json: {"names": ["...", ...], "twice": ["...", ...]}, the bots'
// nicknames (BotNames, Online/CustomLobby/BotNames.h).
void LoadBotNames(const nlohmann::json& root, GameContent& out, Problems& problems);
// The rules of BotNames: gamer tags, no repeats, `twice` drawn from `names`,
// at least BotNames::MIN_NAMES names.
void CheckBotNames(const GameContent& content, Problems& problems);

}  // namespace Content
