#pragma once
// The Oracles "CanvasOraclesScene": an overlay over the main menu run by
// ManageCanvasOracles and its CanvasOraclesEffects (both on CanvasOracles).
//
//   CanvasOracles
//     Backdrop, Ambience (sparkles)
//     OracleCanvas
//       UpgradesPerRound             the coin factor of each round
//       BaseRounds/{Plate, Title, Prev, Current, Next}
//       BaseParticles                the rays behind a prize just won
//       BaseCards/Card_0..Card_3     each a button with its Turn/{face}
//       BaseRewards/{Title, Content/<entries>, ButtonCollect}
//       BaseBonus/{Title, Content/Bonus_0..Bonus_11/{Highlight, Plate, Text}}
//       ButtonHelp
//     StartPanel/{Master/Mouth, Bubble/{Saying_0..2, DailyLimit}/Text,
//                 ButtonStart, ButtonClose}
//     BaseGameOver/{Gradient, Title, AdCoins/{Icon, Text}, ButtonGiveUp,
//                   ButtonContinue/{Text, AdIco, Price/{Icon, Text}}}
//     AdCoinsReward
//     BaseGetPrizes/{Box/{Text, ButtonConfirm, ButtonCancel}}
//     NoAdsAvailablePanel
//     TutorialPanel/{Veil, Master/Mouth, Page_0..3/Text, ButtonNext, ButtonClose}
namespace scenes {

inline constexpr const char* kOraclesScene = "CanvasOraclesScene";

// Template keys of the cards' faces and of a collected-prize entry.
inline constexpr const char* kOraclesCoinsFace = "oracles/CoinsFace";
inline constexpr const char* kOraclesRelicFace = "oracles/RelicFace";
inline constexpr const char* kOraclesDeathFace = "oracles/DeathFace";
inline constexpr const char* kOraclesPrizeElement = "oracles/PrizeElement";

void RegisterOraclesScene();

}  // namespace scenes
