#pragma once
// The ad shop "CanvasAdCoinsShopScene": an overlay over the main menu
// (sorting order 50) run by ManageCanvasAdShop.
//
//   CanvasAdShop
//     Backdrop, Title, ButtonClose
//     Purse (AdsCoins, TimeElixir, HealthElixir: each Icon and Text)
//     Videos: Picture, Available/Count, Reward, TimeToNext/Time, ButtonWatchAd
//     Offers/Offer_<product>: Picture, Name, Price/Text, ButtonBuy (its Text)
//       product = TimeElixir, HealthElixir, UnitCard, SpellCard, Chest,
//                 DoubleCoins, DoubleExp
//     AdCoinsReward, NoAdsAvailablePanel/Panel/ButtonClose
namespace scenes {

inline constexpr const char* kAdShopScene = "CanvasAdCoinsShopScene";

void RegisterAdShopScene();

}  // namespace scenes
