#pragma once
// The first-run battle with its tutorial: the battle fixture with the
// first-run flag kept, helpers to reach the tutorial's widgets by path and to
// play through its steps.
#include <eng/ui.h>

#include <string>

#include "../Battle/battle_fixture.h"
#include "Game/ManageGameCards.h"
#include "Game/ManageGameTutorial.h"
#include "Managers/Messages.h"

class TutorialFixture : public BattleFixture {
 protected:
  static constexpr const char* kCanvas = "CanvasTutorial";

  void SetUp() override {
    BattleFixture::SetUp();
    // The loading scene the tutorial leaves through (a stand-in here).
    eng::SceneManager::Register("LoadingGameScene", [](eng::Scene&) {});
    state->isFirstTime = true;
    state->equipment.playerName = "Guerrero1234";
    game = nullptr;
    tutorial.reset();
  }

  // Builds the first-run battle (unless built already) and runs its first frame.
  ManageGameTutorial* StartTutorial() {
    if (!game) BuildBattle();
    StepFrames(1);
    tutorial = eng::FindObjectOfType<ManageGameTutorial>(true);
    return tutorial.get();
  }

  static eng::GameObject* Find(const std::string& path) {
    return eng::UiTest::FindPath(std::string(kCanvas) + "/" + path);
  }
  static bool Click(const std::string& path) { return eng::UiTest::ClickPath(std::string(kCanvas) + "/" + path); }
  static bool Active(const std::string& path) {
    eng::GameObject* go = Find(path);
    return go && go->activeInHierarchy();
  }

  // The part of a typed label that is already visible.
  static std::string Visible(const eng::Text* text) {
    const std::string& s = text->text;
    return s.substr(0, s.find("<color=#FFFFFF00>"));
  }

  // Types into the nickname field as the player does: a tap, then the keys.
  void TypeNickname(const std::string& typed) {
    eng::GameObject* field = Find("IntroStep/NicknameInput");
    ASSERT_NE(field, nullptr);
    eng::UiTest::Tap(*eng::UiTest::ScreenCenter(field));
    eng::Input::PushText(typed);
    StepFrames(1);
  }

  // Waits (in frames) for the typing to switch `path` on.
  bool WaitFor(const std::string& path, double maxSeconds = 20) {
    return StepUntil([&] { return Active(path); }, maxSeconds);
  }

  // Name and avatar chosen and confirmed; the first narrator line is on.
  void PassIntro() {
    tutorial->nicknameInput->SetText("Ana");
    ASSERT_TRUE(Click("IntroStep/Avatar1"));
    ASSERT_TRUE(Click("IntroStep/SetAvatarAndNameButton"));
  }

  // Plays the tutorial on to the given step with the player's taps.
  void PlayTo(int step) {
    if (tutorial->tutorialStep == 0) PassIntro();
    const char* button[] = {"NextButton",        "NextButton",      "NextButton",
                            "UpgradeManaButton", "InstatiateWarriorButton"};
    while (tutorial && tutorial->tutorialStep < step) {
      const int s = tutorial->tutorialStep;
      if (s < 5) {
        ASSERT_TRUE(WaitFor(button[s])) << "step " << s;
        ASSERT_TRUE(Click(button[s])) << "step " << s;
      } else if (s == 5 || s == 6) {
        ASSERT_TRUE(StepUntil([&] { return tutorial->tutorialStep > s; }, 20)) << "step " << s;
      } else if (s == 7 || s == 8) {
        const char* path = s == 7 ? "ShowCardsButton" : "UseSpellButton";
        ASSERT_TRUE(WaitFor(path)) << "step " << s;
        ASSERT_TRUE(Click(path)) << "step " << s;
      } else {
        // From the free battle on the result screen hands over; the story has next buttons.
        if (s == 9) {
          tutorial->NextStep();
        } else {
          ASSERT_TRUE(WaitFor("NextButton")) << "step " << s;
          // The last tap leaves the scene at once, taking the button with it.
          const bool clicked = Click("NextButton");
          if (s < ManageGameTutorial::LAST_STEP - 1) {
            ASSERT_TRUE(clicked) << "step " << s;
          }
        }
      }
    }
  }

  eng::Ref<ManageGameTutorial> tutorial;
};
