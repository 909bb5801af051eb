#pragma once
#include <nlohmann/json.hpp>

#include "content/GameContent.h"
#include "content/Problem.h"

namespace Content {

// cross_promotion.json: the packed copy of the maker's cross-promotion feed,
// in the feed's own form ({"gamesPromotion": [{"gameTarget", "games": [...]}]}),
// shown when the feed cannot be fetched.
inline constexpr const char* kCrossPromotionFile = "cross_promotion.json";
void LoadCrossPromotion(const nlohmann::json& root, GameContent& out, Problems& problems);
// The copy reads as a feed, and its entry for this game has at least one game
// that can be shown (a store address that opens, a picture named as a resource).
void CheckCrossPromotion(const GameContent& content, Problems& problems);

}  // namespace Content
