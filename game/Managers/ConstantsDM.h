#pragma once
// Game-wide constants: the sizes of the catalogs and of the campaign, and the
// settings of this build that the platform services use (identifiers, store
// addresses, notification and share texts).
#include <string_view>

struct ConstantsDM {
  // --- counts ---
  static constexpr int NUM_UNITS = 67;
  static constexpr int NUM_FORTRESSES = 15;
  static constexpr int NUM_CARDS = 25;
  static constexpr int NUM_TRAINING_ROOMS = 8;
  static constexpr int NUM_RELICS = 8;  // relic types
  static constexpr int TRAINING_DURATION_HOURS = 3;
  static constexpr int LEVELS_PER_WORLD = 26;  // every 26th level is a boss
  static constexpr int NUM_WORLDS = 18;

  // --- build settings ---
  static constexpr std::string_view GAME_NAME = "Vellmora";
  static constexpr std::string_view PACKAGE_NAME = "com.vellmora.game";
  // The game's store page: the web address and the store application's own form.
  static constexpr std::string_view STORE_URL = "https://play.google.com/store/apps/details?id=com.vellmora.game";
  static constexpr std::string_view MARKET_URL = "market://details?id=com.vellmora.game";
  // Ad units of the rewarded and interstitial ads.
  static constexpr std::string_view AD_UNIT_ID_REWARDED = "vellmora-desktop-rewarded";
  static constexpr std::string_view AD_UNIT_ID_INTERSTITIAL = "vellmora-desktop-interstitial";
  // The total-score leaderboard of the games service.
  static constexpr std::string_view LEADERBOARD_TOTAL_SCORE_ID = "vellmora-total-score";
  // Title of every local notification.
  static constexpr std::string_view NOTIFICATION_TITLE = "Vellmora";

  // Share texts (UTF-8); the share service adds the emoji, line breaks and the
  // lobby code around them.
  static constexpr std::string_view SHARE_SUBJECT_ES = "¡Estoy jugando a Vellmora!";
  static constexpr std::string_view SHARE_SUBJECT_EN = "Hey! I'm playing Vellmora!";
  static constexpr std::string_view SHARE_ARMY_ES = "¡Mi ejército es imparable! ";
  static constexpr std::string_view SHARE_ARMY_EN = "My army is unstoppable! ";
  static constexpr std::string_view SHARE_INVITATION_ES = "\n¡Descárgalo y disfruta totalmente gratis!";
  static constexpr std::string_view SHARE_INVITATION_EN = "\nDownload and enjoy it totally free!";
  static constexpr std::string_view SHARE_LOBBY_ES =
      "Estoy en el modo online.\n¿Puedes vencerme? ¡Lucha contra mí ahora!\n\nCódigo de batalla: ";
  static constexpr std::string_view SHARE_LOBBY_EN =
      "I'm in the online mode.\nCan you beat me? Fight me now!\n\nBattle Code: ";
};
