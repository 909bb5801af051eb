#pragma once
// The treasure chest screen, opened over the main menu. The chest (the bank,
// EstadoJuego::bank) fills with coins on the game clock up to its capacity;
// here the player collects it, collects it doubled after a rewarded ad once
// it is full, and buys income and capacity levels. On the first visit the
// bank master talks through a four-line introduction.
//
// Guarantees:
// - the plain collection is offered from 10 whole 5-second ticks (50 s) after
//   the last collection on, never before, whatever the chest holds;
// - the doubled collection is offered only while the chest is full; it pays
//   twice the chest and 10 ad coins when the ad's reply arrives, nothing when
//   the ad fails (the no-ads panel shows instead);
// - a refused upgrade plays the refusal sound and changes nothing;
// - every change is saved at once and redraws the currency bar and the menu;
// - the introduction runs once in the player's lifetime: its flag is cleared
//   and saved as it begins.
// Both refresh routines step once per second of real time.
#include <eng/animation.h>
#include <eng/audio.h>
#include <eng/core.h>
#include <eng/ui.h>

#include <memory>
#include <string>
#include <vector>

class MultiLangTextController;

class ManageCanvasTreasure : public eng::Component {
 public:
  using Clip = std::shared_ptr<eng::AudioClip>;

  static constexpr const char* kSceneName = "CanvasTreasureScene";
  // The plain collection waits this many whole ticks after the last one.
  static constexpr int kTicksBetweenCollections = 10;
  static constexpr int kDoubleCollectAdCoins = 10;
  static constexpr int kTutorialSteps = 4;

  // ---- scene objects, in declaration order ----
  eng::Ref<eng::Canvas> canvasComp;
  eng::Ref<eng::Text> incomeText, incomePriceText;
  eng::Ref<eng::GameObject> incomeButton;
  std::vector<eng::Ref<eng::GameObject>> incomeButtonChilds;  // 0: the maximum mark
  eng::Ref<eng::Text> capacityText, capacityPriceText;
  eng::Ref<eng::GameObject> capacityButton;
  std::vector<eng::Ref<eng::GameObject>> capacityButtonChilds;  // 0: the maximum mark
  eng::Ref<eng::Text> accumulatedText;
  eng::Ref<eng::GameObject> collectAccumulatedButton;
  eng::Ref<eng::GameObject> collectDoubleAccumulatedButton;
  std::string collectVFX;  // template key, made under the screen at each collection
  Clip successBuySFX, failedBuySFX, treasureSFX;
  eng::Ref<eng::GameObject> noAdsAvailablePanel;
  eng::Ref<eng::Animation> adCoinsReward;
  eng::Ref<eng::GameObject> basePanel, panelTutorial;
  eng::Ref<eng::GameObject> nextButton;
  eng::Ref<eng::GameObject> bankMasterMouth;
  std::vector<eng::Ref<eng::GameObject>> textParents;             // one bubble per step
  std::vector<eng::Ref<MultiLangTextController>> tutorialTexts;  // one text per step
  int tutorialStep = 0;

  void Start() override;
  void OnEnable() override;
  void OnDestroy() override;

  void RefreshCanvasInfo();
  void CheckMaxLevels();

  // ---- button operations ----
  void Button_IncomeLevelUp();
  void Button_CapacityLevelUp();
  void Button_CollectAccumulated();
  void Button_CollectDoubleAccumulated_Request();
  void NextStep();
  void UnloadScene();

  // ---- message handlers ----
  void CollectDoubleAccumulatedReward();
  void AdError();

  eng::Routine ShowDialog();

 private:
  void UpgradeSuccess();
  void UpgradeError();
  void AfterCollection();
  eng::Routine CollectButtonRoutine();
  eng::Routine ChestRoutine();
  eng::Routine TypeText(int step);

  eng::Coroutine collectRoutine_, chestRoutine_;
};
