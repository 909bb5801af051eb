#pragma once
// The training rooms screen, opened over the main menu. Eight rooms, shown one
// at a time; a room opens at its battle-pass level. In an open, free room the
// player picks an owned unit that trains nowhere else and one of its four
// attributes below training level 6; three hours of game clock later the
// result is collected: that attribute's training level rises by one and the
// room is free again. Up to three times a day a rewarded ad finishes a
// training at once and pays 10 ad coins. A trainer greets the player with a
// random line; on the first visit he talks through a three-line introduction.
//
// Guarantees:
// - every change of a room is saved at once (start, collection, the unlocks
//   made at each opening), so a training survives a restart;
// - a room is drawn locked only while it is free and the pass is below its
//   level: a training started before the pass was reset stays collectable;
// - the countdown reads the game clock once per second of real time; the
//   result can be collected once the clock is past start + 3 h, not at it;
// - a failed or missing ad pays nothing and leaves the room training.
//
// Room object n (child n of roomsContainer), by position:
//   0  frame; its child 0 is the attribute icon of a busy room
//   1  the time text
//   2  the unit holder: child 0 the empty slot that opens the selection; the
//      picture of the unit in training becomes child 1
//   3  the get-result button
//   4  the finish-now button
//   last  the lock overlay
#include <eng/animation.h>
#include <eng/audio.h>
#include <eng/core.h>
#include <eng/ui.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Domain/AttrTypes.h"
#include "Domain/TrainingRoom.h"
#include "Scriptables/TrainingTexts.h"

class MultiLangTextController;
class Unit;

class ManageCanvasTraining : public eng::Component {
 public:
  using Clip = std::shared_ptr<eng::AudioClip>;

  static constexpr const char* kSceneName = "CanvasTrainingScene";
  static constexpr int kTrainingHours = 3;
  static constexpr int kMaxDailyFinishNow = 3;
  static constexpr int kFinishNowAdCoins = 10;
  static constexpr int kMaxTrainingLevel = 6;
  // What a free room's time text reads.
  static constexpr const char* kFullTime = "03:00:00";

  // ---- scene objects, in declaration order ----
  eng::Ref<eng::Canvas> canvasComp;
  eng::Ref<eng::GameObject> roomsContainer;
  eng::Ref<eng::GameObject> trainingSelectionContainer;
  eng::Ref<eng::GameObject> prevButton, nextButton, closeButton;
  eng::Ref<eng::GameObject> startButton;
  eng::Ref<eng::GameObject> upgradablePropsButtonsContainer;  // child k = attribute k
  eng::Ref<eng::GameObject> selectedWarriorSlot;
  eng::Ref<eng::GameObject> selectCategoryButtons;
  std::vector<eng::Ref<eng::GameObject>> scrollViews;  // 3 lists of training cards
  eng::Ref<eng::GameObject> panelTrainingCompleted;
  eng::Ref<eng::GameObject> trainingCompletedAttrTypesImages;  // child k = attribute k
  eng::Ref<eng::GameObject> unitTrainingCompleted;             // two fixed children; the card becomes child 2
  eng::Ref<eng::GameObject> tutorialPanel;
  eng::Ref<eng::GameObject> nextDialogButton;
  std::vector<eng::Ref<eng::GameObject>> tutorialTextParents;
  std::vector<eng::Ref<MultiLangTextController>> tutorialTexts;
  eng::Ref<eng::GameObject> trainingMasterMainChar;
  eng::Ref<eng::GameObject> trainingMasterTutorialMouth, trainingMasterMouth;
  std::vector<eng::Ref<MultiLangTextController>> genericTexts;  // each inside its frame
  eng::Ref<eng::GameObject> noAdsAvailablePanel;
  eng::Ref<eng::Animation> adCoinsReward;
  std::string disabledButtonSprite, enableButtonSprite;
  std::string health, attack, defense, speed;
  Clip startTrainingSFX, endTrainingSFX;

  // ---- state of the visit ----
  int unitSelected = -1;  // unit id chosen for the next training; -1 none
  std::optional<UnitAttrTypes> attrTypeSelected;
  eng::Ref<eng::GameObject> scrollViewSelected;
  int trainingCompletedAttrTypeSelected = 0;
  int tutorialStep = 0;

  // The authored lines behind tutorialTexts and genericTexts (same order),
  // used to switch them to the player's language; the content's when unset.
  const TrainingTexts* texts = nullptr;

  void Start() override;
  void OnEnable() override;
  void OnDestroy() override;

  // ---- button operations ----
  void UnitSlotButton();
  void UnitSlotCancelButton();
  void SelectUnitButton(eng::Button* button);
  void DeselectUnitButton();
  void SelectPropButton(int attr);
  void DeselectPropButton();
  void StartTrainingButton();
  void GetResultButton();
  void GetResultNowButton();
  void NextStep();
  void UnloadScene();
  // Previous (-1) and next (+1) room, wrapping around.
  void ShowNeighbourRoom(int step);
  // Tab n of the unit lists.
  void ShowUnitList(int list);

  // ---- message handlers ----
  void GetResultNowReward();
  void AdError();

  // ---- drawing ----
  void UnlockTrainingRooms();
  void LoadCanvas();
  // The index of the first active room object; 0 when none is active.
  int GetActualRoomIndex() const;
  // Shows room object n only.
  void ShowRoom(int n);

  // The frame a greeting or dialog text sits in (its parent).
  static eng::GameObject* FrameOf(const MultiLangTextController* label);
  // hh:mm:ss of a span of whole seconds (negative spans read 00:00:00).
  static std::string FormatRemaining(long long seconds);

  eng::Routine ShowDialog();

 private:
  void AddListenersToUnitButtons();
  void CheckStartButtonEnabled();
  void CheckLockedUnlockedRooms();
  void CheckRoomsOnTraining();
  void CheckMaxTrainingProps(const Unit& unit);
  void StartCountdowns();
  void LockRoom(eng::GameObject* room);
  void UnlockRoom(eng::GameObject* room);
  void RoomFree(eng::GameObject* room);
  void RoomOnTraining(eng::GameObject* room, const TrainingRoom& training);
  void SetScrollViewActive();
  // The chosen unit's training level on each attribute button; none: cleared.
  void ShowTrainingLevels(const Unit* unit);
  void ShowGreeting();
  void SetRoomsViewActive(bool on);
  // The label in the player's language, from its authored line when there is one.
  static void SwitchLanguage(MultiLangTextController* label, const std::vector<TrainingTexts::Line>* lines,
                             std::size_t index);
  const TrainingTexts* Texts() const;
  eng::GameObject* GetUnitImageFromScrollButton(int unitId) const;
  std::string AttrSprite(std::optional<UnitAttrTypes> attr) const;

  eng::GameObject* DialogFrame(int index) const;

  eng::Routine TypeDialogText(int index);
  eng::Routine CountdownTrainingRoom(int numRoom);
  eng::Routine EndTraining(int unitId, int numRoom);
};
