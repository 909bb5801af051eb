// Loading and checking of cross_promotion.json: the packed cross-promotion feed.
#include "content/CrossPromotionFile.h"

#include "Services/CrossPromotionService.h"

namespace Content {

void LoadCrossPromotion(const nlohmann::json& root, GameContent& out, Problems&) {
  // Kept as the feed's text: the panel reads it exactly as it reads a fetched feed.
  out.crossPromotionFeed = root.dump();
}

void CheckCrossPromotion(const GameContent& content, Problems& problems) {
  const std::optional<GamesPromotion> feed = GamesPromotion::Read(content.crossPromotionFeed);
  if (!feed) {
    problems.push_back({kCrossPromotionFile, "", "", "does not read as a cross-promotion feed"});
    return;
  }
  const std::vector<GameData> games = CrossPromotionService::TargetGames(*feed);
  if (games.empty())
    problems.push_back({kCrossPromotionFile, "", "gamesPromotion", "has no game to show for this game"});
  for (const GameData& g : games)
    if (!CrossPromotionService::IsPictureName(g.imageURL))
      problems.push_back({kCrossPromotionFile, g.title, "imageURL", "must be the name of a picture of the pack"});
}

}  // namespace Content
