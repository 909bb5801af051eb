#pragma once
// The spin wheel "CanvasSpinWheelMinigame", opened over the campaign map
// (sorting order 100: over the map and its currency bar, under the prize
// overlay) and run by SpinWheel:
//
//   CanvasSpinWheel
//     Backdrop              the tent; the reveal's mask, it takes the taps meant for the map
//     Title
//     WheelOuter            the ring, pulsed by the buttons
//       Light_0..15/Cover   the lights and their lit covers
//       Wheel               the turning wheel
//         Sector_0..7       each a glow; its Icon (and Amount for coins)
//       Hub, Pointer
//     FairgroundHost        (scenes/FairgroundHost.h)
//     ButtonBoost, ButtonStop, ButtonExit, ButtonExtraRound
//     Confetti<Left|Right|CenterDown|Center|CenterUp>
//     AdCoinsReward, NoAdsAvailablePanel/Panel/ButtonClose
//     FadeOverlay           the reveal's veil
namespace scenes {

void RegisterSpinWheelScene();

}  // namespace scenes
