// The challenges screen, opened from the menu's treasures zone as a player
// would: the rows of the day's and the season's challenges, their progress,
// what a claim pays, shows and saves, the daily countdown, the season's time
// left and the switch between the two lists.
#include <cmath>

#include "DMComponents/TweenyController.h"
#include "PassFixture.h"
#include "UI/ChallengeInfoUI.h"
#include "UI/ManageCanvasChallenges.h"
#include "Utils/TimeText.h"
#include "support/window_events.h"

namespace {

using eng::GameObject;

constexpr const char* kScene = "CanvasChallengesScene";

std::string RowPath(bool daily, int index) {
  return std::string("CanvasChallenges/Lists/") + (daily ? "DailyContent" : "WeeklyContent") + "/Challenge_" +
         std::to_string(index);
}

class ChallengesScreenTest : public PassTest {
 protected:
  // Taps the treasures zone's Challenges entry; the screen's controller.
  ManageCanvasChallenges* Open() {
    if (!GoTo("Tesoros") || !Tap("ZoneTesoros/ButtonChallenges")) return nullptr;
    Frames(1, kFrame);
    auto screens = eng::FindObjectsOfType<ManageCanvasChallenges>(true);
    return screens.empty() ? nullptr : screens.front();
  }
  // The scene goes at once, the tapped button with it.
  void Close() {
    Tap("CanvasChallenges/ButtonClose");
    Frames(2, kFrame);
    ASSERT_FALSE(Loaded(kScene));
  }

  // The book's active challenges of the kind, in book order.
  std::vector<Challenge*> Active(bool daily) {
    std::vector<Challenge*> list;
    for (Challenge& c : state->challenges.challenges)
      if (c.Active && c.Daily == daily) list.push_back(&c);
    return list;
  }
  static ChallengeInfoUI* Row(bool daily, int index) {
    GameObject* go = Find(RowPath(daily, index));
    return go ? go->GetComponent<ChallengeInfoUI>() : nullptr;
  }
  static float Slider(bool daily, int index) {
    GameObject* go = Find(RowPath(daily, index) + "/ProgressBar");
    return go ? go->GetComponent<eng::Slider>()->value() : -1;
  }
  static bool ShownAt(const std::string& path) {
    GameObject* go = Find(path);
    return go && go->activeSelf() && go->activeInHierarchy();
  }
};

// ---------------------------------------------------------------- rows

TEST_F(ChallengesScreenTest, EveryRowShowsItsChallengeOfTheBookInBookOrder) {
  Player(0);
  ASSERT_EQ(Active(true).size(), 8u);
  ASSERT_EQ(Active(false).size(), 8u);
  ASSERT_NE(Open(), nullptr);
  for (const bool daily : {true, false})
    for (int i = 0; i < 8; ++i) {
      SCOPED_TRACE(testing::Message() << (daily ? "daily " : "weekly ") << i);
      const Challenge* c = Active(daily)[std::size_t(i)];
      ASSERT_NE(Row(daily, i), nullptr);
      EXPECT_EQ(Row(daily, i)->challenge(), c);
      EXPECT_EQ(Shows(RowPath(daily, i) + "/Description"), c->DescriptionEs);
      EXPECT_EQ(Shows(RowPath(daily, i) + "/Reward/Amount"), daily ? "5000" : "10000");
    }
}

TEST_F(ChallengesScreenTest, ProgressShowsAsAWholePercentAndOnlyACompleteChallengeCanBeClaimed) {
  struct Case {
    int current, target;
    bool obtained;
    const char* percent;
    bool bar, button, pulsing, mark;
  };
  const Case cases[] = {
      {0, 10, false, "0 %", true, false, false, false},
      {9, 20, false, "45 %", true, false, false, false},
      {999, 1000, false, "99 %", true, false, false, false},
      {1000, 1000, false, "100 %", false, true, true, false},
      {1500, 1000, false, "100 %", false, true, true, false},  // progress stops at 1
      {1000, 1000, true, "100 %", true, false, false, true},
  };
  Player();
  std::vector<Challenge*> daily = Active(true);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    daily[i]->CurrentAmount = cases[i].current;
    daily[i]->targetAmount = cases[i].target;
    daily[i]->Obtained = cases[i].obtained;
  }
  ASSERT_NE(Open(), nullptr);
  // The largest scale each claim button takes over a second.
  std::vector<float> largest(std::size(cases), 0);
  for (int frame = 0; frame < 60; ++frame) {
    Frames(1, kFrame);
    for (std::size_t i = 0; i < std::size(cases); ++i)
      largest[i] = std::max(largest[i], Find(RowPath(true, int(i)) + "/ButtonObtain")->transform().localScale().x);
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(testing::Message() << c.current << "/" << c.target << (c.obtained ? " claimed" : ""));
    const std::string row = RowPath(true, int(i));
    EXPECT_EQ(Shows(row + "/ProgressBar/Progress"), c.percent);
    EXPECT_EQ(ShownAt(row + "/ProgressBar"), c.bar);
    EXPECT_EQ(ShownAt(row + "/ButtonObtain"), c.button);
    EXPECT_EQ(Enabled(row + "/ButtonObtain"), c.button);
    EXPECT_EQ(ShownAt(row + "/Check"), c.mark);
    EXPECT_FLOAT_EQ(Slider(true, int(i)), std::min(1.0f, float(c.current) / float(c.target)));
    auto* pulse = Find(row + "/ButtonObtain")->GetComponent<TweenyController>();
    EXPECT_EQ(pulse->enabled(), c.pulsing);
    if (c.pulsing) {
      EXPECT_GT(largest[i], 1.03f);
    }
  }
}

TEST_F(ChallengesScreenTest, AClaimPaysItsCoinsShowsThemMarksTheRowAndIsSaved) {
  struct Case {
    bool daily;
    int coins;
    const char* event;
  };
  for (const Case& c : {Case{true, 5000, "daily_challenge_obtained"}, Case{false, 10000, "weekly_challenge_obtained"}}) {
    SCOPED_TRACE(c.event);
    Player();
    Challenge* target = Active(c.daily)[2];
    target->CurrentAmount = target->targetAmount;
    const ChallengeTypes kind = target->ChallengeType;
    const int coins = state->equipment.coins;
    ASSERT_NE(Open(), nullptr);
    if (!c.daily) {
      ASSERT_TRUE(Tap("CanvasChallenges/ButtonWeekly"));
      Frames(40, kFrame);
    }
    WatchMessages({Msg::RefreshMainInfo, Msg::RefreshCoins});
    EventListenersChallenges::calls.value().clear();
    posted.clear();
    const int clicks = Clicks();

    ASSERT_TRUE(Tap(RowPath(c.daily, 2) + "/ButtonObtain"));
    EXPECT_EQ(Clicks(), clicks + 1);
    EXPECT_EQ(state->equipment.coins, coins + c.coins);
    EXPECT_EQ(CollectedCoins(), std::vector<int>{c.coins});
    EXPECT_TRUE(target->Obtained);
    ASSERT_EQ(HandedToOverlay().size(), 1u);
    EXPECT_EQ(HandedToOverlay()[0].Coins(), c.coins);
    EXPECT_EQ(state->prizeOrigin, PrizeOriginTypes::DAILY_REWARDS);
    EXPECT_FALSE(state->isChest);
    EXPECT_EQ(posted, std::vector<std::string>{Msg::RefreshMainInfo});
    EXPECT_EQ(EventNames(), std::vector<std::string>{c.event});
    // The row is claimed: the mark and a full bar, no button.
    EXPECT_TRUE(ShownAt(RowPath(c.daily, 2) + "/Check"));
    EXPECT_TRUE(ShownAt(RowPath(c.daily, 2) + "/ProgressBar"));
    EXPECT_FLOAT_EQ(Slider(c.daily, 2), 1.0f);
    EXPECT_FALSE(ShownAt(RowPath(c.daily, 2) + "/ButtonObtain"));
    Frames(10, kFrame);
    ASSERT_TRUE(Loaded("CanvasGotPrizeScene"));
    EXPECT_EQ(Shows("CanvasGotPrize/GotCoins/Amount"), std::to_string(c.coins));
    Frames(60, kFrame);  // the currency bar is told to redraw once the coins are shown
    EXPECT_EQ(posted, (std::vector<std::string>{Msg::RefreshMainInfo, Msg::RefreshCoins}));

    SkipOverlay();
    EstadoJuego* loaded = NextLaunch();
    EXPECT_EQ(loaded->equipment.coins, coins + c.coins);
    const Challenge* saved = loaded->challenges.GetChallengeByType(kind);
    ASSERT_NE(saved, nullptr);
    EXPECT_TRUE(saved->Obtained);
  }
}

TEST_F(ChallengesScreenTest, TheCoinsOfAClaimAdvanceACoinChallengeOnScreen) {
  Player();
  std::vector<Challenge*> daily = Active(true);
  daily[0]->CurrentAmount = daily[0]->targetAmount;
  // Row 1 counts collected coins: its bar moves with the claim's 5000.
  Challenge* coinsChallenge = state->challenges.GetChallengeByType(ChallengeTypes::COLLECT_50000_COINS);
  std::swap(coinsChallenge->ChallengeType, daily[1]->ChallengeType);
  daily[1]->CurrentAmount = 0;
  daily[1]->targetAmount = 50000;
  ASSERT_EQ(state->challenges.GetChallengeByType(ChallengeTypes::COLLECT_50000_COINS), daily[1]);
  ASSERT_NE(Open(), nullptr);
  EXPECT_EQ(Shows(RowPath(true, 1) + "/ProgressBar/Progress"), "0 %");
  ASSERT_TRUE(Tap(RowPath(true, 0) + "/ButtonObtain"));
  EXPECT_EQ(daily[1]->CurrentAmount, 5000);
  EXPECT_EQ(Shows(RowPath(true, 1) + "/ProgressBar/Progress"), "10 %");
}

// ---------------------------------------------------------------- time

TEST_F(ChallengesScreenTest, TheWeeklyTextTellsTheTimeLeftInTheSeason) {
  // The season ends on Monday 9 March 2026 at 00:00; the menu has run a few
  // seconds since the clock was read.
  struct Case {
    DateTime now;
    int language;
    const char* shown;
  };
  const Case cases[] = {
      {DateTime::Utc(2026, 3, 8, 22, 30, 0), 1, "1 hour"},
      {DateTime::Utc(2026, 3, 8, 22, 30, 0), 0, "1 hora"},
      {DateTime::Utc(2026, 3, 6, 22, 30, 0), 1, "2 days"},
      {DateTime::Utc(2026, 3, 6, 22, 30, 0), 0, "2 días"},
      {DateTime::Utc(2026, 3, 5, 18, 30, 0), 1, "3 days and 5 hours"},
      {DateTime::Utc(2026, 3, 5, 18, 30, 0), 0, "3 días y 5 horas"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Player(c.language, c.now);
    ASSERT_NE(Open(), nullptr);
    EXPECT_FALSE(ShownAt("CanvasChallenges/WeeklyTimeLeft"));
    ASSERT_TRUE(Tap("CanvasChallenges/ButtonWeekly"));
    EXPECT_TRUE(ShownAt("CanvasChallenges/WeeklyTimeLeft"));
    EXPECT_EQ(Shows("CanvasChallenges/WeeklyTimeLeft/Value"), c.shown);
  }
}

TEST_F(ChallengesScreenTest, TheDailyCountdownRunsToMidnightAndGivesWayToTheTimeOut) {
  // Midnight of the clock's first reading; the menu has run a few seconds since.
  for (const DateTime first : {DateTime::Utc(2026, 3, 4, 10, 0, 0), DateTime::Utc(2026, 3, 4, 23, 59, 50)}) {
    SCOPED_TRACE(first.Hour());
    Player(1, first);
    ASSERT_NE(Open(), nullptr);
    const DateTime midnight = DateTime::Utc(2026, 3, 5);
    const long long left = TimeText::WholeSeconds(midnight - *state->GetCurrentTime());
    ASSERT_GT(left, 2);
    const std::string daily = "CanvasChallenges/DailyTimeLeft";
    EXPECT_EQ(Shows(daily + "/Value"), TimeText::HoursMinutesSeconds(left));
    EXPECT_TRUE(ShownAt(daily + "/Label"));
    EXPECT_FALSE(ShownAt(daily + "/TimeOut"));
    if (left > 60) continue;
    // Each second of real time the countdown reads the clock again, down to midnight.
    std::string before = Shows(daily + "/Value");
    double waited = 0;
    while (ShownAt(daily + "/Value") && waited < double(left) + 3) {
      Frames(6, kFrame);
      waited += 0.1;
      if (!ShownAt(daily + "/Value")) break;
      EXPECT_LE(Shows(daily + "/Value"), before);
      before = Shows(daily + "/Value");
    }
    EXPECT_GE(waited, double(left) - 1.05);
    EXPECT_LE(waited, double(left) + 1.05);
    EXPECT_EQ(before, "00:00:01");
    EXPECT_FALSE(ShownAt(daily + "/Value"));
    EXPECT_FALSE(ShownAt(daily + "/Label"));
    EXPECT_TRUE(ShownAt(daily + "/TimeOut"));
    // The countdown has ended: a later second changes nothing.
    Frames(61, kFrame);
    EXPECT_TRUE(ShownAt(daily + "/TimeOut"));
  }
}

// ---------------------------------------------------------------- tabs

TEST_F(ChallengesScreenTest, TheTabsSwitchTheListsAndEndWithTheChosenOneInPlace) {
  Player();
  ManageCanvasChallenges* screen = Open();
  ASSERT_NE(screen, nullptr);
  // Where the daily list stands at opening: each list ends the switch there.
  const eng::Vector2 atRest = eng::RectTransform::Of(screen->dailyContent.get())->anchoredPosition();
  const std::optional<eng::Vector2> centre = eng::UiTest::ScreenCenter(screen->dailyContent.get());
  ASSERT_TRUE(centre.has_value());
  EXPECT_EQ(atRest, (eng::Vector2{0, 0}));
  struct Step {
    const char* tab;
    bool daily;  // the list chosen
  };
  for (const Step& s : {Step{"ButtonWeekly", false}, Step{"ButtonDaily", true}, Step{"ButtonWeekly", false}}) {
    SCOPED_TRACE(s.tab);
    const eng::Ref<GameObject> coming = s.daily ? screen->dailyContent : screen->weeklyContent;
    const eng::Ref<GameObject> leaving = s.daily ? screen->weeklyContent : screen->dailyContent;
    ASSERT_TRUE(Tap(std::string("CanvasChallenges/") + s.tab));
    // At once: the titles and the time-left groups, and the tab tapped is gone.
    EXPECT_EQ(ShownAt("CanvasChallenges/DailyTitle"), s.daily);
    EXPECT_EQ(ShownAt("CanvasChallenges/WeeklyTitle"), !s.daily);
    EXPECT_EQ(ShownAt("CanvasChallenges/DailyTimeLeft"), s.daily);
    EXPECT_EQ(ShownAt("CanvasChallenges/WeeklyTimeLeft"), !s.daily);
    EXPECT_FALSE(ShownAt(std::string("CanvasChallenges/") + s.tab));
    EXPECT_FALSE(ShownAt(std::string("CanvasChallenges/") + (s.daily ? "ButtonWeekly" : "ButtonDaily")));
    // Half way: the new list grows in from the side while the old one is still going.
    Frames(12, kFrame);  // 0.2 s
    EXPECT_TRUE(coming->activeSelf());
    EXPECT_GT(coming->transform().localScale().x, 0.0f);
    EXPECT_LT(coming->transform().localScale().x, 1.0f);
    // The end: the chosen list in place, the other hidden, the other tab back.
    Frames(30, kFrame);
    EXPECT_TRUE(coming->activeSelf());
    EXPECT_FALSE(leaving->activeSelf());
    EXPECT_EQ(eng::RectTransform::Of(coming.get())->anchoredPosition(), (eng::Vector2{0, 0}));
    EXPECT_EQ(coming->transform().localScale(), (eng::Vector3{1, 1, 1}));
    const std::optional<eng::Vector2> shownAt = eng::UiTest::ScreenCenter(coming.get());
    ASSERT_TRUE(shownAt.has_value());
    EXPECT_EQ(*shownAt, *centre);
    EXPECT_TRUE(ShownAt(std::string("CanvasChallenges/") + (s.daily ? "ButtonWeekly" : "ButtonDaily")));
    EXPECT_FALSE(ShownAt(std::string("CanvasChallenges/") + s.tab));
  }
}

TEST_F(ChallengesScreenTest, TheCloseButtonAndEscapeGoBackToTheMenu) {
  Player();
  ExpectClosesToMenu([this] { return Open() != nullptr; }, "CanvasChallenges/ButtonClose", kScene);
}

}  // namespace
