#pragma once
// The testing panel inside the main menu: shows the game clock and offers
// buttons that change the player's data at once. Its object stays hidden
// until the message "OpenCanvasTesting" arrives (the menu shows it; nothing
// else opens it).
//
// Guarantees:
// - every button that changes the player's data saves before it returns;
// - the clock reads "Server Time\n" and the game clock as
//   "yyyy-MM-dd HH:mm:ss" (UTC), the same on every system, refreshed once per
//   second of real time while the clock is set; unset, the label keeps its text;
// - the level buttons follow the campaign's own progress rule, so while the
//   first run or a bonus battle is on they change nothing (and still save);
// - the battle-pass button does nothing before the clock is read.
#include <eng/core.h>
#include <eng/ui.h>

#include <string>

#include "Domain/DateTime.h"

class ManageCanvasTesting : public eng::Component {
 public:
  // Units made ready and spell cards given copies by one press, at most.
  static constexpr int kUnitsPerPress = 10;
  static constexpr int kCardsPerPress = 2;
  static constexpr int kCardCopies = 10;
  static constexpr int kRelicsPerPress = 2;
  static constexpr int kBulkLevels = 20;

  eng::Ref<eng::Text> serverTimeText;

  void Start() override;

  void Button_Reset();
  void Button_AddCoins(int coins);
  void Button_AddAdsCoins(int adsCoins);
  void Button_UnlockUnits();
  void Button_UnlockCards();
  void Button_GetRelics();
  void Button_LastLevelSuccess();
  void Button_BulkLevelSuccess();
  void Button_LevelUpBattlePass();

  // "yyyy-MM-dd HH:mm:ss" of a time.
  static std::string FormatTime(const DateTime& time);

 private:
  eng::Routine ShowServerTime();
  // The campaign step after a won level, from the highest unlocked one.
  static void WinLastLevel();
};
