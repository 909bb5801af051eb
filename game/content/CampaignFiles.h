#pragma once
#include <nlohmann/json.hpp>

#include "content/GameContent.h"
#include "content/Problem.h"

namespace Content {

// levels.json: the campaign (18 worlds x 26 levels, every 26th a boss), the
// map positions of the mini-game stops, one bonus level per world and the
// first-run tutorial level.
void LoadLevels(const nlohmann::json& root, GameContent& out, Problems& problems);
void CheckLevels(const GameContent& content, Problems& problems);

// survival.json: the survival waves (at least 100), indexed by wave.
void LoadSurvival(const nlohmann::json& root, GameContent& out, Problems& problems);
void CheckSurvival(const GameContent& content, Problems& problems);

// online_assets.json: avatars, titles, chat icons, the nickname price and the
// title colour ranges.
void LoadOnlineAssets(const nlohmann::json& root, GameContent& out, Problems& problems);
void CheckOnlineAssets(const GameContent& content, Problems& problems);

// The largest mana capacity the campaign AI can reach with an enemy fortress
// of that MANA value: the starting capacity raised by the three mana-ball
// upgrades the AI makes, never above the MANA value itself.
int ReachableEnemyManaCapacity(int fortressMana);

}  // namespace Content
