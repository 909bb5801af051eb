// The first-run tour of the main menu, played as a new player meets it: the
// lines typed by their narrators, the cards picture, the highlight holes over
// the menu's entries and the messages that lead the army and spells screens.
#include "MenuFixture.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "UI/ManageMainSceneTutorial.h"
#include "UI/VirtualCamera.h"
#include "UI/UiKit.h"
#include "scenes/MenuTourCanvas.h"

#include <map>

namespace {

using Tour = ManageMainSceneTutorial;

// Plays the tour through the opened menu by stepping frames, and checks what is shown, typed,
// sounded and posted at each step. A state with the first-run flag must exist before OpenTour,
// which opens the menu and hands back its tour. Reach then moves on by calling NextStep directly,
// while some tests press Next or a hole to cover the tap itself. Steps and masks are numbered
// apart: step 5 opens mask 2, and steps 8 and 9 share mask 5.
class MenuTourTest : public MenuTest {
 protected:
  // The menu on the first run (a first-run game state made before).
  Tour* OpenTour() {
    ManageMainScene* menu = OpenMenu();
    if (!menu || !menu->firstTimeTutorial) return nullptr;
    return menu->firstTimeTutorial->GetComponent<Tour>();
  }
  // Lets the step's line finish typing (one character per frame).
  static void FinishTyping(Tour* tour) {
    // The limit of 400 frames lets a line that never completes fail in the test's own checks
    // instead of hanging the run.
    for (int i = 0; i < 400 && Typing(tour, tour->tutorialStep); ++i) Frames(1, kFrame);
  }
  static bool Typing(Tour* tour, int step) {
    if (step < 0 || step >= Tour::NUM_STEPS) return false;
    const eng::Text* text = tour->tutorialTexts[std::size_t(step)].get();
    // A line counts as unfinished while its text still holds a colour tag; once complete, it is
    // the plain line from the data. An authored line with a colour tag of its own would therefore
    // look as if it never ended.
    return text && text->text.find("<color=") != std::string::npos;
  }
  // Goes on step by step, as the Next button or a hole does, until `step`.
  static void Reach(Tour* tour, int step) {
    // Going on does not wait for the current line or need Next to be visible. A tour already at or
    // past `step` is left as it is, since there is no way back.
    while (tour->tutorialStep < step) {
      tour->NextStep();
      Frames(1, kFrame);
      Frames(int(1.2 / kFrame), kFrame);  // the one-second pauses of steps 3 and 18
      FinishTyping(tour);
    }
  }
  // An empty reference counts as not shown, and so does an object that is active itself under a
  // hidden parent.
  static bool Shown(const eng::Ref<eng::GameObject>& go) { return go && go->activeInHierarchy(); }
  static const MenuTour& Data() { return Content::Current()->menuTour; }
  // `k` is the mask's place in tutorialMasksObjects, not the step that opens it.
  static TourHighlight* Mask(Tour* tour, int k) {
    return tour->tutorialMasksObjects[std::size_t(k)]->GetComponent<TourHighlight>();
  }
  static eng::GameObject* HoleButton(Tour* tour, int k) {
    return tour->tutorialMasksObjects[std::size_t(k)]->FindChild("HoleButton");
  }
  static std::string Line(int step, int language) {
    const BilingualText& line = Data().lines[std::size_t(step)];
    return language == 0 ? line.spanish : line.english;
  }
};

TEST_F(MenuTourTest, TheTourOpensOnTheQueensWelcomeAboveEveryScreenOfTheMenu) {
  for (int language : {0, 1}) {
    SCOPED_TRACE(language);
    // Each language gets a fresh run, so the second starts on step 0 and not on the tour the first
    // one left open. The scenes and the state are set up again before the menu is opened.
    NewRun();
    scenes::RegisterAll();
    State(language, /*firstRun=*/true);
    Tour* tour = OpenTour();
    ASSERT_NE(tour, nullptr);
    EXPECT_EQ(tour->tutorialStep, 0);
    EXPECT_TRUE(Shown(tour->queenCharacter));
    EXPECT_TRUE(Shown(tour->textParents[0]));
    EXPECT_FALSE(Shown(tour->warriorsCharacter));
    FinishTyping(tour);
    std::string expected = Line(0, language);
    // The 10 letters of "playerName" in the authored line give way to the state's name. If a
    // language's welcome lacked the word, find would return npos and replace would throw.
    expected.replace(expected.find("playerName"), 10, EstadoJuego::estadoJuego->equipment.playerName);
    EXPECT_EQ(tour->tutorialTexts[0]->text, expected);
    EXPECT_FALSE(Shown(tour->queenMouth));  // the mouth closes with the line
    EXPECT_TRUE(Shown(tour->nextButton));
    auto* canvas = tour->GetComponent<eng::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->sortingOrder, scenes::kMenuTourSortingOrder);
    EXPECT_GT(canvas->sortingOrder, 100);  // the stand-in screens draw at 100, the menu's screens at 50
  }
}

TEST_F(MenuTourTest, StepOneShowsTheCardsPictureForThreeSecondsOneSecondAfterItsLine) {
  State(1, /*firstRun=*/true);
  Tour* tour = OpenTour();
  ASSERT_NE(tour, nullptr);
  FinishTyping(tour);
  ASSERT_TRUE(eng::UiTest::Click(tour->nextButton.get()));
  EXPECT_EQ(tour->tutorialStep, 1);
  EXPECT_FALSE(Shown(tour->nextButton));
  EXPECT_TRUE(Shown(tour->textParents[1]));
  EXPECT_FALSE(Shown(tour->textParents[0]));
  int typingFrames = 0;
  // Counts the frames the line takes, and checks throughout that the picture does not come before
  // the line is complete.
  while (Typing(tour, 1) && typingFrames < 400) {
    EXPECT_FALSE(Shown(tour->cardsPrize));
    Frames(1, kFrame);
    ++typingFrames;
  }
  // Shows that the line really was typed bit by bit; with no typing frames the loop above would
  // have checked nothing.
  ASSERT_GT(typingFrames, 10);
  // Taken after the typing and before the picture is due, so only a sound played with the picture
  // is counted.
  const int prizes = Recorder().PlayCount("ui/prize");
  struct Moment {
    double after;  // seconds since the line was typed
    bool picture, next;
  };
  // The moments close in on both changes: the picture appears between 0.95 and 1.05 s and gives
  // way to Next between 3.95 and 4.05 s, which is 1 s of waiting and 3 s of picture.
  const Moment moments[] = {
      {0.5, false, false}, {0.95, false, false}, {1.05, true, false},
      {2.5, true, false},  {3.95, true, false},  {4.05, false, true},
  };
  double elapsed = 0;
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.after);
    // Time moves in whole frames up to the first one at or after the moment. The 1e-9 keeps
    // rounding in the sum from costing an extra frame.
    while (elapsed + 1e-9 < m.after) {
      Frames(1, kFrame);
      elapsed += kFrame;
    }
    EXPECT_EQ(Shown(tour->cardsPrize), m.picture);
    EXPECT_EQ(Shown(tour->nextButton), m.next);
    // Still one play at 3.95 s, so the sound belongs to the picture's appearing and does not
    // repeat while it stays up.
    if (m.picture) { EXPECT_EQ(Recorder().PlayCount("ui/prize"), prizes + 1); }
  }
  ASSERT_NE(Recorder().LastPlay("ui/prize"), nullptr);
  EXPECT_GT(Recorder().LastPlay("ui/prize")->volume, 0.f);
}

TEST_F(MenuTourTest, TheArmyAndSpellsScreensHearOneMessagePerStepBeforeItsLine) {
  State(1, /*firstRun=*/true);
  Tour* tour = OpenTour();
  ASSERT_NE(tour, nullptr);
  struct Heard {
    int warriors = 0, spells = 0;
    bool panelShownWhenHeard = false;
  };
  // Indexed by the step at the time of the message. The two extra places are there because the
  // walk below goes on past the last step.
  std::array<Heard, Tour::NUM_STEPS + 2> heard{};
  auto* watcher = eng::GameObject::Create("Watcher")->AddComponent<eng::Component>();
  const auto note = [&](bool warriors) {
    Heard& h = heard[std::size_t(tour->tutorialStep)];
    (warriors ? h.warriors : h.spells) += 1;
    const int step = tour->tutorialStep;
    // The last steps can lie beyond the panels, so the step is checked before it is used as an
    // index. A panel already active here means that the message came too late.
    if (step < Tour::NUM_PANELS && tour->textParents[std::size_t(step)]->activeSelf()) h.panelShownWhenHeard = true;
  };
  watcher->RegisterMessage(Msg::NextWarriorsTutorialStep, [&] { note(true); });
  watcher->RegisterMessage(Msg::NextSpellsTutorialStep, [&] { note(false); });
  // The handlers sit on the component; observing the centre is what lets its posts reach them.
  NotificationCenter::DefaultCenter()->AddObserver(watcher, Msg::NextWarriorsTutorialStep);
  NotificationCenter::DefaultCenter()->AddObserver(watcher, Msg::NextSpellsTutorialStep);
  // Goes past the last step so that a message posted too late would be caught as well.
  Reach(tour, Tour::LAST_STEP + 2);

  struct Case {
    int step, warriors, spells;
  };
  std::vector<Case> cases;
  // The army screen is led by steps 7 to 11 and the spells screen by steps 14 to 17, which gives
  // the totals of 5 and 4 below.
  for (int step = 0; step <= Tour::LAST_STEP + 1; ++step)
    cases.push_back({step, step >= 7 && step <= 11 ? 1 : 0, step >= 14 && step <= 17 ? 1 : 0});
  int warriors = 0, spells = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    EXPECT_EQ(heard[std::size_t(c.step)].warriors, c.warriors);
    EXPECT_EQ(heard[std::size_t(c.step)].spells, c.spells);
    EXPECT_FALSE(heard[std::size_t(c.step)].panelShownWhenHeard);
    warriors += heard[std::size_t(c.step)].warriors;
    spells += heard[std::size_t(c.step)].spells;
  }
  EXPECT_EQ(warriors, 5);
  EXPECT_EQ(spells, 4);
}

TEST_F(MenuTourTest, NextDuringTheTypingOfStepFourStartsStepFiveAtOnce) {
  State(1, /*firstRun=*/true);
  Tour* tour = OpenTour();
  ASSERT_NE(tour, nullptr);
  Reach(tour, 3);
  // Called directly because Reach would wait for the line to finish, and this test needs step 4
  // still typing.
  tour->NextStep();
  Frames(5, kFrame);
  ASSERT_EQ(tour->tutorialStep, 4);
  ASSERT_TRUE(Typing(tour, 4));
  ASSERT_TRUE(Shown(tour->nextButton));  // offered before the line is complete
  ASSERT_TRUE(eng::UiTest::Click(tour->nextButton.get()));
  EXPECT_EQ(tour->tutorialStep, 5);
  EXPECT_FALSE(Shown(tour->textParents[4]));
  EXPECT_TRUE(Shown(tour->textParents[5]));
  EXPECT_TRUE(Shown(tour->tutorialMasksObjects[2]));
  EXPECT_FALSE(Shown(tour->dialogBlackVeil));
  EXPECT_TRUE(Shown(tour->warriorsCharacter));
  // Both lines finish typing, each on its own text.
  Frames(300, kFrame);
  // Step 4's panel is hidden by now, yet its line has to end complete and unmixed with step 5's.
  EXPECT_EQ(tour->tutorialTexts[4]->text, Line(4, 1));
  EXPECT_EQ(tour->tutorialTexts[5]->text, Line(5, 1));
}

TEST_F(MenuTourTest, ATapInTheHoleOverAMenuEntryPressesItAndGoesOn) {
  struct Case {
    int step;  // the step that opens the mask
    int mask;
    const char* element;
    std::function<bool()> acted;  // the element's own action took place
  };
  // Reads the priority of the camera named by a member pointer. It gives -1 when the controller or
  // the camera is missing, which cannot be taken for the 10 the cases wait for.
  const auto priority = [](eng::Ref<VirtualCamera> MenuCameraController::*camera) {
    MenuCameraController* c = Cameras();
    return c && (c->*camera) ? (c->*camera)->priority : -1;
  };
  const Case cases[] = {
      {2, 0, "BotonEquipo", [&] { return priority(&MenuCameraController::CM_Equipo) == 10; }},
      {3, 1, "ButtonWarriors", [] { return eng::SceneManager::IsSceneLoaded("CanvasWarriorsScene"); }},
      {11, 7, "ButtonCards", [] { return eng::SceneManager::IsSceneLoaded("CanvasCardsScene"); }},
      {17, 11, "BotonJugar", [&] { return priority(&MenuCameraController::CM_Jugar) == 10; }},
      {18, 12, "ButtonPlay", [] { return eng::SceneManager::IsSceneLoaded("StageSelectScene"); }},
  };
  State(1, /*firstRun=*/true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.element);
    // The menu is opened anew for each case, so Reach starts from step 0 every time, even after
    // the play button has replaced the menu.
    Tour* tour = OpenTour();
    ASSERT_NE(tour, nullptr);
    // The view as the tour's earlier taps would have left it (the tour's veil
    // keeps the bottom bar from the player's taps).
    if (c.step == 3 || c.step == 11) Cameras()->GoToZona("Equipo");
    // Starts away from the play zone. If its camera already had priority 10, acted() would be true
    // before the tap and the check below would fail.
    if (c.step == 17) Cameras()->GoToZona("Tienda");
    Frames(90, kFrame);
    Reach(tour, c.step);
    ASSERT_TRUE(Shown(tour->tutorialMasksObjects[std::size_t(c.mask)]));
    TourHighlight* mask = Mask(tour, c.mask);
    ASSERT_TRUE(mask->Found());
    eng::GameObject* element = mask->Current();
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->name, c.element);
    EXPECT_FALSE(Shown(tour->nextButton));  // the element is the way on
    // The hole lies over the element.
    Frames(2, kFrame);
    const auto holeCentre = eng::UiTest::ScreenCenter(HoleButton(tour, c.mask));
    const eng::Rect elementOnScreen = eng::RectTransform::Of(element)->screenRect();
    ASSERT_TRUE(holeCentre.has_value());
    EXPECT_TRUE(elementOnScreen.Contains(*holeCentre));
    // Beside the hole the veil takes the tap and nothing happens.
    EXPECT_EQ(eng::UiTest::Tap({20, 20}), nullptr);
    EXPECT_EQ(tour->tutorialStep, c.step);
    EXPECT_FALSE(c.acted());
    const int clicks = Clicks();
    // The play button replaces the menu at once, the tour with it.
    const bool clicked = eng::UiTest::Click(HoleButton(tour, c.mask));
    EXPECT_TRUE(clicked || c.step == 18);
    // After step 18 the tour is gone along with the menu, so `tour` must not be read any more.
    if (c.step != 18) { EXPECT_EQ(tour->tutorialStep, c.step + 1); }
    EXPECT_GE(Clicks(), clicks + 1);
    Frames(2, kFrame);
    EXPECT_TRUE(c.acted());
  }
}

TEST_F(MenuTourTest, AHoleOverAScreensElementFindsTheShownOneAndLeavesItsActionToTheScreen) {
  // A screen over the menu with two of its buttons hidden, as the army and
  // spells screens hide theirs.
  std::map<std::string, int> pressed;
  eng::SceneManager::Register("TourTestScreen", [&pressed](eng::Scene&) {
    eng::GameObject* canvas = ui::OverlayCanvas("TourTestScreen", 50);
    struct Element {
      const char* name;
      eng::Vector2 at;
      bool shown;
    };
    // Each pair shares one place, with the first button hidden and the second shown. Choosing by
    // name or position alone would pick the wrong one.
    const Element elements[] = {{"ButtonUnlockUnit", {300, -250}, false},
                                {"ButtonSelectUnit", {300, -250}, true},
                                {"CardButton_0", {-300, -250}, false},
                                {"CardButton_1", {-300, -250}, true}};
    for (const Element& e : elements) {
      const std::string name = e.name;
      // The handler runs long after this builder has returned, so it keeps its own copy of the
      // name. The press counts belong to the test and are held by reference.
      eng::Button* b = ui::AddButton(name, canvas, e.at, {300, 120}, "", "", [&pressed, name] { ++pressed[name]; });
      b->gameObject()->SetActive(e.shown);
    }
  });
  State(1, /*firstRun=*/true);
  Tour* tour = OpenTour();
  ASSERT_NE(tour, nullptr);
  Reach(tour, 5);
  // Loaded additively so that the menu and its tour stay open beneath the new screen.
  ASSERT_TRUE(eng::SceneManager::LoadScene("TourTestScreen", eng::LoadSceneMode::Additive));
  Frames(2, kFrame);
  struct Case {
    std::vector<std::string> names;
    bool performsAction;
    const char* over;  // the element the hole opens over
    int presses;       // of that element by the tap
  };
  // The first two cases only move the tour on, leaving the element unpressed. The last one presses
  // it too. "CardButton_*" matches by prefix and has to pass over the hidden CardButton_0.
  const Case cases[] = {
      {{"ButtonUnlockUnit", "ButtonSelectUnit"}, false, "ButtonSelectUnit", 0},
      {{"CardButton_*"}, false, "CardButton_1", 0},
      {{"CardButton_*"}, true, "CardButton_1", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.over);
    // The tap that ends each case moves the tour on a step, so the next case works on another
    // mask: steps 5, 6 and 7 open masks 2, 3 and 4.
    TourHighlight* mask = tour->OpenMask();
    ASSERT_NE(mask, nullptr);
    const int step = tour->tutorialStep;
    // Switched off while its target changes, so that showing it again makes it look for the new
    // element. Current() is expected to be right at once, before any frame has run.
    mask->gameObject()->SetActive(false);
    mask->target = {"TourTestScreen", c.names, c.performsAction};
    mask->gameObject()->SetActive(true);
    ASSERT_NE(mask->Current(), nullptr);
    EXPECT_EQ(mask->Current()->name, c.over);
    Frames(2, kFrame);
    const int before = pressed[c.over];
    ASSERT_TRUE(eng::UiTest::Click(HoleButton(tour, mask->index)));
    EXPECT_EQ(tour->tutorialStep, step + 1);
    EXPECT_EQ(pressed[c.over], before + c.presses);
    FinishTyping(tour);
  }
}

TEST_F(MenuTourTest, TheHoleStaysOverItsEntryWhenTheWindowIsResized) {
  State(1, /*firstRun=*/true);
  Tour* tour = OpenTour();
  ASSERT_NE(tour, nullptr);
  Reach(tour, 2);
  eng::GameObject* element = Mask(tour, 0)->Current();
  ASSERT_NE(element, nullptr);
  // Three different shapes, about 1.78, 2.37 and 1.33 wide to 1 high, so a hole that was merely
  // scaled from its first place would miss the entry.
  for (eng::Vector2 size : {eng::Vector2{1280, 720}, eng::Vector2{2560, 1080}, eng::Vector2{1024, 768}}) {
    SCOPED_TRACE(size.x);
    eng::Screen::SetSize(int(size.x), int(size.y));
    Frames(2, kFrame);
    const auto hole = eng::UiTest::ScreenCenter(HoleButton(tour, 0));
    ASSERT_TRUE(hole.has_value());
    const eng::Rect onScreen = eng::RectTransform::Of(element)->screenRect();
    EXPECT_NEAR(hole->x, onScreen.center().x, 2);
    EXPECT_NEAR(hole->y, onScreen.center().y, 2);
    // Lining up is not enough: the hole's button also has to be the topmost thing there, or the
    // tap would go elsewhere.
    EXPECT_TRUE(eng::UiTest::TopGraphicAt(onScreen.center()).gameObject == HoleButton(tour, 0));
  }
}

TEST_F(MenuTourTest, AMaskWhoseElementIsMissingShowsNoHoleAndOffersNext) {
  State(1, /*firstRun=*/true);
  Tour* tour = OpenTour();
  ASSERT_NE(tour, nullptr);
  // The army screen was never opened, so none of its elements is there.
  ASSERT_FALSE(eng::SceneManager::IsSceneLoaded("CanvasWarriorsScene"));
  struct Case {
    int step, mask;
  };
  const Case cases[] = {{5, 2}, {6, 3}, {7, 4}, {8, 5}, {9, 5}, {10, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    // Only the first case really walks here. Each press of Next below leaves the tour on the
    // following case's step, so later calls return at once.
    Reach(tour, c.step);
    ASSERT_TRUE(Shown(tour->tutorialMasksObjects[std::size_t(c.mask)]));
    EXPECT_FALSE(Mask(tour, c.mask)->Found());
    EXPECT_FALSE(Shown(eng::Ref<eng::GameObject>(HoleButton(tour, c.mask))));
    EXPECT_EQ(Mask(tour, c.mask)->HoleOnScreen().width, 0.f);
    // With no hole to tap, Next is the only way on; without it the player would be stuck at this
    // step.
    ASSERT_TRUE(Shown(tour->nextButton));
    // The veil covers everything but Next, which goes on.
    ASSERT_TRUE(eng::UiTest::Click(tour->nextButton.get()));
    EXPECT_EQ(tour->tutorialStep, c.step + 1);
    FinishTyping(tour);
  }
}

TEST_F(MenuTourTest, TheTourIsNotSavedARelaunchStartsItAgain) {
  State(1, /*firstRun=*/true);
  Tour* tour = OpenTour();
  ASSERT_NE(tour, nullptr);
  Reach(tour, 6);
  ASSERT_EQ(tour->tutorialStep, 6);
  // Points saving at the file, so that Guardar writes something the next launch can read.
  EstadoJuego::onSave = &EstadoJuego::SaveToFile;
  EstadoJuego::estadoJuego->Guardar();

  // A new launch reads the save back; the first-run flag is still set.
  NewRun();
  // Both hooks are set again for the new run, before Cargar uses the one for loading.
  EstadoJuego::onSave = &EstadoJuego::SaveToFile;
  EstadoJuego::onLoad = &EstadoJuego::LoadFromFile;
  EstadoJuego* state = MakeState(1);
  // Loaded before the menu opens, so that the menu is built from the saved first-run flag.
  state->Cargar();
  ASSERT_TRUE(state->isFirstTime);
  MakeSoundManager();
  scenes::RegisterAll();
  ManageMainScene* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  Tour* again = menu->firstTimeTutorial->GetComponent<Tour>();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->tutorialStep, 0);
  EXPECT_TRUE(Shown(again->textParents[0]));
  EXPECT_FALSE(Shown(again->textParents[6]));
  // Mask 3 is the one step 6 had open when the state was saved.
  EXPECT_FALSE(Shown(again->tutorialMasksObjects[3]));
}

TEST_F(MenuTourTest, StepsBeyondTheLastDoNothing) {
  State(1, /*firstRun=*/true);
  Tour* tour = OpenTour();
  ASSERT_NE(tour, nullptr);
  Reach(tour, Tour::LAST_STEP);
  // After the last step nothing of the tour shows, and it stays so.
  std::vector<eng::GameObject*> shown;
  // Keeps the visited objects in order, so the same walk after the extra calls shows any object
  // that appeared, vanished or changed place.
  tour->gameObject()->Visit(false, [&](eng::GameObject* go) {
    shown.push_back(go);
    return true;
  });
  for (const auto* narrator : {&tour->queenCharacter, &tour->warriorsCharacter, &tour->spellsCharacter})
    EXPECT_FALSE(Shown(*narrator));
  for (const auto& panel : tour->textParents) EXPECT_FALSE(Shown(panel));
  for (const auto& mask : tour->tutorialMasksObjects) EXPECT_FALSE(Shown(mask));
  int posts = 0;
  auto* watcher = eng::GameObject::Create("Watcher")->AddComponent<eng::Component>();
  watcher->RegisterMessage(Msg::NextWarriorsTutorialStep, [&] { ++posts; });
  watcher->RegisterMessage(Msg::NextSpellsTutorialStep, [&] { ++posts; });
  NotificationCenter::DefaultCenter()->AddObserver(watcher, Msg::NextWarriorsTutorialStep);
  NotificationCenter::DefaultCenter()->AddObserver(watcher, Msg::NextSpellsTutorialStep);
  // Counted from here, since the steps taken to get this far have added clicks of their own.
  const int clicks = Clicks();
  for (int extra = 1; extra <= 3; ++extra) {
    tour->NextStep();
    Frames(120, kFrame);
    // The step number keeps counting past LAST_STEP, so code that uses it as an index has to check
    // its range first.
    EXPECT_EQ(tour->tutorialStep, Tour::LAST_STEP + extra);  // the call did happen
  }
  EXPECT_EQ(Clicks(), clicks + 3);
  EXPECT_EQ(posts, 0);
  std::vector<eng::GameObject*> after;
  tour->gameObject()->Visit(false, [&](eng::GameObject* go) {
    after.push_back(go);
    return true;
  });
  EXPECT_EQ(after, shown);
  EXPECT_TRUE(tour->gameObject()->activeSelf());  // the tour's object stays until the menu is left
}

}  // namespace
