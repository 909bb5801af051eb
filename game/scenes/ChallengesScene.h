#pragma once
// The challenges screen "CanvasChallengesScene": an overlay over the main
// menu (sorting order 50) run by ManageCanvasChallenges.
//
//   CanvasChallenges
//     Backdrop, DailyTitle, WeeklyTitle, ButtonClose
//     ButtonDaily, ButtonWeekly          the tabs; the one of the list on show is hidden
//     DailyTimeLeft (Label, Value, TimeOut), WeeklyTimeLeft (Label, Value)
//     Lists/DailyContent/Challenge_<i>, Lists/WeeklyContent/Challenge_<i>   i = 0..7:
//       Description, ProgressBar (Fill Area/Fill, Progress), ButtonObtain, Check,
//       Reward (Coin, Amount)
namespace scenes {

inline constexpr const char* kChallengesScene = "CanvasChallengesScene";

void RegisterChallengesScene();

}  // namespace scenes
