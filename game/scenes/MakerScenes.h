#pragma once
// The screens of the maker's web services, overlays over the screen that
// opens them (sorting order 60):
//
//   "CanvasNewsletterScene" (NewsletterService), over the campaign map:
//     CanvasNewsletter
//       Veil
//       BaseNewsletter: Title, Body, EmailInput (Text, Placeholder),
//         Consent (Toggle/Checkmark, Label), ButtonPrivacy, ErrorText,
//         ButtonClose, ButtonSubmit
//       SuccessText (Label)
//
//   "CanvasSocialScene" (SocialService), over the main menu:
//     CanvasSocial
//       Veil
//       BaseSocial: Title, Links (ButtonInstagram, ButtonTwitter,
//         ButtonFacebook, ButtonWeb), CodeCaption, CodeInput (Text,
//         Placeholder), ButtonSubmit, ErrorText (Label), SuccessText (Label),
//         PromoCaption, CrossPromotion (CrossPromotionService: LoadingBar,
//         Slot0..Slot2, each Title, Picture), ButtonClose, Version
namespace scenes {

inline constexpr const char* kNewsletterScene = "CanvasNewsletterScene";
inline constexpr const char* kSocialScene = "CanvasSocialScene";

void RegisterMakerScenes();

}  // namespace scenes
