#pragma once
// The training rooms screen "CanvasTrainingScene": an overlay over the main
// menu (sorting order 50) run by ManageCanvasTraining.
//
//   CanvasTraining
//     Backdrop, Title
//     TrainingMaster          the trainer; Mouth; Greeting_<i> frames with their text
//     Rooms/Room_<n>          n = 0..7, one shown at a time:
//       Frame (AttrIcon, Title, Requirement), Time, UnitHolder/ButtonUnitSlot,
//       ButtonGetResult, ButtonFinishNow, Lock
//     ButtonPrevRoom, ButtonNextRoom, ButtonClose
//     TrainingSelection       the unit lists, the chosen unit, the attributes:
//       SelectCategoryButtons/ButtonList0..2, UnitLists/UnitList0..2,
//       SelectedWarriorSlot, AttributeButtons/Attr_<k>, ButtonCancel,
//       ButtonStartTraining
//     PanelTrainingCompleted/Panel (UnitTrainingCompleted, AttrImages)
//     AdCoinsReward, NoAdsAvailablePanel/Panel/ButtonClose
//     TutorialPanel (TrainingMaster, DialogFrame_0..2, ButtonNextDialog)
namespace scenes {

inline constexpr const char* kTrainingScene = "CanvasTrainingScene";

void RegisterTrainingScene();

}  // namespace scenes
