#pragma once
// The names of every message of the bus (NotificationCenter). The name is also
// the name of the handler that receives it. Payloads are given beside each name;
// "none" means the notification's data is empty.
namespace Msg {

// --- battle ---
// Boxed int: GAME_OVER_FORTRESS_DESTROYED or GAME_OVER_TIME_RAN_OUT.
inline constexpr const char* GameOver = "GameOver";
inline constexpr int GAME_OVER_TIME_RAN_OUT = 0;
inline constexpr int GAME_OVER_FORTRESS_DESTROYED = 1;
// None.
inline constexpr const char* GameSuccess = "GameSuccess";
// None offline; online a boxed bool naming the losing side.
inline constexpr const char* TimeOut = "TimeOut";
// None.
inline constexpr const char* TimeElixirUsed = "TimeElixirUsed";
// None offline; online a boxed bool naming the user's side.
inline constexpr const char* HealthElixirUsed = "HealthElixirUsed";
// Boxed bool: the caster is the player.
inline constexpr const char* UseCard_BurningSpirit = "UseCard_BurningSpirit";
inline constexpr const char* UseCard_FrozenSpirit = "UseCard_FrozenSpirit";
inline constexpr const char* UseCard_ToxicAtmosphere = "UseCard_ToxicAtmosphere";

// --- rewarded ads ---
// Text (std::string): the name of the reply message to post when the ad pays out.
inline constexpr const char* RewardRequest = "RewardRequest";
// Replies, all without payload.
inline constexpr const char* ReviveReward = "ReviveReward";
inline constexpr const char* GetDoubleReward = "GetDoubleReward";
inline constexpr const char* ShowAdReward = "ShowAdReward";
inline constexpr const char* GetResultNowReward = "GetResultNowReward";
inline constexpr const char* CollectDoubleAccumulatedReward = "CollectDoubleAccumulatedReward";
inline constexpr const char* ContinueShowAdReward = "ContinueShowAdReward";
inline constexpr const char* ContinueKnifeAdReward = "ContinueKnifeAdReward";
inline constexpr const char* ExtraRoundReward = "ExtraRoundReward";
// None: the requested ad was not ready or failed.
inline constexpr const char* AdError = "AdError";

// --- menus (all without payload) ---
inline constexpr const char* RefreshCoins = "RefreshCoins";
inline constexpr const char* RefreshMainInfo = "RefreshMainInfo";
inline constexpr const char* RefreshUserProfile = "RefreshUserProfile";
inline constexpr const char* ShowPotionsPanel = "ShowPotionsPanel";
inline constexpr const char* InternetConnectionReturn = "InternetConnectionReturn";
inline constexpr const char* OpenCanvasTesting = "OpenCanvasTesting";
inline constexpr const char* NewsletterSuccess = "NewsletterSuccess";
inline constexpr const char* NextWarriorsTutorialStep = "NextWarriorsTutorialStep";
inline constexpr const char* NextSpellsTutorialStep = "NextSpellsTutorialStep";

}  // namespace Msg
