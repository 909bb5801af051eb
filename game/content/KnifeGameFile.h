#pragma once
#include <nlohmann/json.hpp>

#include "content/GameContent.h"
#include "content/Problem.h"

namespace Content {

// knife_game.json: {"throwForce": [x, y], "targets": [{"name", "sprite",
// "radius", "knivesCount", "rotationPattern": [{"speed", "duration"}...],
// "tomatoes": [angle...], "hitSfx", "finalSfx", "splinter"}...], "effects":
// [{"name", "sprite", "count", "size", "speedMin", "speedMax", "gravity",
// "lifetime", "coins"}...]}.
inline constexpr const char* kKnifeGameFile = "knife_game.json";
void LoadKnifeGame(const nlohmann::json& root, GameContent& out, Problems& problems);
// At least one target; each has a name, a sprite, a radius above 0, at least
// one knife, a pattern of at least one element whose durations are above 0,
// and its two sounds; the throw goes upwards; every effect the game needs is
// there, with at least one piece, a lifetime above 0 and an ordered speed range.
void CheckKnifeGame(const GameContent& content, Problems& problems);

}  // namespace Content
