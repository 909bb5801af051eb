#pragma once
// The one component that talks to the ads service. It keeps one interstitial
// and one rewarded ad loaded. A screen that pays for watching an ad posts
// "RewardRequest" with the name of the message it wants back; that message is
// posted once the ad has paid out, or "AdError" when no ad could be shown.
// Interstitials are shown by ShowInterestitial(). Showing an interstitial or
// paying a rewarded ad sets EstadoJuego::waitTime to 5.
//
// Made once in the first scene (RewardedVideo::Create) and kept across scene
// loads; a later copy destroys its own object.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <eng/core.h>

#include "Managers/NotificationCenter.h"
#include "Services/AdsService.h"
#include <eng/per_run.h>

class RewardedVideo : public eng::Component {
 public:
  static inline eng::PerRun<eng::Ref<RewardedVideo>> rewardedVideoInstance;
  // Makes the ads service for the component's object; empty: the desktop
  // stand-in (Services/DesktopAdsService.h).
  static inline eng::PerRun<std::function<std::unique_ptr<AdsService>(eng::GameObject* host)>> adsServiceFactory;

  // Battles between two interstitials, set after every ad shown or paid.
  static constexpr int kWaitTimeAfterAd = 5;

  std::shared_ptr<InterstitialAd> interstitialAd;
  std::string idInterestitial;
  std::optional<std::string> rewardType;
  std::shared_ptr<RewardedAd> rewardedAd;
  std::string idRewarded;

  // An object "RewardedVideo" with the component; null when one already runs.
  static RewardedVideo* Create();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

  void ShowInterestitial();

  AdsService* adsService() const { return ads_.get(); }

 private:
  void LoadInterstitialAd();
  void LoadRewardedAd();
  void OnRewardRequest(const Notification& n);
  void ShowRewardedAd();
  void OnUserEarnedReward();
  void RewardedFailure(const std::optional<AdServiceError>& error);
  void InterstitialFailure(const std::optional<AdServiceError>& error);
  void DropInterstitial();
  void DropRewarded();
  static void LogAdError(const char* adType, const std::optional<AdServiceError>& error);

  std::unique_ptr<AdsService> ads_;
  bool observing_ = false;
  // Only the answer to the latest load of each kind is kept.
  unsigned interstitialLoad_ = 0, rewardedLoad_ = 0;
  eng::Event<>::Token interstitialClosed_ = 0, rewardedClosed_ = 0;
  eng::Event<const AdServiceError&>::Token interstitialFailed_ = 0, rewardedFailed_ = 0;
};
