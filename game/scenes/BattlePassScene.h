#pragma once
// The battle pass screen "CanvasBattlePassScene": an overlay over the main
// menu (sorting order 50) run by ManageCanvasBattlePass.
//
//   CanvasBattlePass
//     Backdrop, Title, ButtonClose
//     BaseBattlePass (Star, Level, Caption)
//     BaseSliderBattlePass (Caption, Exp, Slider)
//     TimeLeft (Caption, Value)
//     FreeHeader, PremiumHeader       the two tracks' names, left of the list
//     RewardsContainer/Viewport/Content/Level_<n>   n = 1..101, the last one
//                                                   standing for the endless tail:
//       FreeReward, PremiumReward     the slots: Prize (Picture, Label, Check)
//       LevelHolder/Marker/Number
//       Lock (ShadeFree, ShadePremium, LockFree, LockPremium)
namespace scenes {

inline constexpr const char* kBattlePassScene = "CanvasBattlePassScene";

void RegisterBattlePassScene();

}  // namespace scenes
