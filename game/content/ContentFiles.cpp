#include "content/ContentFiles.h"

#include "content/CampaignFiles.h"

namespace Content {

const std::vector<FileEntry>& ContentFiles() {
  static const std::vector<FileEntry> files = {
      {"units.json", &LoadUnits, &CheckUnits},
      {"cards.json", &LoadCards, &CheckCards},
      {"fortresses.json", &LoadFortresses, &CheckFortresses},
      {"levels.json", &LoadLevels, &CheckLevels},
      {"survival.json", &LoadSurvival, &CheckSurvival},
      {"online_assets.json", &LoadOnlineAssets, &CheckOnlineAssets},
      {BattlePassTrack::FILE_NAME,
       [](const nlohmann::json& root, GameContent& out, Problems& problems) {
         BattlePassTrack::Load(root, out.battlePassTrack, problems);
       },
       [](const GameContent& content, Problems& problems) { BattlePassTrack::Check(content.battlePassTrack, problems); }},
      {"progression.json", &LoadProgression, &CheckProgression},
      // Further data files: {"levels.json", &LoadLevels, &CheckLevels}, ...
  };
  return files;
}

}  // namespace Content
