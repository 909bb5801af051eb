#pragma once
// The seven days' rewards screen "CanvasRewardsScene": an overlay over the
// main menu (sorting order 50) run by ManageCanvasDailyRewards.
//
//   CanvasRewards
//     Backdrop, Title, ButtonClose, Subtitle
//     BaseDays/Day_<i>        i = 0..6, in day order
//       Card: Day, Prize, Amount, ClaimedMark, ButtonClaim, Cover (last)
namespace scenes {

void RegisterRewardsScene();

}  // namespace scenes
