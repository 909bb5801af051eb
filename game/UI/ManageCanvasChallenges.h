#pragma once
// The challenges screen, over the main menu: the player's eight daily and
// eight weekly challenges, each with its description and progress; a
// completed one is claimed for 5000 coins (daily) or 10000 (weekly), shown in
// the prize overlay. Two tabs switch between the lists with a short
// animation; the daily list counts down to the next midnight, the weekly one
// tells the time left in the season.
//
// Guarantees:
// - A claim marks the challenge of the saved book obtained, pays its coins,
//   reports them to the coin challenges and saves everything in one go, before
//   the overlay opens; every row is redrawn after it.
// - The lists are the book's active challenges when the screen starts; the
//   rows draw the book's own records each time they are refreshed.
// - The daily countdown reads the game clock once per second of real time;
//   at midnight of the clock's first reading it gives way to the time-out
//   object and stops. It stops with the screen.
// - The tab switch ends with the chosen list at (0, 0) and scale 1, the other
//   list hidden, and the other tab's button shown.
#include <eng/core.h>
#include <eng/ui.h>

#include <array>
#include <vector>

#include "Domain/Challenges.h"
#include "Domain/PrizeUnit.h"

class ChallengeInfoUI;
class MultiLangTextController;

class ManageCanvasChallenges : public eng::Component {
 public:
  static constexpr const char* kSceneName = "CanvasChallengesScene";
  static constexpr int DAILY_REWARD_COINS = 5000;
  static constexpr int WEEKLY_REWARD_COINS = 10000;
  static constexpr int kRows = 8;
  // Where a list waits off to the side of the tab switch, and its timings.
  static constexpr float kSideX = 240;
  static constexpr float kTweenTime = 0.25f;
  static constexpr float kSwitchDelay = 0.1f;

  // ---- scene objects, in declaration order ----
  eng::Ref<eng::Canvas> canvasComp;
  std::array<eng::Ref<eng::Button>, kRows> dailyChallengesButtons;
  std::array<eng::Ref<ChallengeInfoUI>, kRows> dailyChallengesInfoUI;
  std::array<eng::Ref<eng::Button>, kRows> weeklyChallengesButtons;
  std::array<eng::Ref<ChallengeInfoUI>, kRows> weeklyChallengesInfoUI;
  eng::Ref<eng::GameObject> dailyCanvasTitle, dailyButton, dailyContent, dailyTimeLeftParent, dailyTimeLeftLabel;
  eng::Ref<eng::Text> dailyTimeLeftValue;
  eng::Ref<eng::GameObject> dailyTimeOut;
  eng::Ref<eng::GameObject> weeklyCanvasTitle, weeklyButton, weeklyContent, weeklyTimeLeftParent;
  eng::Ref<MultiLangTextController> weeklyTimeLeftValue;
  std::vector<PrizeUnit> prizePool;
  // The active challenges read when the screen starts, in book order.
  std::vector<Challenge> dailyActiveChallenges, weeklyActiveChallenges;

  void OnEnable() override;
  void Start() override;
  void OnDisable() override;

  void RefreshChallengeButtons();
  void Button_Obtain(ChallengeInfoUI* row);
  void GetCoins(ChallengeInfoUI* row, PrizeTypes prizeType);

  void DailyChallenges_Button();
  void WeeklyChallenges_Button();
  void UnloadScene();

  void RefreshWeeklyTimeLeft();
  eng::Routine RefreshDailyTimeLeft();

 private:
  // Hides `leaving` and its tab button, brings `coming` in from the side, then
  // shows the other tab's button and hides `leaving` for good.
  eng::Routine SwitchLists(eng::Ref<eng::GameObject> coming, eng::Ref<eng::GameObject> leaving,
                           eng::Ref<eng::GameObject> ownButton, eng::Ref<eng::GameObject> otherButton,
                           float comingFromX);
  eng::Routine OpenDailyChallengesEffect();
  eng::Routine OpenWeeklyChallengesEffect();
};
