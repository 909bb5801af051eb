#pragma once
#include <set>
#include <string>
#include <vector>

#include "Domain/BattlePassTrack.h"
#include "Minigames/FerianteMessageList.h"
#include "Minigames/KnifeGameData.h"
#include "Online/CustomLobby/BotNames.h"
#include "Scriptables/LoadingTip.h"
#include "Scriptables/Bosses.h"
#include "Scriptables/Backgrounds.h"
#include "content/Progression.h"
#include "Scriptables/Cards.h"
#include "Scriptables/Fortresses.h"
#include "Scriptables/Levels.h"
#include "Scriptables/MenuTexts.h"
#include "Scriptables/MenuTour.h"
#include "Scriptables/MapStyle.h"
#include "Scriptables/NotificationTexts.h"
#include "Scriptables/OnlineAssets.h"
#include "Scriptables/SurvivalLevel.h"
#include "Scriptables/SurvivalTexts.h"
#include "Scriptables/TrainingTexts.h"
#include "Scriptables/TutorialTexts.h"
#include "Scriptables/Units.h"

namespace Content {

// Everything read from the assets folder. Each data file's loader fills its
// own members; a file's catalog is usable only when Loaded(file) is true.
struct GameContent {
  Units units;
  Cards cards;
  Fortresses fortresses;
  // The levels and survival waves point into the three catalogs above, so the
  // content is moved, never copied (Levels cannot be copied).
  Levels levels;
  std::vector<SurvivalLevel> survivalLevels;
  TutorialTexts tutorial;  // tutorial.json
  OnlineAssets onlineAssets;
  BattlePassTrack battlePassTrack;
  std::vector<LoadingTip> loadingTips;  // tips.json
  Bosses bosses;
  MenuTexts menuTexts;
  MenuTour menuTour;  // menu_tour.json
  TrainingTexts trainingTexts;  // training_texts.json
  SurvivalTexts survivalTexts;  // survival_texts.json
  NotificationTexts notificationTexts;  // notification_texts.json
  FerianteLines feriante;  // feriante.json
  std::vector<MapStyle> mapStyles;
  std::vector<MapMotivationText> mapMotivationTexts;
  Backgrounds backgrounds;
  Progression progression;
  KnifeGameData knifeGame;  // knife_game.json
  std::string crossPromotionFeed;  // cross_promotion.json, as the feed's text
  BotNames botNames;  // bot_names.json
  // Catalogs of further data files are added here, one member per catalog.

  // Files that were read, parsed and loaded without a problem.
  std::set<std::string> loadedFiles;
  bool Loaded(const std::string& file) const { return loadedFiles.count(file) != 0; }
};

}  // namespace Content
