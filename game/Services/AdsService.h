#pragma once
// What the game needs of an ads service: initialise it, load an interstitial or
// a rewarded ad for an ad unit, ask a loaded ad whether it can be shown, show
// it, follow its full-screen closed and failed events, and destroy it.
// Every callback and event of a service is delivered on the main thread, in a
// frame of the engine, never inside the call that asked for it.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <eng/core.h>

// An error of the ads service, with its text form.
struct AdServiceError {
  std::string message;
  const std::string& GetMessage() const { return message; }
};

// The targeting of an ad request; the game always sends the empty default.
struct AdRequest {};

// A loaded ad. Subscribe to its events with Add (token) and Remove(token).
class LoadedAd {
 public:
  virtual ~LoadedAd() = default;
  // True while the ad is loaded, not shown yet and not destroyed.
  virtual bool CanShowAd() const = 0;
  // Releases the ad; an ad on screen is taken off it without further events.
  virtual void Destroy() = 0;

  eng::Event<> OnAdFullScreenContentClosed;
  eng::Event<const AdServiceError&> OnAdFullScreenContentFailed;
};

class InterstitialAd : public LoadedAd {
 public:
  virtual void Show() = 0;
};

class RewardedAd : public LoadedAd {
 public:
  // onUserEarnedReward runs when the user has watched enough to be paid (before
  // the closed event); never when the ad is left early or fails.
  virtual void Show(std::function<void()> onUserEarnedReward) = 0;
};

class AdsService {
 public:
  template <class Ad>
  using LoadCallback = std::function<void(std::shared_ptr<Ad> ad, std::optional<AdServiceError> error)>;

  virtual ~AdsService() = default;
  virtual void Initialize(std::function<void()> onComplete) = 0;
  // The callback gets the ad and no error, or no ad and the load error.
  virtual void LoadInterstitial(const std::string& adUnitId, const AdRequest& request,
                                LoadCallback<InterstitialAd> onLoaded) = 0;
  virtual void LoadRewarded(const std::string& adUnitId, const AdRequest& request,
                            LoadCallback<RewardedAd> onLoaded) = 0;
};
