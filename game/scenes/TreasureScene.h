#pragma once
// The treasure chest screen "CanvasTreasureScene": an overlay over the main
// menu (sorting order 50) run by ManageCanvasTreasure.
//
//   CanvasTreasure
//     Backdrop, Title, ButtonClose
//     BasePanel
//       ChestPanel: Chest (filling or full), Caption, Accumulated/Text,
//         ButtonCollect, ButtonCollectDouble, Hint
//       IncomePanel, CapacityPanel: Icon, Title, Value, Unit,
//         Button<Income|Capacity>Up (MaxMark, Caption, Coin, Price)
//     AdCoinsReward, NoAdsAvailablePanel/Panel/ButtonClose
//     PanelTutorial (BankMaster/Mouth, Bubble_0..3/Text, ButtonNext)
namespace scenes {

void RegisterTreasureScene();

}  // namespace scenes
