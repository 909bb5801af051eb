#pragma once
#include <eng/audio.h>
#include <eng/core.h>
#include <eng/ui.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Domain/PrizeUnit.h"
#include <eng/per_run.h>

class MultiLangTextController;

// The campaign map: one world at a time, drawn in one of six map styles, with
// its 35 stops along a horizontally scrolling path (26 levels, the boss last,
// four spin-wheel and five knife-throwing stops). Tapping a reached level
// opens the level panel with both armies and spell cards; its fight button
// starts the battle through the loading screen. The map also offers the bonus
// battle, the motivation panel, the rating and the newsletter reward, and it
// is where the first-run flag is cleared.
//
// A level stop button holds three markers as children 0 (current), 1 (locked)
// and 2 (completed); a knife stop's child 0 is its playable look; each style
// holds exactly 35 active stop buttons in path order.
class ManageStageSelectScene : public eng::Component {
 public:
  // The template of the arrow that marks the current level.
  static constexpr const char* ARROW_TEMPLATE = "map/LevelArrow";

  // ---- scene references, in declaration order ----
  std::string arrowTemplate = ARROW_TEMPLATE;
  eng::Ref<eng::GameObject> firstTimeCanvas;
  eng::Ref<MultiLangTextController> currentWorldText;
  eng::Ref<eng::ScrollRect> scrollView;
  std::vector<eng::Ref<eng::GameObject>> worldStyles;  // 6
  std::vector<eng::Ref<eng::Image>> bossPortraits;      // each style's boss stop portrait
  std::vector<std::string> bossPictures;                // each world's boss portrait (world within a lap)
  eng::Ref<eng::GameObject> panelReview;
  eng::Ref<eng::GameObject> newsletterButton;
  eng::Ref<eng::GameObject> epicModeBG;
  eng::Ref<eng::GameObject> epicModeText;
  std::vector<eng::Ref<eng::GameObject>> buttonBonus;
  eng::Ref<eng::GameObject> infoLevelPanel;
  // The panel caption's object: the label of its child 0 shows the level.
  eng::Ref<eng::GameObject> worldLevelNumbers;
  // Four slots each (children 0 to 3); a slot shows one card image as its child.
  eng::Ref<eng::GameObject> enemyArmyContainer;
  eng::Ref<eng::GameObject> playerArmyContainer;
  eng::Ref<eng::GameObject> enemySpellsContainer;
  eng::Ref<eng::GameObject> playerSpellsContainer;
  eng::Ref<eng::GameObject> textEnemyNoSpell;
  eng::Ref<eng::GameObject> textPlayerNoSpell;
  eng::Ref<eng::GameObject> motivationPanel;
  std::vector<eng::Ref<eng::GameObject>> motivationTexts;  // one per world
  std::vector<PrizeUnit> prizePool;
  std::shared_ptr<eng::AudioClip> fightSFX;

  // ---- state of the visit ----
  int currentWorldIndex = 0;  // the total world, 0-based
  eng::Ref<eng::GameObject> currentWorld;
  int numLevel = 0;  // 1-based level in its world of the level last opened in the panel
  bool reviewInProgress = false;
  int tmpMinigameIndex = -1;
  int tmpMinigameIndexLevelOnWorld = 0;
  eng::Ref<eng::Button> tmpMinigameButton;

  // ---- platform services ----
  // The in-app review flow. requestReviewFlow asks the platform for a flow and
  // later calls `answer(error)`; launchReviewFlow shows it and later calls
  // `ended()`. On this desktop the flow is the store's review page in the
  // browser: the request answers without error when that page is an https:
  // address (the setting "storeReviewAddress"), and the launch opens it and
  // ends at once. Tests put their own platform here.
  static void DesktopRequestReviewFlow(std::function<void(bool error)> answer);
  static void DesktopLaunchReviewFlow(std::function<void()> ended);
  static inline eng::PerRun<std::function<void(std::function<void(bool error)> answer)>> requestReviewFlow =
      &DesktopRequestReviewFlow;
  static inline eng::PerRun<std::function<void(std::function<void()> ended)>> launchReviewFlow =
      &DesktopLaunchReviewFlow;

  // ---- lifecycle ----
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void OnDestroy() override;

  // ---- bound to the map's controls ----
  // Hides the level panel and every slot of its four containers.
  void Button_CloseCanvasInfo();
  // Opens the army (warriors true) or spell-card screen over the map, with the currency bar.
  void LoadMainSceneAndOpenCanvas(bool warriors);
  // The level panel's fight button.
  void LoadGameScene();
  // The bonus-level button.
  void LoadBonusGameScene();
  // The back button: to the main menu.
  void LoadMainScene();
  // A star button of the rating panel.
  void Button_Rate(int stars);
  // The newsletter button.
  void Button_Subscribe();
  // Shows the newsletter button when the player has not subscribed, has passed
  // the fourth world and the game clock is known.
  void CheckNewsletterButton();
  // Begins the in-app review flow.
  void ShowInAppReview();

  // ---- the map's steps ----
  void SetButtons();
  void CheckMotivationPanel();
  void CheckRateButton();
  void NewsletterSuccess();
  void OnSceneUnloaded(const std::string& sceneName);
  // The level panel for campaign level `levelIndex`.
  void OpenLevelPanel(int levelIndex);
  void DrawArmies();
  void DrawSpells();

 private:
  void SetLevelButton(eng::Button* button, int indexLevelOnWorld);
  void SetFinalButton(eng::Button* button, int indexLevelOnWorld);
  void SetSpinWheelButton(eng::Button* button, int stopIndex, int indexLevelOnWorld);
  void SetKnivesButton(eng::Button* button, int stopIndex, int indexLevelOnWorld);
  void OpenMinigame(bool spinWheel, eng::Button* button, int stopIndex, int indexLevelOnWorld);
  void PlaceArrow(eng::GameObject* parent, eng::Vector3 scale);
  // The stop buttons of the active style, in hierarchy order.
  std::vector<eng::Button*> StopButtons() const;
  eng::Routine LoadBattle();
  eng::Routine ReviewFlow();

  eng::Event<eng::Scene&>::Token unloadedToken_ = 0;
  bool battleStarting_ = false;
};
