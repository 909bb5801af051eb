#pragma once
// The ads service of the desktop game: no network, no ad network. A "loaded"
// ad is shown as a full-screen overlay with a short countdown and a Skip
// button; watching to the end pays the reward, skipping pays nothing. The
// settings (or a test) can make it have no ad to load, or make every ad fail
// when shown. Callbacks are queued and delivered from the Update of its own
// component, so they always reach the game on the main thread in a frame.
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <eng/core.h>

#include "Services/AdsService.h"
#include <eng/per_run.h>

class MultiLangTextController;

enum class DesktopAdsMode {
  Ready,   // ads load and play
  NoFill,  // no ad is ever available: every load reports an error
  Fail,    // ads load, but fail as soon as they are shown
};

struct DesktopAdsSettings {
  DesktopAdsMode mode = DesktopAdsMode::Ready;
  double seconds = 5;  // length of the countdown, in real seconds

  static constexpr double kMaxSeconds = 60;

  // Reads "desktopAds" ("ready", "none" or "fail") and "desktopAdSeconds" (a
  // number of seconds, 0 to 60) from the JSON settings file. A missing file or
  // key keeps the default; an unreadable file or a bad value keeps the default
  // and logs a warning.
  static DesktopAdsSettings Load(const std::filesystem::path& file);
  // <persistent data folder>/settings.json
  static std::filesystem::path DefaultFile();
};

namespace desktop_ads {

// What the service, its ads and its component share.
struct State {
  // Callbacks waiting for the next frame. Posting may come from any thread.
  void Post(std::function<void()> fn);
  std::vector<std::function<void()>> TakePending();
  size_t PendingCount();

  std::mutex mutex;
  std::deque<std::function<void()>> pending;

  DesktopAdsSettings settings;
  bool alive = true;

  // The ad on screen, if any.
  std::shared_ptr<LoadedAd> showing;
  std::function<void()> reward;  // empty for an interstitial
  double startedAt = 0;
  double seconds = 0;
  int shownSecond = -1;
  eng::Ref<eng::GameObject> overlay;
  eng::Ref<MultiLangTextController> countdownLabel;

  // A full-screen ad holds the game, as the system does with an app under an
  // ad: game time stands still from the moment it shows until it closes.
  void HoldGame();
  void ReleaseGame();
  bool holding = false;
  float heldTimeScale = 1;
};

}  // namespace desktop_ads

// Drives the shared state each frame: delivers the queued callbacks, then runs
// the countdown of the ad on screen.
class DesktopAdPlayer : public eng::Component {
 public:
  std::shared_ptr<desktop_ads::State> state;

  void Update() override;
  // Takes the ad off the screen; `paid` pays its reward first. Both events are
  // queued for the next frame.
  void Finish(bool paid);

 private:
  void RefreshCountdown(double remaining);
};

class DesktopAdsService : public AdsService {
 public:
  // When set, used in place of the settings file (tests).
  static inline eng::PerRun<std::optional<DesktopAdsSettings>> settingsOverride;

  // Its component lives on a child "DesktopAds" of `host`, whose life it shares.
  explicit DesktopAdsService(eng::GameObject* host);
  ~DesktopAdsService() override;

  void Initialize(std::function<void()> onComplete) override;
  void LoadInterstitial(const std::string& adUnitId, const AdRequest& request,
                        LoadCallback<InterstitialAd> onLoaded) override;
  void LoadRewarded(const std::string& adUnitId, const AdRequest& request,
                    LoadCallback<RewardedAd> onLoaded) override;

  // The settings in force: the override when set, else those of the file read
  // when the service was made.
  DesktopAdsSettings settings() const;
  DesktopAdPlayer* player() const { return player_.get(); }
  // Texts of the overlay.
  static constexpr const char* kOverlayName = "AdOverlay";
  static constexpr const char* kSkipButtonName = "SkipButton";
  static constexpr const char* kCountdownName = "Countdown";

 private:
  template <class Ad, class Concrete>
  void Load(const std::string& adUnitId, LoadCallback<Ad> onLoaded);

  std::shared_ptr<desktop_ads::State> state_;
  DesktopAdsSettings fileSettings_;
  eng::Ref<DesktopAdPlayer> player_;
};
