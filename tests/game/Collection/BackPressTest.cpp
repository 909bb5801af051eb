// One Escape, one close: the menu, the screens it opens and their popups
// answer "back" as their close buttons do, the screen or popup opened last
// first; on the menu itself Escape asks before quitting.
#include <gtest/gtest.h>

#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "CollectionFixture.h"
#include "support/window_events.h"

namespace {

// Opens a screen, popup or question over the menu, sends one Escape and checks what closed, what
// stayed and whether the quit question came up. A table holds the situations; each runs in its own
// fresh world, from the team zone. Separate tests follow the question's two answers and its labels
// in both languages. The last ones check that Escape does nothing during the first-run tour and
// that losing the window's focus does not stop the menu.
void Escape() { testsupport::PressEscape(); }

class BackPressTest : public CollectionTest {
 public:
  // For the table's situations.
  using CollectionTest::menu;
  using CollectionTest::OpenScreen;

 protected:
  static bool Loaded(const std::string& scene) { return eng::SceneManager::IsSceneLoaded(scene); }
  // A fresh world, state and save folder for the next case.
  void Restart() {
    // Tears down before setting up, and ends with a world in place, so the test framework's own
    // TearDown at the end still has one to take down.
    TearDown();
    SetUp();
  }
  // Language 0 is Spanish and 1 is English. The question is opened by Escape itself, so the labels
  // are read on the same path a player takes.
  void Check(int language, const char* title, const char* yes, const char* no) {
    OpenTeamZone(language);
    Escape();
    Frames(1, kFrame);  // the labels take the player's language as they start
    EXPECT_EQ(Shows("CanvasUI/CanvasQuit/Panel/Title"), title);
    EXPECT_EQ(Shows("CanvasUI/CanvasQuit/Panel/ButtonYes"), yes);
    EXPECT_EQ(Shows("CanvasUI/CanvasQuit/Panel/ButtonNo"), no);
  }
  static bool Asking() { return Shown("CanvasUI/CanvasQuit"); }
};

// The table fills these fields by position, so a new field must keep the order of the rows below.
// An empty list means nothing is checked for that field.
struct BackCase {
  const char* what;
  std::function<void(BackPressTest&)> open;    // the situation, from the team zone
  std::vector<const char*> shownBefore;        // paths shown before Escape
  std::vector<const char*> goneAfter;          // paths gone after one Escape
  std::vector<const char*> stillShown;         // paths still shown after it
  std::vector<const char*> loadedAfter;        // scenes still loaded after it
  std::vector<const char*> unloadedAfter;      // scenes unloaded by it
  // Checked in every case, so a screen that closes and also raises the question fails.
  bool asksToQuit;
};

TEST_F(BackPressTest, OneEscapeClosesTheTopmostScreenOrPopup) {
  auto screen = [](const char* button, const char* scene) {
    // The names are captured by value: the returned function runs later, when the parameters of
    // this call are gone.
    return [=](BackPressTest& t) { EXPECT_TRUE(t.OpenScreen(button, scene)); };
  };
  const BackCase cases[] = {
      {"the army screen", screen("ButtonWarriors", "CanvasWarriorsScene"), {}, {}, {}, {}, {"CanvasWarriorsScene"}, false},
      {"the spell cards screen", screen("ButtonCards", "CanvasCardsScene"), {}, {}, {}, {}, {"CanvasCardsScene"}, false},
      {"the fortress screen", screen("ButtonFortress", "CanvasFortressScene"), {}, {}, {}, {}, {"CanvasFortressScene"},
       false},
      {"the training screen", screen("ButtonTraining", "CanvasTrainingScene"), {}, {}, {}, {}, {"CanvasTrainingScene"},
       false},
      {"the war book over the army screen",
       [](BackPressTest& t) {
         // Two layers are open here. One Escape may take only the book: the army screen's content
         // stays shown and its scene stays loaded.
         EXPECT_TRUE(t.OpenScreen("ButtonWarriors", "CanvasWarriorsScene"));
         EXPECT_TRUE(eng::UiTest::ClickPath("CanvasWarriors/Content/ButtonWarBook"));
       },
       {"CanvasWarriors/Content/WarBook"}, {"CanvasWarriors/Content/WarBook"}, {"CanvasWarriors/Content"},
       {"CanvasWarriorsScene"}, {}, false},
      {"a screen still to come, over the menu",
       [](BackPressTest& t) {
         t.menu->LoadSceneAdditive("CanvasShopSceneOnline");
         Frames(2, kFrame);
       },
       {"CanvasPlaceholder"}, {}, {}, {}, {"CanvasShopSceneOnline"}, false},
      {"the social screen",
       [](BackPressTest& t) {
         t.menu->LoadSceneAdditive("CanvasSocialScene");
         Frames(2, kFrame);
       },
       {"CanvasSocial/BaseSocial"}, {}, {}, {}, {"CanvasSocialScene"}, false},
      {"the Oracles, their first visit's dialog on",
       [](BackPressTest& t) {
         // A dialog is up inside the scene, yet one Escape takes the whole scene and not the
         // dialog alone.
         t.menu->Button_OpenCanvasWithConnection("CanvasOraclesScene");
         Frames(2, kFrame);
       },
       {"CanvasOracles/TutorialPanel"}, {}, {}, {}, {"CanvasOraclesScene"}, false},
      {"the treasure chest, its first visit's dialog on",
       [](BackPressTest& t) {
         t.menu->Button_OpenCanvasWithConnection("CanvasTreasureScene");
         Frames(2, kFrame);
       },
       {"CanvasTreasure/PanelTutorial"}, {}, {}, {}, {"CanvasTreasureScene"}, false},
      {"the daily rewards",
       [](BackPressTest& t) {
         t.menu->Button_OpenCanvasWithConnection("CanvasRewardsScene");
         Frames(2, kFrame);
       },
       {"CanvasRewards/BaseDays"}, {}, {}, {}, {"CanvasRewardsScene"}, false},
      {"the menu with nothing open", [](BackPressTest&) {}, {}, {}, {}, {}, {}, true},
      {"the quit question",
       [](BackPressTest& t) { t.menu->AskToQuit(); },
       {"CanvasUI/CanvasQuit"}, {"CanvasUI/CanvasQuit"}, {}, {}, {}, false},
  };
  for (const BackCase& c : cases) {
    SCOPED_TRACE(c.what);
    OpenTeamZone();
    c.open(*this);
    for (const char* path : c.shownBefore) EXPECT_TRUE(Shown(path)) << path;
    // Taken after the situation is set up, so the clicks of opening it do not count.
    const int clicks = Clicks();
    Escape();
    Frames(60, kFrame);  // closing screens unload over a few frames
    for (const char* path : c.goneAfter) EXPECT_FALSE(Shown(path)) << path;
    for (const char* path : c.stillShown) EXPECT_TRUE(Shown(path)) << path;
    for (const char* scene : c.loadedAfter) EXPECT_TRUE(Loaded(scene)) << scene;
    for (const char* scene : c.unloadedAfter) EXPECT_FALSE(Loaded(scene)) << scene;
    EXPECT_EQ(Asking(), c.asksToQuit);
    EXPECT_FALSE(eng::Engine::quitRequested());
    // A close must sound exactly once, whichever layer it closed. The case with nothing open lists
    // nothing gone or unloaded, so its click count is left unchecked.
    if (!c.goneAfter.empty() || !c.unloadedAfter.empty()) {
      EXPECT_EQ(Clicks(), clicks + 1);  // as the close button
    }
    Restart();
  }
}

// "No" only hides the question: nothing is requested, and the next Escape can ask again. The quit
// request appears after "Yes".
TEST_F(BackPressTest, TheQuitQuestionQuitsOnYesOnly) {
  OpenTeamZone();
  Escape();
  ASSERT_TRUE(Asking());
  EXPECT_TRUE(eng::UiTest::ClickPath("CanvasUI/CanvasQuit/Panel/ButtonNo"));
  EXPECT_FALSE(Asking());
  EXPECT_FALSE(eng::Engine::quitRequested());
  Escape();
  ASSERT_TRUE(Asking());
  EXPECT_TRUE(eng::UiTest::ClickPath("CanvasUI/CanvasQuit/Panel/ButtonYes"));
  EXPECT_TRUE(eng::Engine::quitRequested());
}

TEST_F(BackPressTest, TheQuitQuestionSpeaksSpanish) { Check(0, "¿Salir del juego?", "Sí", "No"); }
TEST_F(BackPressTest, TheQuitQuestionSpeaksEnglish) { Check(1, "Quit the game?", "Yes", "No"); }

// The tour takes precedence: Escape neither asks to quit nor closes the tour. The state is set
// before the menu opens, so that the menu starts with the tour showing.
TEST_F(BackPressTest, EscapeWhileTheFirstRunTourShowsAsksNothing) {
  state = State(1, true);
  menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->firstTimeTutorial->activeInHierarchy());
  Escape();
  EXPECT_FALSE(Asking());
  EXPECT_TRUE(menu->firstTimeTutorial->activeInHierarchy());
}

// The engine counts as paused once the focus is lost, but the time scale stays 1, so the menu's
// movement goes on.
TEST_F(BackPressTest, LosingTheFocusLeavesTheMenuGoing) {
  OpenTeamZone();
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  eng::DeliverWindowEvent(e, {});
  ASSERT_TRUE(eng::Engine::applicationPaused());
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);
  // The camera's position before the trip; a different x afterwards proves that the view moved
  // while paused.
  const float teamX = eng::GameObject::FindByName("Main Camera")->transform().position().x;
  EXPECT_TRUE(GoTo("Jugar"));  // the view still travels
  EXPECT_NE(eng::GameObject::FindByName("Main Camera")->transform().position().x, teamX);
  EXPECT_FALSE(Asking());
}

}  // namespace
