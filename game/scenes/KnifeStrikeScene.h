#pragma once
// The knife-throwing game "CanvasKnifeStrikeMinigame": an overlay over the
// campaign map (sorting order 50) run by KnifeGameController.
//
//   CanvasKnifeStrike
//     Backdrop (the tent; the reveal's filled picture)
//     Field (play-field units: one unit is 100 pixels)
//       TargetSpawnPosition/<target>(Disc, Flash, Tomato_i, stuck knives)
//       KnifeSpawnPosition/<knife>
//     FairgroundHost (the host and its bubble)
//     RoundPlate, RoundTitle, CoinsPanel (CoinsIco, CoinsText), Lifes (Life_0..2),
//     PanelKnives (Icon, Count)
//     ConfettiLeft, ConfettiRight, ConfettiCenter
//     MissedText, GameOverText, NextRoundText
//     ButtonExit, ButtonExtraRound (Text, Ad)
//     AdCoinsReward, NoAdsAvailablePanel/Panel/ButtonClose
//     FlashEffect, Reveal (Overlay)
//
// Templates made from knife_game.json when the scene is built: the knife
// "knife/Knife", one target per authored target "knife/target/<name>" in
// its order, and the effects "knife/fx/*".
#include <string>

namespace scenes {

inline constexpr const char* kKnifeTemplate = "knife/Knife";
std::string KnifeTargetTemplate(const std::string& targetName);

void RegisterKnifeStrikeScene();

}  // namespace scenes
