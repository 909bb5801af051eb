// The menu's buttons open their screens, at most one at a time over the menu.
#include "MenuFixture.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Services/Analytics.h"
#include "Utils/ManagePrizes.h"

namespace {

using Mode = eng::LoadSceneMode;

// The tests tap the menu's buttons, or call ManageMainScene directly where a tap would be blocked,
// and read the outcome from the loaded scenes and the click count. Most of them turn on
// sceneLoadedActive: opening an additive screen sets it, further screens are refused while it is
// set, and unloading the screen that the menu itself opened clears it. The survival panel lies
// outside this, because it is part of the menu's own scene.
class MainMenuButtonsTest : public MenuTest {};

TEST_F(MainMenuButtonsTest, EveryEntryOpensItsScreenInItsMode) {
  struct Case {
    const char* zone;
    const char* button;  // under the zone's canvas, or a path from a root when it has a '/'
    const char* scene;
    Mode mode;
    bool withConnection;  // tells the screens the connection is back
  };
  const Case cases[] = {
      {"Tienda", "ButtonAdShop", "CanvasAdCoinsShopScene", Mode::Additive, true},
      {"Tienda", "ButtonAvatarShop", "CanvasAvatarShopScene", Mode::Additive, false},
      {"Tienda", "ButtonSocial", "CanvasSocialScene", Mode::Additive, true},
      {"Tesoros", "ButtonTreasure", "CanvasTreasureScene", Mode::Additive, true},
      {"Tesoros", "ButtonRewards", "CanvasRewardsScene", Mode::Additive, true},
      {"Tesoros", "ButtonChallenges", "CanvasChallengesScene", Mode::Additive, true},
      {"Tesoros", "ButtonOracles", "CanvasOraclesScene", Mode::Additive, true},
      {"Equipo", "ButtonWarriors", "CanvasWarriorsScene", Mode::Additive, false},
      {"Equipo", "ButtonCards", "CanvasCardsScene", Mode::Additive, false},
      {"Equipo", "ButtonFortress", "CanvasFortressScene", Mode::Additive, false},
      {"Equipo", "ButtonTraining", "CanvasTrainingScene", Mode::Additive, true},
      {"Jugar", "CanvasUI/BattlePass", "CanvasBattlePassScene", Mode::Additive, true},
      {"Jugar", "ButtonPlay", "StageSelectScene", Mode::Single, false},
      {"Jugar", "ButtonOnline", "CustomLobbySceneOnline", Mode::Single, true},
  };
  State();
  // The state is made once, but each round opens the menu again, because the round before left a
  // screen over it or, after a single load, replaced it. The menu pointer is therefore fetched
  // anew every time.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    ManageMainScene* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    // The menu opens on the play zone, so its buttons can be tapped at once; the other zones have
    // to be brought into view first.
    if (std::string(c.zone) != "Jugar") {
      ASSERT_TRUE(GoTo(c.zone));
    }
    int posted = 0;
    // The watcher registers only after the menu is up, so a post made while opening is not counted
    // and the tap alone decides the number.
    auto* watcher = eng::GameObject::Create("Watcher")->AddComponent<eng::Component>();
    watcher->RegisterMessage(Msg::InternetConnectionReturn, [&posted] { ++posted; });
    NotificationCenter::DefaultCenter()->AddObserver(watcher, Msg::InternetConnectionReturn);
    // Read after GoTo, since tapping a zone button counts as a click too.
    const int clicks = Clicks();
    // "ButtonPlay" of zone "Jugar" becomes "ZoneJugar/ButtonPlay"; "CanvasUI/BattlePass" already
    // has a slash and is used as it stands.
    const std::string path = std::string(c.button).find('/') != std::string::npos
                                 ? std::string(c.button)
                                 : "Zone" + std::string(c.zone) + "/" + c.button;
    // A single load between frames replaces the menu at once, button included.
    const bool clicked = eng::UiTest::ClickPath(path);
    EXPECT_TRUE(clicked || c.mode == Mode::Single);
    Frames(1, kFrame);
    EXPECT_TRUE(eng::SceneManager::IsSceneLoaded(c.scene));
    // An additive screen lies over the menu, whose scene stays loaded; a single load takes the
    // menu's scene away.
    EXPECT_EQ(eng::SceneManager::IsSceneLoaded(scenes::kMainScene), c.mode == Mode::Additive);
    EXPECT_EQ(Clicks(), clicks + 1);
    // After a single load the menu pointer refers to an object of a scene that is gone, so the
    // flag may be read only in the additive rounds.
    if (c.mode == Mode::Additive) {
      EXPECT_TRUE(menu->sceneLoadedActive);
      EXPECT_EQ(posted, c.withConnection ? 1 : 0);
    }
  }
}

// Being loaded is not enough for a tap to land: the entry's zone has to be in view. The same
// warriors button refuses before the move and accepts after it, while the play button goes the
// other way.
TEST_F(MainMenuButtonsTest, EntriesOfAZoneOutOfViewCannotBeTapped) {
  State();
  ASSERT_NE(OpenMenu(), nullptr);
  EXPECT_FALSE(eng::UiTest::ClickPath("ZoneEquipo/ButtonWarriors"));
  ASSERT_TRUE(GoTo("Equipo"));
  EXPECT_FALSE(eng::UiTest::ClickPath("ZoneJugar/ButtonPlay"));
  EXPECT_TRUE(eng::UiTest::ClickPath("ZoneEquipo/ButtonWarriors"));
}

TEST_F(MainMenuButtonsTest, ASecondScreenWaitsUntilTheFirstCloses) {
  State();
  ManageMainScene* menu = OpenMenu();
  ASSERT_TRUE(GoTo("Equipo"));
  ASSERT_TRUE(eng::UiTest::ClickPath("ZoneEquipo/ButtonWarriors"));
  ASSERT_TRUE(eng::SceneManager::IsSceneLoaded("CanvasWarriorsScene"));
  // The screen's own veil covers the menu; the button itself refuses too.
  const int clicks = Clicks();
  // Called directly, because a tap would be stopped by the veil and would not reach the menu's own
  // refusal. Both ways of opening a screen are tried, with and without the connection message.
  menu->LoadSceneAdditive("CanvasCardsScene");
  menu->Button_OpenCanvasWithConnection("CanvasTrainingScene");
  Frames(2, kFrame);
  // Each refused call still plays its click, hence two more, so the sound cannot be taken as a
  // sign that a screen opened.
  EXPECT_EQ(Clicks(), clicks + 2);  // only the clicks
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded("CanvasCardsScene"));
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded("CanvasTrainingScene"));
  // Closing the screen (its own close button unloads its scene, at once
  // between frames) frees the menu.
  ASSERT_NE(eng::UiTest::FindPath("CanvasWarriors/Content/ButtonClose"), nullptr);
  eng::UiTest::ClickPath("CanvasWarriors/Content/ButtonClose");
  Frames(2, kFrame);
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded("CanvasWarriorsScene"));
  EXPECT_FALSE(menu->sceneLoadedActive);
  EXPECT_TRUE(eng::UiTest::ClickPath("ZoneEquipo/ButtonCards"));
  EXPECT_TRUE(eng::SceneManager::IsSceneLoaded("CanvasCardsScene"));
}

// The menu must tell its own screen from a scene that something else put on top. If the unloading
// of just any scene cleared the flag, closing the prize overlay would let a second screen open
// over the warriors screen.
TEST_F(MainMenuButtonsTest, AnOverlayOpenedByAScreenDoesNotFreeTheMenu) {
  State();
  ManageMainScene* menu = OpenMenu();
  ASSERT_TRUE(GoTo("Equipo"));
  ASSERT_TRUE(eng::UiTest::ClickPath("ZoneEquipo/ButtonWarriors"));
  // The screen hands out a prize: the overlay opens over it and closes again.
  ManagePrizes::LoadGotPrize({}, PrizeOriginTypes::SHOP, false);
  Frames(1, kFrame);
  ASSERT_TRUE(eng::SceneManager::IsSceneLoaded("CanvasGotPrizeScene"));
  // Only the overlay goes; the frames that follow give the menu the chance to react to it wrongly.
  eng::SceneManager::UnloadSceneAsync("CanvasGotPrizeScene");
  Frames(2, kFrame);
  ASSERT_FALSE(eng::SceneManager::IsSceneLoaded("CanvasGotPrizeScene"));
  EXPECT_TRUE(menu->sceneLoadedActive);
  // The menu still holds the name of the screen it opened, not that of the scene loaded last.
  EXPECT_EQ(menu->openedScene(), "CanvasWarriorsScene");
  menu->LoadSceneAdditive("CanvasCardsScene");
  Frames(1, kFrame);
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded("CanvasCardsScene"));
  // Once the screen itself closes, the next one opens.
  eng::SceneManager::UnloadSceneAsync("CanvasWarriorsScene");
  Frames(2, kFrame);
  EXPECT_FALSE(menu->sceneLoadedActive);
  menu->LoadSceneAdditive("CanvasCardsScene");
  Frames(1, kFrame);
  EXPECT_TRUE(eng::SceneManager::IsSceneLoaded("CanvasCardsScene"));
}

TEST_F(MainMenuButtonsTest, AScreenThatCannotBeLoadedLeavesTheMenuFree) {
  State();
  ManageMainScene* menu = OpenMenu();
  // A failed load brings no scene whose closing could clear the flag later. Were the flag left set
  // here, the menu would refuse every screen from then on, which is why a real screen is opened
  // next.
  menu->LoadSceneAdditive("NoSuchScene");
  EXPECT_FALSE(menu->sceneLoadedActive);
  EXPECT_EQ(errors.size(), 1u);  // the engine says the scene does not exist
  menu->LoadSceneAdditive("CanvasFortressScene");
  EXPECT_TRUE(eng::SceneManager::IsSceneLoaded("CanvasFortressScene"));
}

TEST_F(MainMenuButtonsTest, SurvivalPanelOpensInsideTheMenuAndCloses) {
  State();
  ManageMainScene* menu = OpenMenu();
  EXPECT_EQ(eng::UiTest::FindPath("CanvasUI/CanvasSurvival")->activeSelf(), false);
  ASSERT_TRUE(eng::UiTest::ClickPath("ZoneJugar/ButtonSurvival"));
  Frames(60, kFrame);  // the panel pops in
  EXPECT_TRUE(eng::UiTest::FindPath("CanvasUI/CanvasSurvival")->activeSelf());
  // The panel is an object within the menu's scene, so no scene is added and the flag stays clear;
  // nothing would be unloaded to clear it.
  EXPECT_EQ(eng::SceneManager::sceneCount(), 1);
  EXPECT_FALSE(menu->sceneLoadedActive);
  ASSERT_TRUE(eng::UiTest::ClickPath("CanvasUI/CanvasSurvival/Panel/ButtonClose"));
  // No frame runs between the tap and this check: closing takes effect at once, unlike the opening
  // with its animation.
  EXPECT_FALSE(eng::UiTest::FindPath("CanvasUI/CanvasSurvival")->activeSelf());
}

TEST_F(MainMenuButtonsTest, LeaderboardAndQuit) {
  State();
  OpenMenu();
  int shown = 0;
  // The hook is static and captures a local by reference, so it is emptied right after the tap,
  // before the local's life ends.
  ManageMainScene::onShowLeaderboard = [&shown] { ++shown; };
  ASSERT_TRUE(eng::UiTest::ClickPath("ZoneJugar/ButtonLeaderboard"));
  ManageMainScene::onShowLeaderboard = nullptr;
  EXPECT_EQ(shown, 1);
  ASSERT_FALSE(Analytics::events().empty());
  EXPECT_EQ(Analytics::events().back().name, "leaderboard_clicked");
  EXPECT_FALSE(eng::Engine::quitRequested());
  ASSERT_TRUE(eng::UiTest::ClickPath("CanvasUI/ButtonQuit"));
  EXPECT_TRUE(eng::Engine::quitRequested());
}

}  // namespace
