/*
 * Ties each data file's name to the function that builds its records and the one that checks its
 * rules. LoadContent walks the table from top to bottom, and CheckContent walks it again once
 * loading is over, so row order decides both load order and the order of reported problems. The
 * units, cards and fortresses rows stand ahead of levels and survival, whose records point into
 * those three catalogs.
 */
#include "content/ContentFiles.h"

#include "content/BossesFile.h"
#include "content/BackgroundsFile.h"
#include "content/BotNamesFile.h"
#include "content/CampaignFiles.h"
#include "content/CrossPromotionFile.h"
#include "content/FerianteFile.h"
#include "content/KnifeGameFile.h"
#include "content/TipsFile.h"
#include "content/MenuTextsFile.h"
#include "content/MenuTourFile.h"
#include "content/MapStylesFile.h"
#include "content/NotificationTextsFile.h"
#include "content/SurvivalTextsFile.h"
#include "content/TrainingTextsFile.h"

namespace Content {

const std::vector<FileEntry>& ContentFiles() {
  // Built on the first call and kept until the program ends, so callers may hold the returned
  // reference.
  static const std::vector<FileEntry> files = {
      {"units.json", &LoadUnits, &CheckUnits},
      {"cards.json", &LoadCards, &CheckCards},
      {"fortresses.json", &LoadFortresses, &CheckFortresses},
      {"levels.json", &LoadLevels, &CheckLevels},
      {"survival.json", &LoadSurvival, &CheckSurvival},
      {"online_assets.json", &LoadOnlineAssets, &CheckOnlineAssets},
      {"tutorial.json", &LoadTutorial, &CheckTutorial},
      {"backgrounds.json", &LoadBackgrounds, &CheckBackgrounds},
      {BattlePassTrack::FILE_NAME,
       [](const nlohmann::json& root, GameContent& out, Problems& problems) {
         // The track's own functions take just the track, so these lambdas adapt them to
         // FileEntry's signatures. They must stay without captures, or they would no longer
         // convert to plain function pointers.
         BattlePassTrack::Load(root, out.battlePassTrack, problems);
       },
       [](const GameContent& content, Problems& problems) { BattlePassTrack::Check(content.battlePassTrack, problems); }},
      {kTipsFile, &LoadTips, &CheckTips},
      {Bosses::FILE_NAME, &LoadBosses, &CheckBosses},
      {MenuTexts::FILE_NAME, &LoadMenuTexts, &CheckMenuTexts},
      {MenuTour::FILE_NAME, &LoadMenuTour, &CheckMenuTour},
      {TrainingTexts::FILE_NAME, &LoadTrainingTexts, &CheckTrainingTexts},
      {SurvivalTexts::FILE_NAME, &LoadSurvivalTexts, &CheckSurvivalTexts},
      {NotificationTexts::FILE_NAME, &LoadNotificationTexts, &CheckNotificationTexts},
      {FerianteLines::FILE_NAME, &LoadFeriante, &CheckFeriante},
      {"map_styles.json", &LoadMapStyles, &CheckMapStyles},
      {"progression.json", &LoadProgression, &CheckProgression},
      {kKnifeGameFile, &LoadKnifeGame, &CheckKnifeGame},
      {kCrossPromotionFile, &LoadCrossPromotion, &CheckCrossPromotion},
      {BotNames::FILE_NAME, &LoadBotNames, &CheckBotNames},
      // Further data files: {"levels.json", &LoadLevels, &CheckLevels}, ...
  };
  return files;
}

}  // namespace Content
