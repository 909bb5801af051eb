/*
 * Plays stand-alone full-screen ads without a network. The service, its ads and a player component
 * share one State: loads and events are posted to its queue, and the player's Update delivers them
 * on a later frame. Showing an ad only records it in the State and freezes game time; Update then
 * builds the overlay, counts down in real time and calls Finish at the end or on Skip. Finish
 * clears the screen state, lets time run again and queues the reward before the closed event. Ads
 * and queued loads hold the State weakly, so they do not keep it alive after the service is gone.
 */
#include "Services/DesktopAdsService.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <eng/platform.h>
#include <eng/render/window_settings.h>
#include <eng/ui.h>
#include <nlohmann/json.hpp>

#include "DMComponents/MultiLangText.h"
#include "DMComponents/MultiLangTextController.h"
#include "Managers/EstadoJuego.h"

namespace desktop_ads {

void State::HoldGame() {
  // A second hold would save the time scale of 0 set by the first, and the game's real scale would
  // be lost.
  if (holding) return;
  holding = true;
  heldTimeScale = eng::Time::timeScale();
  eng::Time::SetTimeScale(0);
}

void State::ReleaseGame() {
  // Does nothing without a hold, so a scale of 0 set by the game itself is left alone.
  if (!holding) return;
  holding = false;
  // Unless the game changed it meanwhile, time runs again as before the ad.
  if (eng::Time::timeScale() == 0) eng::Time::SetTimeScale(heldTimeScale);
}

void State::Post(std::function<void()> fn) {
  std::lock_guard lock(mutex);
  // Once the service's destructor has cleared `alive`, late callbacks are dropped.
  if (alive) pending.push_back(std::move(fn));
}

// Moves the queue out under the lock so that the caller runs the callbacks without it. A callback
// can then call Post without deadlocking on the mutex, and what it posts waits for the next
// Update.
std::vector<std::function<void()>> State::TakePending() {
  std::lock_guard lock(mutex);
  std::vector<std::function<void()>> out(std::make_move_iterator(pending.begin()),
                                         std::make_move_iterator(pending.end()));
  pending.clear();
  return out;
}

size_t State::PendingCount() {
  std::lock_guard lock(mutex);
  return pending.size();
}

namespace {

// Looked up at each use, so an override set after the service was made still takes effect.
DesktopAdsSettings Current(const State& state) {
  return DesktopAdsService::settingsOverride.value_or(state.settings);
}

// A base outside the template, so that PostClosed can ask through a dynamic_cast whether an ad was
// destroyed without knowing which kind of ad it is.
struct Destroyable {
  virtual ~Destroyable() = default;
  virtual bool destroyed() const = 0;
};

// A loaded desktop ad; shown once.
template <class Base>
class DesktopAd : public Base, public Destroyable, public std::enable_shared_from_this<DesktopAd<Base>> {
 public:
  explicit DesktopAd(std::weak_ptr<State> state) : state_(std::move(state)) {}

  // True does not promise that the ad will play: StartShow can still refuse it when another ad is
  // on screen or the mode is Fail.
  bool CanShowAd() const override { return !shown_ && !destroyed_; }

  void Destroy() override {
    destroyed_ = true;
    auto state = state_.lock();
    // Only the ad on screen has anything to take down. Its reward is dropped and no closed event
    // is queued. The steps below go through the local `state`, because resetting `showing` may
    // release the last reference to this ad.
    if (state && state->showing.get() == this) {
      state->showing.reset();
      state->reward = nullptr;
      if (state->overlay) eng::Destroy(state->overlay.get());
      state->overlay.reset();
      state->ReleaseGame();
    }
  }

  bool destroyed() const override { return destroyed_; }

 protected:
  // Either queues a failure event or puts the ad on screen. A refused ad is not marked as shown,
  // so it can be tried again, for example once the other ad has closed.
  void StartShow(std::function<void()> reward) {
    auto state = state_.lock();
    if (!state || !state->alive) return;
    std::optional<std::string> failure;
    if (destroyed_)
      failure = "The ad has been destroyed.";
    else if (shown_)
      failure = "The ad has already been shown.";
    else if (state->showing)
      failure = "Another ad is on screen.";
    else if (Current(*state).mode == DesktopAdsMode::Fail)
      failure = "The ad could not be played (desktop ads are set to fail).";
    if (failure) {
      // A weak reference, so a queued failure neither keeps the ad alive nor reaches it after it
      // was destroyed.
      std::weak_ptr<DesktopAd> self = this->shared_from_this();
      state->Post([self, error = AdServiceError{*failure}] {
        if (auto ad = self.lock(); ad && !ad->destroyed_) ad->OnAdFullScreenContentFailed.Invoke(error);
      });
      return;
    }
    shown_ = true;
    state->showing = this->shared_from_this();
    state->reward = std::move(reward);
    // Real time is needed here because HoldGame sets the game's time scale to 0, which would stop
    // a countdown in game time.
    state->startedAt = eng::Time::realtimeSinceStartupAsDouble();
    // An override does not pass through the checks in DesktopAdsSettings::Load, so the range is
    // enforced here too. A length of 0 ends the ad in the first Update that sees it.
    state->seconds = std::clamp(Current(*state).seconds, 0.0, DesktopAdsSettings::kMaxSeconds);
    // No countdown value equals -1, so the first refresh always writes the label.
    state->shownSecond = -1;
    state->HoldGame();
  }

 private:
  std::weak_ptr<State> state_;
  bool shown_ = false;
  bool destroyed_ = false;
};

class DesktopInterstitial final : public DesktopAd<InterstitialAd> {
 public:
  using DesktopAd::DesktopAd;
  // The empty reward is what marks an interstitial: the overlay's texts and Finish both test it.
  void Show() override { StartShow({}); }
};

class DesktopRewarded final : public DesktopAd<RewardedAd> {
 public:
  using DesktopAd::DesktopAd;
  void Show(std::function<void()> onUserEarnedReward) override {
    // A rewarded ad always has a reward to pay, even an empty one.
    StartShow(onUserEarnedReward ? std::move(onUserEarnedReward) : [] {});
  }
};

// Fires the closed event of `ad` in the next frame unless it is destroyed by then.
void PostClosed(State& state, const std::shared_ptr<LoadedAd>& ad) {
  // If the game has let go of the ad by the time the callback runs, there is nobody to tell and
  // the event is skipped.
  std::weak_ptr<LoadedAd> weak = ad;
  state.Post([weak] {
    auto a = weak.lock();
    if (!a) return;
    if (auto* d = dynamic_cast<Destroyable*>(a.get()); d && d->destroyed()) return;
    a->OnAdFullScreenContentClosed.Invoke();
  });
}

const eng::Color kBackdrop{0.03f, 0.04f, 0.07f, 0.94f};
const eng::Color kPanel = eng::Color::FromBytes(38, 50, 74);
const eng::Color kButton = eng::Color::FromBytes(230, 80, 40);
const eng::Color kInk = eng::Color::FromBytes(245, 240, 225);

eng::GameObject* Place(const std::string& name, eng::GameObject* parent, eng::Vector2 pos, eng::Vector2 size) {
  eng::GameObject* go = eng::CreateUiObject(name, parent);
  auto* rt = go->GetComponent<eng::RectTransform>();
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(pos);
  return go;
}

MultiLangTextController* Label(eng::GameObject* go, const std::string& spanish, const std::string& english,
                               int fontSize) {
  auto* text = go->AddComponent<MultiLangText>();
  text->text = spanish;
  text->englishText = english;
  text->fontSize = fontSize;
  text->alignment = eng::TextAnchor::MiddleCenter;
  text->color = kInk;
  // The label lies over the Skip button, and must not take the tap meant for it.
  text->raycastTarget = false;
  auto* controller = go->AddComponent<MultiLangTextController>();
  controller->UpdateMLTexts(spanish, english);
  return controller;
}

}  // namespace
}  // namespace desktop_ads

// ---- settings ----

DesktopAdsSettings DesktopAdsSettings::Load(const std::filesystem::path& file) {
  DesktopAdsSettings s;
  std::string warning;
  const nlohmann::json j = eng::ReadSettingsFile(file, &warning);
  if (!warning.empty()) eng::Debug::LogWarning("ads: " + warning + "; ads play normally");
  if (auto it = j.find("desktopAds"); it != j.end()) {
    // A value that is not a string becomes "", which matches no mode and ends in the warning
    // below.
    const std::string mode = it->is_string() ? it->get<std::string>() : "";
    if (mode == "ready")
      s.mode = DesktopAdsMode::Ready;
    else if (mode == "none")
      s.mode = DesktopAdsMode::NoFill;
    else if (mode == "fail")
      s.mode = DesktopAdsMode::Fail;
    else
      eng::Debug::LogWarning("ads: \"desktopAds\" must be \"ready\", \"none\" or \"fail\"; ads play normally");
  }
  if (auto it = j.find("desktopAdSeconds"); it != j.end()) {
    // The type is tested first because reading a double from a string would throw. 60 is accepted;
    // 60.5 or -1 keeps the default of 5 and logs the warning.
    if (it->is_number() && std::isfinite(it->get<double>()) && it->get<double>() >= 0 &&
        it->get<double>() <= kMaxSeconds)
      s.seconds = it->get<double>();
    else
      eng::Debug::LogWarning("ads: \"desktopAdSeconds\" must be a number from 0 to 60; using 5");
  }
  return s;
}

// The game's own data folder wins when it is set; otherwise the engine's is used.
std::filesystem::path DesktopAdsSettings::DefaultFile() {
  const std::string folder =
      EstadoJuego::persistentDataPath.empty() ? eng::Application::persistentDataPath() : EstadoJuego::persistentDataPath;
  return std::filesystem::path(folder) / "settings.json";
}

// ---- the component ----

void DesktopAdPlayer::Update() {
  // The service's destructor clears this pointer, and the component may still be updated before
  // its object is gone.
  if (!state) return;
  // Callbacks run first, so an ad shown by one of them gets its overlay in this same Update.
  for (auto& fn : state->TakePending())
    if (fn) fn();

  // Without an ad, an overlay still present is left over and is removed.
  if (!state->showing) {
    if (state->overlay) eng::Destroy(state->overlay.get());
    state->overlay.reset();
    return;
  }
  if (!state->overlay) {
    using namespace desktop_ads;
    const bool rewarded = static_cast<bool>(state->reward);
    eng::GameObject* canvasGo = eng::GameObject::Create(DesktopAdsService::kOverlayName, gameObject());
    auto* canvas = canvasGo->AddComponent<eng::Canvas>();
    canvas->renderMode = eng::RenderMode::ScreenSpaceOverlay;
    canvas->sortingOrder = 32000;  // above every screen of the game
    auto* scaler = canvasGo->AddComponent<eng::CanvasScaler>();
    scaler->uiScaleMode = eng::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {1920, 1080};
    scaler->matchWidthOrHeight = 0.5f;

    // The backdrop takes every tap, so nothing under the ad can be pressed.
    eng::GameObject* backdrop = eng::CreateUiObject("Backdrop", canvasGo);
    auto* rt = eng::RectTransform::Of(backdrop);
    // Anchors at opposite corners with zero offsets stretch the backdrop over the whole canvas at
    // any screen size.
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetOffsetMin({0, 0});
    rt->SetOffsetMax({0, 0});
    backdrop->AddComponent<eng::Image>()->color = kBackdrop;

    Place("Panel", canvasGo, {0, 40}, {1100, 420})->AddComponent<eng::Image>()->color = kPanel;
    Label(Place("Title", canvasGo, {0, 180}, {1000, 90}), "Anuncio", "Advertisement", 64);
    state->countdownLabel = Label(Place(DesktopAdsService::kCountdownName, canvasGo, {0, 40}, {1000, 120}), "", "", 36);

    eng::GameObject* skip = Place(DesktopAdsService::kSkipButtonName, canvasGo, {0, -110}, {320, 96});
    skip->AddComponent<eng::Image>()->color = kButton;
    auto* button = skip->AddComponent<eng::Button>();
    Label(eng::CreateUiObject("Label", skip), rewarded ? "Saltar (sin recompensa)" : "Saltar",
          rewarded ? "Skip (no reward)" : "Skip", 32);
    eng::RectTransform::Of(skip->FindChild("Label"))->SetSizeDelta({320, 96});
    // The button's listener checks this reference, so a tap does nothing once the player is gone.
    const eng::Ref<DesktopAdPlayer> self(this);
    button->onClick.AddListener([self] {
      if (self) self->Finish(false);
    });
    state->overlay = canvasGo;
  }

  // Measured from the moment of Show and not added up frame by frame, so slow frames do not
  // lengthen the ad.
  const double elapsed = eng::Time::realtimeSinceStartupAsDouble() - state->startedAt;
  const double remaining = state->seconds - elapsed;
  if (remaining <= 0) {
    Finish(true);
    return;
  }
  RefreshCountdown(remaining);
}

void DesktopAdPlayer::RefreshCountdown(double remaining) {
  // Rounds up, so 4.2 s left reads "5" and 0.3 s reads "1"; 0 is not shown because Update finishes
  // the ad first. The texts are rewritten only when this number changes.
  const int second = static_cast<int>(std::ceil(remaining));
  if (second == state->shownSecond) return;
  state->shownSecond = second;
  MultiLangTextController* label = state->countdownLabel.get();
  if (!label) return;
  const std::string n = std::to_string(second);
  if (state->reward)
    label->UpdateMLTexts("Mira el anuncio hasta el final para recibir tu recompensa: " + n + " s",
                         "Watch to the end to get your reward: " + n + " s");
  else
    label->UpdateMLTexts("El anuncio termina en " + n + " s", "The ad ends in " + n + " s");
}

void DesktopAdPlayer::Finish(bool paid) {
  // A second call, such as another tap on Skip, finds no ad on screen and changes nothing.
  if (!state || !state->showing) return;
  std::shared_ptr<LoadedAd> ad = std::move(state->showing);
  std::function<void()> reward = std::move(state->reward);
  state->showing.reset();
  // A moved-from std::function may still hold something, so it is emptied explicitly; a leftover
  // would make the next interstitial look rewarded.
  state->reward = nullptr;
  if (state->overlay) eng::Destroy(state->overlay.get());
  state->overlay.reset();
  state->countdownLabel.reset();
  state->ReleaseGame();
  // Queued ahead of the closed event, so the game receives the reward first. Both run after the
  // screen state is cleared, which lets their handlers show another ad.
  if (paid && reward) state->Post(std::move(reward));
  desktop_ads::PostClosed(*state, ad);
}

// ---- the service ----

DesktopAdsService::DesktopAdsService(eng::GameObject* host)
    : state_(std::make_shared<desktop_ads::State>()), fileSettings_(DesktopAdsSettings::Load(DesktopAdsSettings::DefaultFile())) {
  // The file is read once, in the constructor. The State gets its own copy because ads and queued
  // loads see only the State.
  state_->settings = fileSettings_;
  eng::GameObject* go = eng::GameObject::Create("DesktopAds", host);
  player_ = go->AddComponent<DesktopAdPlayer>();
  player_->state = state_;
}

DesktopAdsService::~DesktopAdsService() {
  {
    // Clearing the flag and the queue under one lock leaves no gap: a Post from another thread is
    // either cleared here or refused afterwards.
    std::lock_guard lock(state_->mutex);
    state_->alive = false;
    state_->pending.clear();
  }
  state_->showing.reset();
  state_->reward = nullptr;
  // The player may already have been destroyed together with the host.
  if (DesktopAdPlayer* p = player_.get()) {
    p->state.reset();
    eng::GameObject* go = p->gameObject();
    if (go && !go->isBeingDestroyed()) eng::Destroy(go);
  }
}

DesktopAdsSettings DesktopAdsService::settings() const { return settingsOverride.value_or(fileSettings_); }

void DesktopAdsService::Initialize(std::function<void()> onComplete) {
  // Posted and not called directly, so the caller is never re-entered from within Initialize.
  if (onComplete) state_->Post(std::move(onComplete));
}

template <class Ad, class Concrete>
void DesktopAdsService::Load(const std::string& adUnitId, LoadCallback<Ad> onLoaded) {
  if (!onLoaded) return;
  // The callback sits in the State's own queue; a strong pointer would make the State own itself
  // until the queue was emptied.
  std::weak_ptr<desktop_ads::State> weak = state_;
  state_->Post([weak, adUnitId, onLoaded = std::move(onLoaded)] {
    auto state = weak.lock();
    if (!state) return;
    // The mode is read on delivery, so a change made after the request still counts.
    if (desktop_ads::Current(*state).mode == DesktopAdsMode::NoFill) {
      onLoaded(nullptr, AdServiceError{"No ad to show for " + adUnitId + "."});
      return;
    }
    // The ad must be owned by a shared_ptr, because StartShow calls shared_from_this.
    onLoaded(std::make_shared<Concrete>(weak), std::nullopt);
  });
}

// The request is ignored, and the unit id serves only for the error text, so every id loads the
// same kind of ad.
void DesktopAdsService::LoadInterstitial(const std::string& adUnitId, const AdRequest&,
                                         LoadCallback<InterstitialAd> onLoaded) {
  Load<InterstitialAd, desktop_ads::DesktopInterstitial>(adUnitId, std::move(onLoaded));
}

void DesktopAdsService::LoadRewarded(const std::string& adUnitId, const AdRequest&, LoadCallback<RewardedAd> onLoaded) {
  Load<RewardedAd, desktop_ads::DesktopRewarded>(adUnitId, std::move(onLoaded));
}
