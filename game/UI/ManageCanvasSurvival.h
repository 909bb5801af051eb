#pragma once
// The survival entry screen: a panel inside the main menu where the abyss
// guide talks the player into the survival mode, and where a run is started.
// Each time the panel is shown it opens in one of three ways:
//
//   total world 0 (first world of the first lap)  the not-open text only; Next
//                                                 hides the panel
//   first open visit                              the four first-visit texts,
//                                                 one per Next, then the board
//   every later visit                             the instruction board drops
//                                                 in with a short text
//
// The board offers the start button while fewer than kDailyRuns runs were
// started today (EstadoJuego::numDailyGamesSurvival, set back to 0 on a new
// day); once they are spent it shows the used-up text instead and hides the
// start and tutorial buttons.
//
// Guarantees:
// - the first-visit flag is cleared and saved as the first open visit begins,
//   so it runs once even when the panel is closed before its last text;
// - a saved count at or above kDailyRuns (4, 5 or 99 alike) offers no start;
// - a start spends a run before it hands over: the count is raised and saved,
//   "RefreshMainInfo" is posted, then the loading scene is loaded with
//   survivalMode set and "SurvivalGameScene" as the next scene;
// - the texts are the authored ones of survival_texts.json, in the player's
//   language at the moment each is shown, typed out without a talking mouth.
//
// The board drop, in the panel's units (one unit is 100 reference pixels, as
// the menu's world is drawn): it starts 20 units above its parent's centre at
// scale 1, falls to 2 units above in 0.2 s while shrinking to 0.7, rises to
// 0.5 units above in 0.15 s while growing to 1.6, and settles at 1.5 in 0.05 s
// with the pop-up sound. All routines run on game time.
#include <eng/core.h>

#include <vector>

#include "Scriptables/SurvivalTexts.h"

class MultiLangTextController;

class ManageCanvasSurvival : public eng::Component {
 public:
  static constexpr int kDailyRuns = 4;
  static constexpr float kPixelsPerUnit = 100;
  // The board's drop: where it is (units above its parent's centre) and its
  // scale at the end of each move, with the move's seconds.
  struct DropMove {
    float unitsAbove;
    float scale;
    float seconds;
  };
  static constexpr DropMove kDropStart{20, 1, 0};
  static constexpr DropMove kDropFall{2, 0.7f, 0.2f};
  static constexpr DropMove kDropRise{0.5f, 1.6f, 0.15f};
  static constexpr float kSettledScale = 1.5f;
  static constexpr float kSettleSeconds = 0.05f;
  static constexpr float kPopupVolume = 0.4f;

  // ---- scene objects, in declaration order ----
  eng::Ref<eng::GameObject> baseInstructions;
  eng::Ref<eng::GameObject> dialogAbyssCharacter;
  eng::Ref<eng::GameObject> notReadyTextParent;
  eng::Ref<MultiLangTextController> notReadyText;
  eng::Ref<eng::GameObject> nextButton;                            // its click action is set by code
  std::vector<eng::Ref<eng::GameObject>> tutorialTextParents;     // SurvivalTexts::FIRST_VISIT_TEXTS
  std::vector<eng::Ref<MultiLangTextController>> tutorialTexts;  // one per panel
  std::vector<eng::Ref<MultiLangTextController>> genericTexts;   // each in a panel of its own (its parent)
  eng::Ref<MultiLangTextController> usedUpText;                  // in a panel of its own
  eng::Ref<eng::GameObject> startButton;
  eng::Ref<eng::GameObject> tutorialButton;
  int tutorialStep = 0;  // the first-visit text being shown, 0 to FIRST_VISIT_TEXTS
  // The authored texts (the loaded content's when not set).
  const SurvivalTexts* texts = nullptr;

  void OnEnable() override;

  // ---- button operations ----
  void NextStep();
  void ShowTutorial();
  void Button_StartGame();
  // Hides the whole panel (Next of the not-open text).
  void ClosePanel();

  // Shows the start and tutorial buttons, or hides both once today's runs are spent.
  void CheckDailyGames();

  eng::Routine ShowTutorialStep();
  eng::Routine DropInstructions();

  // The object a text sits in.
  static eng::GameObject* PanelOf(const MultiLangTextController* text);

 private:
  void Opening();
  const SurvivalTexts* Texts() const;
  // The next button now runs `action` alone.
  void BindNext(void (ManageCanvasSurvival::*action)());
  // Gives `label` the authored line in the player's language, then types it out.
  eng::Routine Say(MultiLangTextController* label, const SurvivalTexts::Line* line);
  void StartDrop();

  eng::Coroutine dropRoutine_, stepRoutine_;
};
