// The menu's testing panel: it opens only on "OpenCanvasTesting", shows the
// game clock in one fixed format, and every button's change is saved.

#include <algorithm>

#include "Managers/Messages.h"
#include "RewardsFixture.h"
#include "Scriptables/Cards.h"
#include "Scriptables/Units.h"
#include "UI/ManageCanvasTesting.h"
#include "scenes/TestingPanel.h"

namespace {

using eng::UiTest;

constexpr const char* kPanel = "CanvasUI/CanvasTesting";

// Adds the panel's shortcuts to the rewards fixture, and two counts that can be taken from any
// state, be it the one in play or one read back from disk.
class TestingPanelTest : public RewardsTest {
 protected:
  // The device clock is fixed before State() is called, so a time read from then on is kTen and
  // not the machine's.
  EstadoJuego* Player() {
    EstadoJuego::deviceUtcNow = [] { return kTen; };
    return State();
  }
  // The menu has to be open already when this is called, since the message is posted once and at
  // once.
  static void OpenPanel() { NotificationCenter::DefaultCenter()->PostNotification(nullptr, Msg::OpenCanvasTesting); }
  static bool Tap(const std::string& button) { return UiTest::ClickPath(std::string(kPanel) + "/Panel/Buttons/" + button); }
  // Counts the units whose collected cards reach the number they need, exactly enough included;
  // each comparison adds 0 or 1. A unit's id is its index in unitAttributes.
  static int ReadyUnits(const EstadoJuego& s) {
    int n = 0;
    for (const Unit& u : s.units->units) n += s.unitAttributes[std::size_t(u.id)].collectedCards >= u.necessaryCards;
    return n;
  }
  // Adds up copies over all cards, not distinct cards, which is why the expected change is cards
  // per press times copies per card.
  static int CardCopies(const EstadoJuego& s) {
    int n = 0;
    for (const CardAttributes& a : s.cardAttributes) n += a.collectedCards;
    return n;
  }
};

TEST_F(TestingPanelTest, ItOpensOnItsMessageOnlyNotFromTheMenusButtons) {
  Player()->isFirstTimeTreasure = false;
  ManageMainScene* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  // Through every zone and in and out of a screen: the panel stays hidden.
  for (const char* zone : {"Tienda", "Tesoros", "Equipo", "Jugar"}) ASSERT_TRUE(GoTo(zone));
  ASSERT_TRUE(GoTo("Tesoros"));
  ASSERT_TRUE(OpenFromMenu("ButtonTreasure", "CanvasTreasureScene"));
  ASSERT_TRUE(Close("CanvasTreasure/ButtonClose", "CanvasTreasureScene"));
  NotificationCenter::DefaultCenter()->PostNotification(nullptr, Msg::RefreshMainInfo);
  EXPECT_FALSE(Shown(kPanel));
  OpenPanel();
  EXPECT_TRUE(Shown(kPanel));
  ASSERT_TRUE(UiTest::ClickPath(std::string(kPanel) + "/Panel/ButtonClose"));
  EXPECT_FALSE(Shown(kPanel));
}

TEST_F(TestingPanelTest, TheTestersOptionSendsTheMessageOnceTheMenuHasStarted) {
  Player();
  // Asked for before the menu exists, so the request has to be kept until the menu is up.
  // OpenPanel is not called here, or it would hide a lost request.
  scenes::OpenTestingPanelOnMenu();
  ASSERT_NE(OpenMenu(), nullptr);
  EXPECT_TRUE(Shown(kPanel));
}

TEST_F(TestingPanelTest, TheClockReadsYearMonthDayAndTimeOnEverySystem) {
  struct Case {
    DateTime time;
    const char* text;
  };
  // The cases cover the last second of a year, midnight, a leap day and single digits that need a
  // leading zero, such as 07:05:09.
  const Case cases[] = {
      {DateTime::Utc(2026, 3, 4, 10, 0, 0), "2026-03-04 10:00:00"},
      {DateTime::Utc(2026, 12, 31, 23, 59, 59), "2026-12-31 23:59:59"},
      {DateTime::Utc(2027, 1, 1, 0, 0, 0), "2027-01-01 00:00:00"},
      {DateTime::Utc(2024, 2, 29, 7, 5, 9), "2024-02-29 07:05:09"},
  };
  for (const Case& c : cases) EXPECT_EQ(ManageCanvasTesting::FormatTime(c.time), c.text);

  Player();
  ASSERT_NE(OpenMenu(), nullptr);
  OpenPanel();
  const std::string label = std::string(kPanel) + "/Panel/ServerTime";
  // Two seconds before the new year: one tick gives 23:59:59, two give midnight of 2027, so the
  // label is also read across a change of year.
  SetClock(DateTime::Utc(2026, 12, 31, 23, 59, 58));
  OneSecond();
  OneSecond();
  // Once per second of real time: the clock has moved on by one or two seconds.
  const std::string shown = TextOf(label);
  EXPECT_TRUE(shown == "Server Time\n2026-12-31 23:59:59" || shown == "Server Time\n2027-01-01 00:00:00") << shown;
}

TEST_F(TestingPanelTest, EachButtonsChangeIsSavedToTheFile) {
  struct Case {
    const char* button;
    // Takes the state as an argument so that the same reading serves before the tap, after it and
    // on the relaunched game.
    std::function<int(const EstadoJuego&)> measure;
    int change;
  };
  // The two unlock rows take their change from the panel's own constants and follow them; the
  // other amounts are written out and must be edited along with the panel.
  const Case cases[] = {
      {"ButtonAddCoins", [](const EstadoJuego& s) { return s.equipment.coins; }, 100000},
      {"ButtonAddAdsCoins", [](const EstadoJuego& s) { return s.equipment.adsCoins; }, 1000},
      {"ButtonUnlockUnits", ReadyUnits, ManageCanvasTesting::kUnitsPerPress},
      {"ButtonUnlockCards", CardCopies, ManageCanvasTesting::kCardsPerPress * ManageCanvasTesting::kCardCopies},
      {"ButtonGetRelics", [](const EstadoJuego& s) { return int(s.relics.size()); }, 2},
      {"ButtonLastLevelSuccess", [](const EstadoJuego& s) { return s.levelsProgress.indexLastLevel; }, 1},
      {"ButtonBulkLevelSuccess", [](const EstadoJuego& s) { return s.levelsProgress.indexLastLevel; }, 20},
      {"ButtonLevelUpBattlePass", [](const EstadoJuego& s) { return s.battlePass.actualLevel; }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // Every case starts from a new run, so one button's gain is not carried into the next case.
    NewRun();
    SaveToDisk();
    EstadoJuego* state = Player();
    // This week's pass at level 4, 30 points into it; a few levels won.
    state->battlePass.id = std::to_string(EstadoJuego::SeasonNumber(state->SEASONS_START_DATE, kTen));
    state->battlePass.actualLevel = 4;
    state->battlePass.currentExp = 30;
    state->levelsProgress.indexLastLevel = 3;
    state->Guardar();
    ASSERT_NE(OpenMenu(), nullptr);
    OpenPanel();
    // Both readings are taken after the menu and the panel have opened, so whatever opening them
    // changes or saves is not put down to the button.
    const int before = c.measure(*state);
    const int saves = state->saveRequests;
    ASSERT_TRUE(Tap(c.button));
    EXPECT_EQ(state->saveRequests, saves + 1);
    EXPECT_EQ(c.measure(*state), before + c.change);
    // The next launch reads the change back from the file.
    EstadoJuego* next = NextLaunch(kTen + TimeSpan::FromMinutes(1));
    // A change made only in memory would read as `before` here. For the coins button the file must
    // hold 100000 more than before the tap.
    EXPECT_EQ(c.measure(*next), before + c.change);
  }
}

TEST_F(TestingPanelTest, TheBattlePassButtonWaitsForTheClockAndResetStartsOver) {
  SaveToDisk();
  EstadoJuego* state = Player();
  // The id is worked out from kTen, the same moment the device clock shows, so the pass belongs to
  // the running season.
  state->battlePass.id = std::to_string(EstadoJuego::SeasonNumber(state->SEASONS_START_DATE, kTen));
  state->battlePass.actualLevel = 2;
  state->equipment.coins = 4321;
  state->Guardar();
  ASSERT_NE(OpenMenu(), nullptr);
  OpenPanel();
  // Makes sure that the clock was set, so that clearing it below is a real change.
  ASSERT_TRUE(state->serverTime.has_value());

  // With the clock unset the battle-pass button does nothing.
  state->serverTime.reset();
  const int saves = state->saveRequests;
  // The tap itself still lands and returns true; what must be missing is its effect, on the level
  // and on the save count alike.
  ASSERT_TRUE(Tap("ButtonLevelUpBattlePass"));
  EXPECT_EQ(state->battlePass.actualLevel, 2);
  EXPECT_EQ(state->saveRequests, saves);

  // Reset: the clock read anew, the save file gone, a new player's state.
  ASSERT_TRUE(Tap("ButtonAddCoins"));
  // The watchers are added after the coins tap, so that its messages are not counted with those of
  // the reset.
  const int* refreshCoins = Watch(Msg::RefreshCoins);
  const int* refreshMainInfo = Watch(Msg::RefreshMainInfo);
  // The menu's redraw reads the device clock again at once.
  const DateTime later = kTen + TimeSpan::FromHours(30);
  // Thirty hours past kTen, so a serverTime equal to `later` can only come from a new reading. The
  // lambda holds its own copy of the value.
  EstadoJuego::deviceUtcNow = [later] { return later; };
  ASSERT_TRUE(Tap("ButtonReset"));
  EXPECT_EQ(state->serverTime, later);
  EXPECT_EQ(*refreshCoins, 1);
  EXPECT_GE(*refreshMainInfo, 1);
  // 4321 coins and the 100000 just added make 104321. Any other amount passes, so the test does
  // not depend on what a new player starts with.
  EXPECT_NE(state->equipment.coins, 104321);
  EstadoJuego* next = NextLaunch(kTen + TimeSpan::FromMinutes(1));
  EXPECT_NE(next->equipment.coins, 104321);
  // Level 2 was saved before the reset, so a 0 here shows that the old file was not read back.
  EXPECT_EQ(next->battlePass.actualLevel, 0);
}

}  // namespace

namespace {

// While the first run or a bonus battle is on, the campaign's own rule skips
// the step: the level buttons change nothing, and still save.
TEST_F(TestingPanelTest, TheLevelButtonsFollowTheCampaignRule) {
  struct Case {
    const char* what;
    bool firstRun;
    bool bonus;
    const char* button;
    int change;
  };
  const Case cases[] = {
      {"one level", false, false, "ButtonLastLevelSuccess", 1},
      {"one level on the first run", true, false, "ButtonLastLevelSuccess", 0},
      {"one level after a bonus battle", false, true, "ButtonLastLevelSuccess", 0},
      {"twenty levels on the first run", true, false, "ButtonBulkLevelSuccess", 0},
      {"twenty levels after a bonus battle", false, true, "ButtonBulkLevelSuccess", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NewRun();
    EstadoJuego* state = Player();
    state->levelsProgress.indexLastLevel = 3;
    ASSERT_NE(OpenMenu(), nullptr);
    // The flags are set once the menu is open, so it opens as for an ordinary player and only the
    // button press meets them.
    state->isFirstTime = c.firstRun;
    state->bonusLevel = c.bonus;
    OpenPanel();
    const int saves = state->saveRequests;
    auto* panel = eng::UiTest::FindPath(kPanel)->GetComponent<ManageCanvasTesting>();
    // The name is made a std::string because comparing two const char* would compare addresses.
    // The handlers are called directly, so the case rests on the rule and not on a tap reaching
    // the button.
    if (std::string(c.button) == "ButtonLastLevelSuccess")
      panel->Button_LastLevelSuccess();
    else
      panel->Button_BulkLevelSuccess();
    // From level index 3, the one allowed step gives 4 and the skipped ones leave 3.
    EXPECT_EQ(state->levelsProgress.indexLastLevel, 3 + c.change);
    EXPECT_EQ(state->saveRequests, saves + 1);
  }
}

}  // namespace
