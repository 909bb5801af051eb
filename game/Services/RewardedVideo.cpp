/*
 * Keeps one interstitial and one rewarded ad loaded ahead of need and loads a replacement whenever
 * one closes or fails. A rewarded ad is requested by a notification that names the reward, and
 * earning it posts that name back as a notification of its own. Answers from the ad service can
 * arrive late, so the callbacks hold an eng::Ref to check that the component still exists, and a
 * counter per ad kind tells a current answer from an outdated one.
 */
#include "Services/RewardedVideo.h"

#include "Managers/ConstantsDM.h"
#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Services/Analytics.h"
#include "Services/DesktopAdsService.h"

namespace {

void SetWaitTime() {
  if (EstadoJuego* state = EstadoJuego::estadoJuego.get()) state->waitTime = RewardedVideo::kWaitTimeAfterAd;
}

}  // namespace

RewardedVideo* RewardedVideo::Create() {
  eng::GameObject* go = eng::GameObject::Create("RewardedVideo");
  const eng::Ref<eng::GameObject> alive(go);
  auto* rv = go->AddComponent<RewardedVideo>();
  return alive ? rv : nullptr;
}

void RewardedVideo::Awake() { eng::ClaimSingleInstance(rewardedVideoInstance, this); }

void RewardedVideo::Start() {
  idInterestitial = std::string(ConstantsDM::AD_UNIT_ID_INTERSTITIAL);
  idRewarded = std::string(ConstantsDM::AD_UNIT_ID_REWARDED);
  // The factory may return null. The observer below is registered all the same, so a reward
  // request is then answered with Msg::AdError and not with silence.
  ads_ = adsServiceFactory ? adsServiceFactory(gameObject()) : std::make_unique<DesktopAdsService>(gameObject());
  if (ads_) {
    const eng::Ref<RewardedVideo> self(this);
    ads_->Initialize([self] {
      if (!self) return;
      self->LoadInterstitialAd();
      self->LoadRewardedAd();
    });
  }
  RegisterMessage(Msg::RewardRequest, NotificationHandler([this](const Notification& n) { OnRewardRequest(n); }));
  NotificationCenter::DefaultCenter(true)->AddObserver(this, Msg::RewardRequest);
  // Tells OnDestroy whether there is an observer to remove; a component destroyed before Start has
  // none.
  observing_ = true;
}

void RewardedVideo::OnDestroy() {
  // Both ads go before the service that supplied them.
  DropInterstitial();
  DropRewarded();
  ads_.reset();
  if (observing_)
    if (NotificationCenter* bus = NotificationCenter::DefaultCenter(false)) bus->RemoveObserver(this, Msg::RewardRequest);
  observing_ = false;
  if (rewardedVideoInstance.get() == this) rewardedVideoInstance = nullptr;
}

void RewardedVideo::OnApplicationQuit() {
  if (rewardedVideoInstance.get() == this) rewardedVideoInstance = nullptr;
}

// ---- loading ----

void RewardedVideo::DropInterstitial() {
  if (!interstitialAd) return;
  // The handlers come off before Destroy, so that ending the ad cannot start another load through
  // them.
  interstitialAd->OnAdFullScreenContentClosed.Remove(interstitialClosed_);
  interstitialAd->OnAdFullScreenContentFailed.Remove(interstitialFailed_);
  interstitialAd->Destroy();
  interstitialAd.reset();
}

void RewardedVideo::DropRewarded() {
  if (!rewardedAd) return;
  rewardedAd->OnAdFullScreenContentClosed.Remove(rewardedClosed_);
  rewardedAd->OnAdFullScreenContentFailed.Remove(rewardedFailed_);
  rewardedAd->Destroy();
  rewardedAd.reset();
}

void RewardedVideo::LoadInterstitialAd() {
  DropInterstitial();
  if (!ads_) return;
  // Numbers the request. If a second load starts before the first answers, the counter is 2 when
  // answer 1 arrives, so that ad is destroyed and only answer 2 is kept.
  const unsigned load = ++interstitialLoad_;
  const eng::Ref<RewardedVideo> self(this);
  ads_->LoadInterstitial(idInterestitial, AdRequest{},
                         [self, load](std::shared_ptr<InterstitialAd> ad, std::optional<AdServiceError> error) {
                           if (!ad) return;  // a failed load waits for the next show attempt
                           if (!self || load != self->interstitialLoad_ || error) {
                             ad->Destroy();  // an answer nobody waits for any more
                             return;
                           }
                           // Empties the slot again before filling it, so an ad that got there
                           // meanwhile loses its handlers and is destroyed, not just overwritten.
                           self->DropInterstitial();
                           self->interstitialAd = std::move(ad);
                           // Closing the ad starts the next load, which first drops the closed
                           // one.
                           self->interstitialClosed_ = self->interstitialAd->OnAdFullScreenContentClosed.Add([self] {
                             if (self) self->LoadInterstitialAd();
                           });
                           self->interstitialFailed_ = self->interstitialAd->OnAdFullScreenContentFailed.Add(
                               [self](const AdServiceError& e) {
                                 if (self) self->InterstitialFailure(e);
                               });
                         });
}

void RewardedVideo::LoadRewardedAd() {
  DropRewarded();
  if (!ads_) return;
  // Counted apart from the interstitial's loads, so reloading one kind never outdates an answer
  // for the other.
  const unsigned load = ++rewardedLoad_;
  const eng::Ref<RewardedVideo> self(this);
  ads_->LoadRewarded(idRewarded, AdRequest{},
                     [self, load](std::shared_ptr<RewardedAd> ad, std::optional<AdServiceError> error) {
                       // The slot stays empty without a retry; the next reward request finds no
                       // ad, reports the error and starts a new load.
                       if (!ad) return;
                       if (!self || load != self->rewardedLoad_ || error) {
                         ad->Destroy();
                         return;
                       }
                       self->DropRewarded();
                       self->rewardedAd = std::move(ad);
                       self->rewardedClosed_ = self->rewardedAd->OnAdFullScreenContentClosed.Add([self] {
                         if (self) self->LoadRewardedAd();
                       });
                       self->rewardedFailed_ =
                           self->rewardedAd->OnAdFullScreenContentFailed.Add([self](const AdServiceError& e) {
                             if (self) self->RewardedFailure(e);
                           });
                     });
}

// ---- rewarded ads ----

void RewardedVideo::OnRewardRequest(const Notification& n) {
  // Stored before the ad is shown, because the reward callback reads it later. A request without a
  // string clears it, so an earlier request's reward is not granted again.
  if (const std::string* name = n.DataAs<std::string>())
    rewardType = *name;
  else
    rewardType.reset();
  ShowRewardedAd();
  Analytics::LogEvent("rewarded_ad_clicked", {{"reward_type", rewardType.value_or("")}});
}

void RewardedVideo::ShowRewardedAd() {
  if (!rewardedAd || !rewardedAd->CanShowAd()) {
    // No error object exists when there is simply no ad ready, so the log gets "unknown" as its
    // message.
    RewardedFailure(std::nullopt);
    return;
  }
  const eng::Ref<RewardedVideo> self(this);
  rewardedAd->Show([self] {
    if (self) self->OnUserEarnedReward();
  });
}

void RewardedVideo::OnUserEarnedReward() {
  SetWaitTime();
  // A copy, so a handler that makes a new request while the notification is being posted does not
  // change the name logged below. With no name, nothing is posted and the event says "unknown".
  const std::string name = rewardType.value_or("");
  if (!name.empty()) NotificationCenter::DefaultCenter(true)->PostNotification(this, name);
  Analytics::LogEvent("rewarded_ad_completed", {{"reward_type", name.empty() ? std::string("unknown") : name}});
}

void RewardedVideo::LogAdError(const char* adType, const std::optional<AdServiceError>& error) {
  const std::string message = error && !error->GetMessage().empty() ? error->GetMessage() : "unknown";
  Analytics::LogEvent("ad_error", {{"ad_type", adType}, {"error_reason", "not_ready"}, {"error_message", message}});
}

void RewardedVideo::RewardedFailure(const std::optional<AdServiceError>& error) {
  LogAdError("rewarded", error);
  // Tells the rest of the game that no reward is coming, then loads a fresh ad for the next try.
  // Reached both when no ad was ready and when a shown one failed.
  NotificationCenter::DefaultCenter(true)->PostNotification(this, Msg::AdError);
  LoadRewardedAd();
}

// ---- interstitial ads ----

void RewardedVideo::ShowInterestitial() {
  if (!interstitialAd || !interstitialAd->CanShowAd()) {
    InterstitialFailure(std::nullopt);
    return;
  }
  interstitialAd->Show();
  // The wait begins as soon as the interstitial is shown; for a rewarded ad it begins when the
  // reward is earned.
  SetWaitTime();
  Analytics::LogEvent("interstitial_show");
}

void RewardedVideo::InterstitialFailure(const std::optional<AdServiceError>& error) {
  // Unlike a rewarded failure, this one is only logged and posts no notification, as no player is
  // waiting for a reward.
  LogAdError("interstitial", error);
  LoadInterstitialAd();
}
