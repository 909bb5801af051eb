#pragma once
// The profile shop "CanvasAvatarShopScene": an overlay over the main menu
// (sorting order 50) run by ManageCanvasAvatarShop.
//
//   CanvasAvatarShop
//     Backdrop, Title, ButtonClose, Purse (Coins: Icon, Text)
//     Nickname: Label, NicknameInput (Text, Placeholder), ButtonBuyNickname
//       (Text, Price), Hint
//     Pictures/Viewport/Content/Picture_<i>: Avatar, Equipped, ButtonEquip,
//       ButtonBuy (Icon, Price), Lock (Icon, Label, Needed)
//     Titles/Viewport/Content/Title_<i>: Name, Equipped, ButtonEquip,
//       ButtonBuy (Icon, Price), Lock (Icon, Label, Needed)
namespace scenes {

inline constexpr const char* kAvatarShopScene = "CanvasAvatarShopScene";

void RegisterAvatarShopScene();

}  // namespace scenes
