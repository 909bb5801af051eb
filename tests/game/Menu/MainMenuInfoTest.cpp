// What the menu shows: advice markers, the battle pass, the profile, greetings.
#include <set>

#include "MenuFixture.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Scriptables/Cards.h"
#include "Scriptables/OnlineAssets.h"
#include "Scriptables/Units.h"
#include "UI/MenuGreeting.h"

namespace {

// The same instant that the fixture's device clock returns, so a date set to it has no time
// elapsed when the menu compares the two.
const DateTime kNow = DateTime::Utc(2026, 3, 4, 10, 0, 0);

// Each test shapes the game state first and then opens the menu, which draws its information from
// that state while opening. Later changes reach the screen through notifications or through a
// screen closing. Quiet gives the common starting point with every marker dark, so whatever lights
// up comes from the one thing a test altered.
class MainMenuInfoTest : public MenuTest {
 protected:
  // A state past the first run in which no marker has a reason to show; the
  // clock is already read, so nothing rolls over when the menu asks it.
  EstadoJuego* Quiet(int language = 1) {
    EstadoJuego* s = State(language);
    // The markers' reasons alone: every entry counts as opening a built screen
    // (MarkersOverStandInsTest covers the stand-ins).
    ManageMainScene::screenAvailable = [](const std::string&) { return true; };
    // A server time that is already present, with no seconds counted since it was read, makes the
    // current time equal kNow.
    s->serverTime = kNow;
    s->realtimeSinceGetDate = 0;
    s->dailyRewards.obtained.fill(true);
    // No ads are left and the batch starts at this very moment, so no waiting time has passed that
    // could bring new ones.
    s->adShop.availableAds = 0;
    s->adShop.startBatchAdsDate = kNow;
    // Five games are enough to keep the Oracles marker dark; the cases below show that four are
    // not.
    s->numDailyGamesOracles = 5;
    // A room with idUnit -1 counts as free and lights the training marker, so every room gets a
    // unit.
    for (TrainingRoom& room : s->trainingRooms) {
      room.unlocked = true;
      room.idUnit = 3;
      room.startTime = kNow;
    }
    return s;
  }
  // Turns the active markers into a set of names, so that comparing it catches a marker too many
  // as well as one missing. Active reads activeSelf, so a marker's own switch counts, whatever the
  // state of its parents.
  static std::set<std::string> ShownMarkers(ManageMainScene* m) {
    const std::pair<const char*, eng::Ref<eng::GameObject>> all[] = {
        {"units", m->adviceIcoUnits},         {"spells", m->adviceIcoSpells},
        {"dailyRewards", m->adviceIcoDailyRewards}, {"training", m->adviceIcoTraining},
        {"challenges", m->adviceIcoChallenges}, {"treasure", m->adviceIcoTreasure},
        {"battlePass", m->adviceIcoBattlePass}, {"adShop", m->adviceIcoAdShop},
        {"oracles", m->adviceIcoOracles},     {"equipmentZone", m->adviceIcoEquipmentZone},
        {"shopZone", m->adviceIcoShopZone},   {"treasureZone", m->adviceIcoTreasureZone},
    };
    std::set<std::string> shown;
    for (const auto& [name, go] : all)
      if (Active(go)) shown.insert(name);
    return shown;
  }
  static eng::Slider* Bar() {
    return eng::UiTest::FindPath("CanvasUI/BattlePass/Slider")->GetComponent<eng::Slider>();
  }
};

using Markers = std::set<std::string>;

// One reason at a time is added to the quiet state. The entry's marker has to light together with
// that of the zone holding it, so the player finds it from another zone. The battle pass sits on
// the canvas outside the zones and therefore lights no zone marker.
TEST_F(MainMenuInfoTest, EachMarkerShowsForItsReasonAndLightsItsZone) {
  struct Case {
    const char* what;
    std::function<void(EstadoJuego&)> set;
    Markers expected;
  };
  const Case cases[] = {
      {"nothing waits", [](EstadoJuego&) {}, {}},
      {"a unit can be unlocked", [](EstadoJuego& s) { s.unitAttributes[1].collectedCards = 100000; },
       {"units", "equipmentZone"}},
      {"a spell card can be unlocked", [](EstadoJuego& s) { s.cardAttributes[1].collectedCards = 100000; },
       {"spells", "equipmentZone"}},
      {"a training room is free", [](EstadoJuego& s) { s.trainingRooms[0].idUnit = -1; },
       {"training", "equipmentZone"}},
      {"a daily reward waits", [](EstadoJuego& s) { s.dailyRewards.obtained[0] = false; },
       {"dailyRewards", "treasureZone"}},
      {"the chest is full",
       [](EstadoJuego& s) {
         // Both dates are set to the present and the amount to the full capacity, so the chest is
         // full without depending on how much time would add.
         s.bank.partialCollectionDate = kNow;
         s.bank.lastCollectionDate = kNow;
         s.bank.partialAccumulated = s.bank.GetCapacity();
       },
       {"treasure", "treasureZone"}},
      {"battle-pass rewards wait", [](EstadoJuego& s) { s.battlePass.actualLevel = 1; }, {"battlePass"}},
      {"ads are available", [](EstadoJuego& s) { s.adShop.availableAds = 2; }, {"adShop", "shopZone"}},
      {"no Oracles game today", [](EstadoJuego& s) { s.numDailyGamesOracles = 0; }, {"oracles", "treasureZone"}},
      {"four Oracles games today", [](EstadoJuego& s) { s.numDailyGamesOracles = 4; }, {"oracles", "treasureZone"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the scenes and state of the round before, which could otherwise leave a marker lit.
    eng::Engine::Reset();
    EstadoJuego* s = Quiet();
    // Has to come before OpenMenu, since the markers are drawn while the menu opens.
    c.set(*s);
    ManageMainScene* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ShownMarkers(menu), c.expected);
  }
}

TEST_F(MainMenuInfoTest, RefreshMainInfoRedrawsTheMarkers) {
  EstadoJuego* s = Quiet();
  ManageMainScene* menu = OpenMenu();
  ASSERT_EQ(ShownMarkers(menu), Markers{});
  s->numDailyGamesOracles = 2;
  // The markers are compared straight after the post, with no frame between, so the redraw happens
  // within the notification itself.
  NotificationCenter::DefaultCenter()->PostNotification(nullptr, Msg::RefreshMainInfo);
  EXPECT_EQ(ShownMarkers(menu), (Markers{"oracles", "treasureZone"}));
}

TEST_F(MainMenuInfoTest, AScreenClosingRedrawsTheTrainingAndChestMarkers) {
  EstadoJuego* s = Quiet();
  ManageMainScene* menu = OpenMenu();
  menu->Button_OpenCanvasWithConnection("CanvasTrainingScene");
  // The room is freed while the screen is open, after the menu drew its markers, so only a redraw
  // on closing can show it.
  s->trainingRooms[2].idUnit = -1;
  s->numDailyGamesOracles = 0;  // not redrawn on closing
  eng::SceneManager::UnloadSceneAsync("CanvasTrainingScene");
  Frames(2, kFrame);
  // The exact set matters: "oracles" would also be due by the state, and its absence shows that
  // closing redraws just some of the markers.
  EXPECT_EQ(ShownMarkers(menu), (Markers{"training", "equipmentZone"}));
}

// The state is filled with things a later run would show: level 7, half a bar and an Oracles
// marker. The menu must leave them all out on the first run and show level 0, an empty bar and no
// markers, while the missing server time still gets filled in.
TEST_F(MainMenuInfoTest, FirstRunOnlyReadsTheClockAndShowsTheTour) {
  EstadoJuego* s = State(1, true);
  s->battlePass.actualLevel = 7;
  s->battlePass.currentExp = s->battlePass.GetTotalLevelExp() / 2;
  s->numDailyGamesOracles = 0;
  ASSERT_FALSE(s->serverTime.has_value());
  ManageMainScene* menu = OpenMenu();
  EXPECT_TRUE(s->serverTime.has_value());
  EXPECT_EQ(ShownMarkers(menu), Markers{});
  EXPECT_EQ(TextAt("CanvasUI/BattlePass/Level"), "0");
  EXPECT_EQ(Bar()->value(), 0);
  EXPECT_TRUE(Active(menu->firstTimeTutorial));
}

TEST_F(MainMenuInfoTest, TheExperienceBarEasesToItsShareOfTheLevel) {
  struct Case {
    int exp;            // of the level's total, in halves: 0, 1 (half) or 2 (full)
    int stepsToArrive;  // physics steps of 0.02 s until it stands on the target
  };
  // For the half target of about 0.5 the bar must be below 0.45 after 1 + 20 steps and on the
  // target after 200 more. For the full target of 1 it must be below 0.9 after 1 + 10 steps and
  // arrive within 100 more.
  const Case cases[] = {{0, 0}, {1, 200}, {2, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exp);
    eng::Engine::Reset();
    EstadoJuego* s = Quiet();
    s->battlePass.actualLevel = 3;
    // The multiplication comes first: with whole numbers, c.exp / 2 on its own would turn the half
    // case into 0.
    s->battlePass.currentExp = s->battlePass.GetTotalLevelExp() * c.exp / 2;
    // Taken from the stored experience and not written as 0.5, so an odd total that was rounded
    // down still gives the exact target.
    const float target = float(s->battlePass.currentExp) / float(s->battlePass.GetTotalLevelExp());
    // Loaded directly, because OpenMenu runs 80 frames and the bar would be well on its way before
    // the first check.
    eng::SceneManager::LoadScene(scenes::kMainScene);
    // Frames of exactly one physics step each; the bar starts with the menu.
    Frames(1, 0.02);
    EXPECT_EQ(TextAt("CanvasUI/BattlePass/Level"), "3");
    if (c.stepsToArrive == 0) {
      EXPECT_EQ(Bar()->value(), 0);
      continue;
    }
    Frames(c.stepsToArrive / 10, 0.02);
    EXPECT_GT(Bar()->value(), 0);
    EXPECT_LT(Bar()->value(), target * 0.9f);
    Frames(c.stepsToArrive, 0.02);
    EXPECT_FLOAT_EQ(Bar()->value(), target);
  }
}

TEST_F(MainMenuInfoTest, ProfileShowsNameTitleAndAvatarInTheLanguage) {
  for (int language : {0, 1}) {
    SCOPED_TRACE(language);
    eng::Engine::Reset();
    EstadoJuego* s = Quiet(language);
    ASSERT_NE(s->onlineAssets, nullptr);
    ASSERT_GE(s->onlineAssets->subnames.size(), 2u);
    s->equipment.playerName = "Aldara";
    // Title and avatar get different indexes, so using one in place of the other would show.
    s->equipment.currentPlayerSubname = 1;
    s->equipment.currentPlayerAvatar = 2;
    const OnlineAssets::SubnameData& title = s->onlineAssets->subnames[1];
    OpenMenu();
    EXPECT_EQ(TextAt("CanvasUI/Profile/PlayerName"), "Aldara");
    EXPECT_EQ(TextAt("CanvasUI/Profile/PlayerSubname"), language == 0 ? title.subnameES : title.subnameEN);
    EXPECT_EQ(eng::UiTest::FindPath("CanvasUI/Profile/AvatarFrame/Avatar")->GetComponent<eng::Image>()->sprite,
              s->onlineAssets->avatars[2].avatar);
    EXPECT_EQ(eng::UiTest::FindPath("CanvasUI/StoreBadge")->GetComponent<eng::Image>()->sprite,
              language == 0 ? "menu/store_badge_es" : "menu/store_badge_en");
    // A new name shows on "RefreshUserProfile", in the greeting too.
    s->equipment.playerName = "Brenn";
    NotificationCenter::DefaultCenter()->PostNotification(nullptr, Msg::RefreshUserProfile);
    EXPECT_EQ(TextAt("CanvasUI/Profile/PlayerName"), "Brenn");
    EXPECT_NE(TextAt("CanvasUI/Greeting").find("Brenn"), std::string::npos);
  }
}

TEST_F(MainMenuInfoTest, TheMenuPublishesItsCameraAndCanvases) {
  EstadoJuego* s = Quiet();
  OpenMenu();
  EXPECT_EQ(s->cameraMainScene.get(), eng::GameObject::FindByName("Main Camera"));
  EXPECT_EQ(s->canvasUI.get(), eng::GameObject::FindByName("CanvasUI"));
  EXPECT_EQ(s->canvasCoins.get(), eng::GameObject::FindByName("CanvasCoins"));
}

// Compares the world reached with the last one shared. Level index 52 is world 2 (52 / 26), so the
// button hides when 2 was shared and shows when 1 was. A finished lap counts for 18 worlds: one
// lap at index 0 is new against 17 but not against 18.
TEST_F(MainMenuInfoTest, ShareButtonShowsOnlyForANewWorld) {
  struct Case {
    int indexLastLevel, laps, lastWorldShared;
    bool shown;
  };
  const Case cases[] = {{0, 0, 0, false}, {26 * 2, 0, 2, false}, {26 * 2, 0, 1, true}, {0, 1, 17, true},
                        {0, 1, 18, false}};
  for (const Case& c : cases) {
    // Packs the three numbers into one label that differs for each case: 52, 0 and 1 give 152, and
    // 0, 1 and 17 give 2700.
    SCOPED_TRACE(c.indexLastLevel + 1000 * c.laps + 100 * c.lastWorldShared);
    eng::Engine::Reset();
    EstadoJuego* s = Quiet();
    s->levelsProgress.indexLastLevel = c.indexLastLevel;
    s->levelsProgress.laps = c.laps;
    s->lastWorldShared = c.lastWorldShared;
    ManageMainScene* menu = OpenMenu();
    EXPECT_EQ(Active(menu->shareButton), c.shown);
  }
}

TEST_F(MainMenuInfoTest, TestingPanelOpensOnItsMessage) {
  Quiet();
  ManageMainScene* menu = OpenMenu();
  EXPECT_FALSE(Active(menu->canvasTesting));
  NotificationCenter::DefaultCenter()->PostNotification(nullptr, Msg::OpenCanvasTesting);
  EXPECT_TRUE(Active(menu->canvasTesting));
}

TEST_F(MainMenuInfoTest, GreetingsWelcomeANewPlayerAndGreetOthers) {
  const MenuTexts& texts = Content::Current()->menuTexts;
  for (bool firstRun : {true, false}) {
    for (int language : {0, 1}) {
      SCOPED_TRACE(std::to_string(firstRun) + std::to_string(language));
      eng::Engine::Reset();
      EstadoJuego* s = firstRun ? State(language, true) : Quiet(language);
      s->equipment.playerName = "Cira";
      s->levelsProgress.indexLastLevel = 26 * 3;  // world 3
      OpenMenu();
      // The menu's own draw is read back, so the expected greeting is known whichever one came up.
      // On the first run the draw is ignored and the welcome line is expected instead.
      const int draw = eng::GameObject::FindByName("ManageMainScene")->GetComponent<MenuGreeting>()->greetingDraw;
      const MenuTexts::Line& expected = firstRun ? texts.welcome : texts.greetings[std::size_t(draw)];
      EXPECT_EQ(TextAt("CanvasUI/Greeting"), MenuTexts::WithName(expected.Text(language), "Cira"));
      // Index 78 is world 3 (78 / 26). The remainder wraps the choice round when there are fewer
      // motivations than worlds.
      EXPECT_EQ(TextAt("ZoneJugar/Motivation"), texts.motivations[3 % texts.motivations.size()].Text(language));
    }
  }
}

}  // namespace
