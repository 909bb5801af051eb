// A new player's road: the first launch opens the tutorial battle, the
// tutorial is played to its victory and story, the main menu follows; until
// the campaign map has been opened, a relaunch plays the tutorial again.
#include <eng/ui.h>

#include "Game/ManageGameTutorial.h"
#include "roads_fixture.h"

namespace {

class FirstRunRoadTest : public RoadTest {
 protected:
  static constexpr const char* kTutorial = "CanvasTutorial/";

  static ManageGameTutorial* Tutorial() { return eng::FindObjectOfType<ManageGameTutorial>(true); }

  // Plays the tutorial the way a new player does, from the nickname panel to
  // the last line of the story.
  static void PlayTutorial() {
    // The tutorial goes with the battle scene at its last step.
    const eng::Ref<ManageGameTutorial> tutorial(Tutorial());
    ASSERT_NE(tutorial, nullptr);
    // The nickname: a tap on the field, the keys, an avatar, confirm.
    eng::GameObject* field = eng::UiTest::FindPath(std::string(kTutorial) + "IntroStep/NicknameInput");
    ASSERT_TRUE(StepUntil([&] { return field && field->activeInHierarchy(); }, 5));
    eng::UiTest::Tap(*eng::UiTest::ScreenCenter(field));
    eng::Input::PushText("Ana");
    StepFrames(1);
    ASSERT_TRUE(Press(std::string(kTutorial) + "IntroStep/Avatar1"));
    ASSERT_TRUE(Press(std::string(kTutorial) + "IntroStep/SetAvatarAndNameButton"));
    EXPECT_EQ(State()->equipment.playerName, "Ana");

    // The guided steps: the narrator's next button, then the buttons that
    // point at the mana ball, the first warrior, the cards and the first card.
    const char* buttons[] = {"NextButton", "NextButton", "NextButton", "UpgradeManaButton",
                             "InstatiateWarriorButton"};
    for (int s = 0; s < 9; ++s) {
      SCOPED_TRACE("step " + std::to_string(s));
      ASSERT_EQ(tutorial->tutorialStep, s);
      if (s < 5) {
        ASSERT_TRUE(Press(std::string(kTutorial) + buttons[s], 30));
      } else if (s == 5 || s == 6) {
        ASSERT_TRUE(StepUntil([&] { return tutorial->tutorialStep > s; }, 40));
      } else {
        ASSERT_TRUE(Press(std::string(kTutorial) + (s == 7 ? "ShowCardsButton" : "UseSpellButton"), 30));
      }
    }
    // The free battle, won; the result screen hands over to the story.
    StepFrames(60);
    ASSERT_TRUE(WinBattle());
    ASSERT_TRUE(StepUntil([&] { return tutorial->tutorialStep >= 10; }, 10));
    while (tutorial && tutorial->tutorialStep < ManageGameTutorial::LAST_STEP) {
      const int s = tutorial->tutorialStep;
      ASSERT_TRUE(Press(std::string(kTutorial) + "NextButton", 30)) << "story step " << s;
      if (tutorial) {
        ASSERT_GT(tutorial->tutorialStep, s);
      }
    }
  }

  // Follows the menu's first-run tour as a new player does: Next when it is
  // offered, else the element the open highlight uncovers, until the play
  // button under the last highlight leads to the map.
  static void PlayMenuTour() {
    const std::string tour = "FirstTimeTutorial/";
    const auto openHole = [&tour]() -> std::string {
      for (int k = 0; k < 13; ++k) {
        const std::string hole = tour + "Masks/Mask" + std::to_string(k) + "/HoleButton";
        if (Shown(hole)) return hole;
      }
      return "";
    };
    ASSERT_TRUE(StepUntil([&] { return Shown(tour + "Texts/TextPanel0"); }, 5));
    for (int taps = 0; taps < 40 && ActiveScene() != "StageSelectScene"; ++taps) {
      SCOPED_TRACE("tap " + std::to_string(taps));
      ASSERT_TRUE(StepUntil([&] { return Shown(tour + "NextButton") || !openHole().empty(); }, 10));
      ASSERT_TRUE(Press(Shown(tour + "NextButton") ? tour + "NextButton" : openHole()));
    }
  }
};

TEST_F(FirstRunRoadTest, TutorialThenMenuAndTheMapEndsTheReplays) {
  Launch();
  ASSERT_GT(StepUntilScene("GameScene", 8), 0) << "a first launch goes straight to the tutorial battle";
  EXPECT_TRUE(State()->isFirstTime);
  PlayTutorial();
  ASSERT_GT(StepUntilScene("LoadingGameScene", 2), 0);
  ASSERT_GT(StepUntilScene("MainScene", 6), 0);
  // What the tutorial's victory gave.
  EXPECT_EQ(State()->equipment.army[0], 0);
  EXPECT_EQ(State()->unitAttributes[29].collectedCards, 10);
  EXPECT_EQ(State()->cardAttributes[0].collectedCards, 10);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1);

  // Quit before the map: the tutorial again, from a fresh save.
  Quit();
  Launch();
  ASSERT_GT(StepUntilScene("GameScene", 8), 0);
  ASSERT_NE(Tutorial(), nullptr);
  EXPECT_EQ(Tutorial()->tutorialStep, 0);
  PlayTutorial();
  ASSERT_GT(StepUntilScene("MainScene", 8), 0);

  // The menu's tour leads to the play button; the map's first visit clears
  // the first-run flag and saves it.
  PlayMenuTour();
  ASSERT_EQ(ActiveScene(), "StageSelectScene");
  StepFrames(30);
  EXPECT_FALSE(State()->isFirstTime);
  const SaveFile::LoadReport saved = Saved();
  ASSERT_TRUE(saved.save.has_value());
  EXPECT_FALSE(saved.save->data.isFirstTime);
  EXPECT_EQ(saved.save->data.equipment.playerName, "Ana");
  // On the way the tour recruited the archer won in the tutorial (its cards
  // are kept) and made the first spell card available and equipped it (its
  // ten copies spent).
  const DatosAGuardar& d = saved.save->data;
  EXPECT_TRUE(d.unitAttributes[29].unlocked);
  EXPECT_EQ(d.unitAttributes[29].collectedCards, 10);
  EXPECT_EQ(d.equipment.army[0], 0);
  EXPECT_EQ(d.equipment.army[1], 29);
  EXPECT_TRUE(d.cardAttributes[0].unlocked);
  EXPECT_EQ(d.cardAttributes[0].collectedCards, 0);
  EXPECT_EQ(d.equipment.cards[0], 0);

  // From now on a launch goes to the menu and keeps the player.
  Quit();
  Launch();
  ASSERT_GT(StepUntilScene("MainScene", 6), 0);
  EXPECT_EQ(State()->equipment.playerName, "Ana");
  EXPECT_FALSE(State()->isFirstTime);
}

}  // namespace
