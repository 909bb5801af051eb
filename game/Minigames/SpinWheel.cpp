/*
 * Runs a visit to the prize wheel, from the idle turning to the unloading of its scene. Update
 * moves the wheel through steady turning, boost, slow-down and an optional creep, and Rest then
 * hands over to DeterminePrize, which grants the prize and starts the closing effects. The visit
 * advances when the prize overlay's scene unloads: OnSceneUnloaded starts the next round, offers
 * the extra one or leaves. Buttons and messages only change flags and start coroutines, and
 * numRound, isSpinning, stopping and exiting_ decide what each of them may still do.
 */
#include "Minigames/SpinWheel.h"

#include <eng/render.h>

#include <algorithm>
#include <cmath>

#include "DMComponents/MultiLangTextController.h"
#include "DMComponents/TweenyCodeIA.h"
#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Managers/SoundManager.h"
#include "Minigames/FerianteMessageManager.h"
#include "Minigames/UiConfetti.h"
#include "Scriptables/Levels.h"
#include "Services/Analytics.h"
#include "Utils/EventListenersChallenges.h"
#include "Utils/ManagePrizes.h"
#include "Utils/SceneRevealEffect.h"
#include "Utils/Utils.h"

namespace {

constexpr float kButtonVolume = 0.6f;
constexpr float kMenuClickVolume = 0.7f;
constexpr float kMusicVolume = 0.25f;
constexpr float kTickVolume = 0.1f;
constexpr float kFanfareVolume = 0.3f;
constexpr float kFanfareDelay = 0.8f;
constexpr float kRoundStartDelay = 0.5f;
constexpr float kGoodbyeSeconds = 3;
constexpr float kFlashSeconds = 0.16f;
constexpr int kFlashes = 4;
constexpr float kPulseStep = 0.2f;
constexpr float kAfterEffects = 1;

const eng::Color kUsableText{1, 1, 1, 1};
const eng::Color kUnusableText = eng::Color::FromBytes(200, 200, 200, 128);

EstadoJuego* State() { return EstadoJuego::estadoJuego.get(); }

eng::Text* LabelOf(eng::Button* button) {
  if (!button) return nullptr;
  eng::GameObject* text = button->gameObject()->Find("Text");
  return text ? text->GetComponent<eng::Text>() : nullptr;
}

void Play(const eng::Ref<UiConfetti>& confetti) {
  if (confetti) confetti->Play();
}

// To `scale` over `time` and back over as long.
eng::Routine Pulse(eng::GameObject* go, float scale, float time) {
  const eng::Ref<eng::GameObject> target(go);
  co_await TweenyCodeIA::ScaleGameObject(go, {scale, scale, 1}, time);
  // The object may have been destroyed during the first tween, so the way back runs only if it
  // still exists.
  if (target) co_await TweenyCodeIA::ScaleGameObject(target.get(), {1, 1, 1}, time);
}

}  // namespace

// ---------------------------------------------------------------- the rules

int SpinWheel::SectorAt(float zAngle, int sectors) {
  if (sectors <= 0) return 0;
  // With eight sectors each is 45 degrees wide, so an angle of 100 gives 100 / 45 = 2.2 and sector
  // 2. The clamp below covers a quotient that rounds up to the sector count.
  const float width = 360.f / float(sectors);
  const int index = int(eng::NormalizeAngle(zAngle) / width);
  return std::clamp(index, 0, sectors - 1);
}

float SpinWheel::LightStepSeconds(float initialSpinSpeed, float speed) {
  // The wait is inversely proportional to the speed: with an initial speed of 10 it is 0.4 s at
  // speed 50 and 0.04 s at 500. The floor on the speed avoids a division by zero.
  return initialSpinSpeed * 2 / std::max(speed, kSlowestSweepSpeed);
}

// At speed 500 the delay is 0.04 s; at 50 and below the cap holds it at 0.4 s.
float SpinWheel::TickDelay(float speed) { return std::min(20 / std::max(speed, kSlowestSweepSpeed), 0.4f); }

float SpinWheel::Smoothstep(float t) {
  t = eng::Clamp01(t);
  return t * t * (3 - 2 * t);
}

float SpinWheel::SlowDownSpeed(float fromSpeed, float duration, double t) {
  if (duration <= 0) return 0;
  // Smoothstep has no slope at either end, so the braking sets in and fades out gently. Halfway
  // through the duration the speed is half of fromSpeed.
  return fromSpeed * (1 - Smoothstep(float(t / duration)));
}

double SpinWheel::SlowDownDistance(float fromSpeed, float duration, double t) {
  // The integral of fromSpeed (1 - 3u^2 + 2u^3), u = t / duration.
  if (duration <= 0) return 0;
  const double T = duration;
  const double u = std::clamp(t, 0.0, T);
  // The time is clamped, so the distance stops growing at the end of the curve. The whole curve
  // covers fromSpeed * duration / 2, which is 500 degrees from speed 50 over 20 s.
  return double(fromSpeed) * (u - u * u * u / (T * T) + u * u * u * u / (2 * T * T * T));
}

double SpinWheel::SlowDownTimeTo(float fromSpeed, float duration, float speed) {
  // A wheel already at or below the wanted speed needs no time; this also keeps a zero fromSpeed
  // out of the division below.
  if (duration <= 0 || fromSpeed <= speed) return 0;
  // 1 - s(u) falls from 1 to 0 on [0, 1]: bisection to far below a frame.
  const double target = 1.0 - double(speed) / double(fromSpeed);
  double lo = 0, hi = 1;
  for (int i = 0; i < 60; ++i) {
    const double mid = (lo + hi) / 2;
    const double s = mid * mid * (3 - 2 * mid);
    (s < target ? lo : hi) = mid;
  }
  // The upper bound is the side on which the speed has already fallen far enough.
  return hi * duration;
}

std::vector<PrizeUnit> SpinWheel::GetPrizes(int prizeIndex) {
  // Drawing coins also reports them to the challenges, so GetPrizes is no mere lookup: call it
  // once for each prize granted.
  auto coins = [](int amount) {
    EventListenersChallenges::EL_CollectCoins(amount);
    return std::vector<PrizeUnit>{ManagePrizes::GetHazardPrizeOfType(PrizeTypes::COINS, "", "", {amount},
                                                                     PrizeOriginTypes::DAILY_REWARDS, 0)};
  };
  switch (prizeIndex) {
    case 0:
    case 7: return coins(5000);
    case 3:
    case 4: return coins(10000);
    case 1:
    case 5: {
      std::vector<PrizeUnit> pool;
      for (int i = 0; i < 2; ++i) {
        // Each of the two draws picks its kind afresh, so both may be of the same kind.
        const auto kind = PrizeTypes(Utils::GetIndexByProbability(ManagePrizes::SetProbabilities(true)));
        pool.push_back(ManagePrizes::GetHazardPrizeOfType(kind, "", "", {}, PrizeOriginTypes::DAILY_REWARDS, 0));
      }
      return pool;
    }
    case 2:
    case 6: return ManagePrizes::GetChestPrizes(PrizeOriginTypes::DAILY_REWARDS);
    default: return {};
  }
}

// ---------------------------------------------------------------- lifecycle

void SpinWheel::OnEnable() {
  if (canvasMiniGame)
    if (eng::Camera* camera = eng::Camera::main()) canvasMiniGame->worldCamera = eng::Ref<eng::Component>(camera);
  // The callback holds a reference instead of a bare this, so it does nothing once the wheel is
  // gone.
  unloadedToken_ = eng::SceneManager::sceneUnloaded().Add([ref = eng::Ref<SpinWheel>(this)](eng::Scene& s) {
    if (ref) ref->OnSceneUnloaded(s.name());
  });
  if (SoundManager* sm = SoundManager::soundManager.get())
    if (circusBGMClip) sm->PlaySelectedBGM(kMusicVolume, circusBGMClip);
}

void SpinWheel::OnDisable() {
  if (unloadedToken_) eng::SceneManager::sceneUnloaded().Remove(unloadedToken_);
  // Zero stands for no subscription, so a repeated disable does not remove the same token again.
  unloadedToken_ = 0;
}

void SpinWheel::OnDestroy() {
  if (NotificationCenter* bus = NotificationCenter::DefaultCenter(false)) {
    bus->RemoveObserver(this, Msg::ExtraRoundReward);
    bus->RemoveObserver(this, Msg::AdError);
  }
}

void SpinWheel::Start() {
  RegisterMessage(Msg::ExtraRoundReward, [this] { ExtraRoundReward(); });
  RegisterMessage(Msg::AdError, [this] { AdError(); });
  NotificationCenter::DefaultCenter()->AddObserver(this, Msg::ExtraRoundReward);
  NotificationCenter::DefaultCenter()->AddObserver(this, Msg::AdError);
  const eng::Ref<SpinWheel> self(this);
  auto wire = [&self](const eng::Ref<eng::Button>& button, void (SpinWheel::*op)()) {
    if (!button) return;
    // Earlier listeners are dropped so that one press runs just the operation wired here.
    button->onClick.RemoveAllListeners();
    button->onClick.AddListener([self, op] {
      if (self) (self.get()->*op)();
    });
  };
  wire(boostButton, &SpinWheel::BoostWheel_Button);
  wire(stopButton, &SpinWheel::StopWheel_Button);
  wire(exitButton, &SpinWheel::Exit_Button);
  wire(extraRoundButton, &SpinWheel::ExtraRoundRequest_Button);
  StartRound();
}

// ---------------------------------------------------------------- rounds

void SpinWheel::StartRound() {
  ++numRound;
  // Must be true before the sweep runs, because its loop ends as soon as it finds this false.
  isSpinning = true;
  stopping = false;
  boosting_ = false;
  creepLeft_ = -1;
  currentSpeed = maxSpinSpeed;
  if (!sweep_) sweep_ = StartCoroutine(LightSweep());
  // Only Boost is enabled here; Stop becomes usable later, through StopUsableLater.
  ChangeButtonState(boostButton.get(), true);
  StartCoroutine(StartRoundDelayed(numRound));
  // In the third round the host has just been given the extra-round message by ExtraRoundRequest,
  // and hiding him here would take it away.
  if (numRound != kRoundsPerVisit + 1) HideHost();
}

eng::Routine SpinWheel::StartRoundDelayed(int round) {
  co_await eng::WaitForSeconds{kRoundStartDelay};
  if (round == 1) {
    // The first welcome waits until the reveal's duration has passed too; without a reveal effect
    // the extra wait is zero.
    co_await eng::WaitForSeconds{sceneRevealEffect ? sceneRevealEffect->duration : 0.f};
    ShowHost(FerianteMessageType::Welcome);
  }
  Play(conffetiParticlesLeft);
  Play(conffetiParticlesRight);
}

eng::Routine SpinWheel::LightSweep() {
  const std::size_t n = lightCovers.size();
  if (n == 0) co_return;
  std::size_t current = 0, previous = n - 1;
  while (isSpinning) {
    if (lightCovers[current]) lightCovers[current]->SetEnabled(true);
    if (lightCovers[previous]) lightCovers[previous]->SetEnabled(false);
    previous = current;
    current = (current + 1) % n;
    // The speed is read anew for each step, so a boost or slow-down changes the rhythm from the
    // next step on.
    co_await eng::WaitForSeconds{LightStepSeconds(initialSpinSpeed, currentSpeed)};
  }
}

// ---------------------------------------------------------------- turning

void SpinWheel::Update() {
  if (!isSpinning) return;
  const double dt = eng::Time::deltaTime();
  if (stopping && creepLeft_ >= 0) {
    // The last step is cut to what is left, so the wheel lands on the planned angle and does not
    // overshoot it on a long frame.
    const double step = std::min(double(kCreepSpeed) * dt, creepLeft_);
    creepLeft_ -= step;
    SetAngle(angle_ - step);
    if (creepLeft_ <= 0) Rest();
    return;
  }
  if (stopping) {
    spinTimer += float(dt);
    // The angle is a function of the time since Stop: no frame adds its error,
    // and the slow-down ends exactly where its curve says, whatever the frame.
    const double t = std::min(double(spinTimer), restTime_);
    currentSpeed = SlowDownSpeed(stopFrom_, decelerationTime, t);
    SetAngle(stopAngle_ - SlowDownDistance(stopFrom_, decelerationTime, t));
    if (double(spinTimer) < restTime_) return;
    const double width = 360.0 / double(std::max(numberOfSectors, 1));
    // Degrees above the sector's lower border. The wheel turns towards smaller angles, so this is
    // also what remains before it enters the previous sector.
    const double a = std::fmod(angle_, width);
    if (a < kBorderMargin) {
      // Example with 45 degree sectors: at angle 92, a is 2 and the creep 2 + 4 + 0.5 = 6.5,
      // ending at 85.5. That is 4.5 degrees past the border at 90, so the prize is the one of the
      // sector before.
      creepLeft_ = a + kBorderMargin + kCreepPast;  // into the sector before
    } else if (a > width - kBorderMargin) {
      // Having just entered the sector, the wheel only moves further in: at angle 133, a is 43 and
      // the creep 43 - 40.5 = 2.5, ending at 130.5 in the same sector.
      creepLeft_ = a - (width - kBorderMargin - kCreepPast);
    } else {
      Rest();
      return;
    }
    currentSpeed = kCreepSpeed;
    return;
  }
  double degrees = double(currentSpeed) * dt;
  if (boosting_) {
    // The exact integral of the linear rise over this frame.
    const float top = kBoostFactor * maxSpinSpeed;
    // Gives the degrees turned since the boost began; the frame's share is the difference of two
    // values. From speed 50 to 500 the rise covers 25 + 112.5 = 137.5 degrees. A frame that passes
    // the end of the rise counts the remainder at top speed.
    auto covered = [&](double t) {
      const double r = std::min(t, double(kBoostSeconds));
      return double(boostFrom_) * r + double(top - boostFrom_) * r * r / (2 * kBoostSeconds) +
             double(top) * std::max(0.0, t - kBoostSeconds);
    };
    degrees = covered(boostTime_ + dt) - covered(boostTime_);
    boostTime_ += dt;
    currentSpeed = boostTime_ >= kBoostSeconds
                       ? top
                       : boostFrom_ + (top - boostFrom_) * float(boostTime_ / kBoostSeconds);
    // Only the rise ends here. The speed stays at the top, and the wheel keeps racing through the
    // steady case until Stop.
    if (boostTime_ >= kBoostSeconds) boosting_ = false;
  }
  SetAngle(angle_ - degrees);
}

void SpinWheel::SetAngle(double unwrapped) {
  angle_ = std::fmod(unwrapped, 360.0);
  // The remainder keeps the sign of its input, so -10 becomes 350. A tiny negative value can round
  // up to exactly 360 when shifted, which the next line folds to 0.
  if (angle_ < 0) angle_ += 360.0;
  if (angle_ >= 360.0) angle_ = 0;
  if (wheelTransform) wheelTransform->transform().SetLocalEulerZ(float(angle_));
  const int sector = SectorAt(float(angle_), numberOfSectors);
  // One tick is started per call however many borders the frame crossed. Since lastSectorIndex
  // begins at -1, the first call ticks as well.
  if (sector != lastSectorIndex) {
    lastSectorIndex = sector;
    StartCoroutine(Tick(TickDelay(currentSpeed)));
  }
}

eng::Routine SpinWheel::Tick(float delay) {
  co_await eng::WaitForSeconds{delay};
  PlayClip(tickClip, kTickVolume);
}

void SpinWheel::Rest() {
  currentSpeed = 0;
  // The motion state is cleared before the prize is determined; this flag also ends the light
  // sweep, leaving the covers to FlashLights.
  isSpinning = false;
  stopping = false;
  creepLeft_ = -1;
  DeterminePrize();
}

// ---------------------------------------------------------------- buttons

void SpinWheel::BoostWheel_Button() {
  if (!isSpinning || stopping) return;
  PlayClip(buttonClip, kButtonVolume);
  boosting_ = true;
  // The rise starts from the speed of the moment, so pressing Boost causes no jump.
  boostFrom_ = currentSpeed;
  boostTime_ = 0;
  ChangeButtonState(boostButton.get(), false);
  StartCoroutine(StopUsableLater());
  PushButtonEffect(boostButton.get());
  ShowHost(FerianteMessageType::Spinning);
  EventListenersChallenges::EL_SpinWheel(1);
}

eng::Routine SpinWheel::StopUsableLater() {
  co_await eng::WaitForSeconds{kStopUsableAfterBoost};
  // The 0.6 s wait outlasts the 0.5 s rise. The state is checked again after it, as the wheel may
  // have begun to stop or come to rest meanwhile.
  if (isSpinning && !stopping) ChangeButtonState(stopButton.get(), true);
}

void SpinWheel::StopWheel_Button() {
  if (!isSpinning || stopping) return;
  PlayClip(buttonClip, kButtonVolume);
  // Ends an unfinished rise, so the slow-down starts from the speed actually reached.
  boosting_ = false;
  stopping = true;
  spinTimer = 0;
  stopFrom_ = currentSpeed;
  // Unwrapped from here on: the slow-down subtracts from this angle.
  stopAngle_ = angle_;
  // Fixed once at the press, so Update needs no search per frame. From speed 500 with a 20 s
  // slow-down, speed 5 is reached after about 18.8 s.
  restTime_ = SlowDownTimeTo(stopFrom_, decelerationTime, kRestSpeed);
  ChangeButtonState(stopButton.get(), false);
  PushButtonEffect(stopButton.get());
  StartCoroutine(Fanfare());
  HideHost();
}

eng::Routine SpinWheel::Fanfare() {
  co_await eng::WaitForSeconds{kFanfareDelay};
  PlayClip(tadaaClip, kFanfareVolume);
}

void SpinWheel::Exit_Button() {
  Click(kMenuClickVolume);
  Exit();
}

void SpinWheel::ExtraRoundRequest_Button() {
  Click(kMenuClickVolume);
  // The request carries the name of the message that leads back to ExtraRoundReward; nothing is
  // granted here.
  NotificationCenter::DefaultCenter()->PostNotification(this, Msg::RewardRequest, std::string(Msg::ExtraRoundReward));
}

// ---------------------------------------------------------------- the prize

void SpinWheel::DeterminePrize() {
  const int index = SectorAt(float(angle_), numberOfSectors);
  lastPrizeIndex_ = index;
  EstadoJuego* state = State();
  // Comes before SavePrizes so that the save below already includes the played stop.
  if (state && state->levels) state->levels->PlaySpinWheel(state->tmpMinigameIndex);
  prizePool = GetPrizes(index);
  ManagePrizes::SavePrizes(prizePool);
  // Posted after the prizes have been granted, so that coin displays do not refresh to the old
  // amount.
  NotificationCenter::DefaultCenter()->PostNotification(this, Msg::RefreshCoins);
  ShowHost(FerianteMessageType::Reward);
  StartCoroutine(EndEffectsThenPrize(index));
}

eng::Routine SpinWheel::EndEffectsThenPrize(int prizeIndex) {
  StartCoroutine(HighlightPulse(prizeIndex));
  StartCoroutine(CentreConfetti());
  // Only the flashes are awaited; the pulse and the confetti run beside them. Four flashes of 0.32
  // s and the pause of 1 s bring the overlay up after about 2.3 s.
  co_await FlashLights(kFlashes);
  if (conffetiParticlesLeft) conffetiParticlesLeft->Stop();
  if (conffetiParticlesRight) conffetiParticlesRight->Stop();
  co_await eng::WaitForSeconds{kAfterEffects};
  ManagePrizes::LoadGotPrize(prizePool, PrizeOriginTypes::DAILY_REWARDS, IsChestSector(prizeIndex));
}

eng::Routine SpinWheel::HighlightPulse(int prizeIndex) {
  // The sector number doubles as the child index, so a wheel with fewer children than sectors
  // simply gets no highlight.
  if (!wheelTransform || prizeIndex < 0 || prizeIndex >= wheelTransform->childCount()) co_return;
  const eng::Ref<eng::GameObject> sector(wheelTransform->GetChild(prizeIndex));
  eng::Image* glow = sector->GetComponent<eng::Image>();
  eng::GameObject* icon = sector->childCount() > 0 ? sector->GetChild(0) : nullptr;
  for (int i = 0; i < 2; ++i) {
    // Started without waiting, so the icon's scaling and the fade awaited below share the same 0.2
    // s.
    if (icon) StartCoroutine(TweenyCodeIA::ScaleGameObject(icon, {1.1f, 1.1f, 1}, kPulseStep));
    co_await TweenyCodeIA::Fade(glow, kPulseStep, 0, 0.5f);
    // The glow and the icon are plain pointers into the sector, so they must not be touched again
    // once it is destroyed.
    if (!sector) co_return;
    if (icon) StartCoroutine(TweenyCodeIA::ScaleGameObject(icon, {0.8f, 0.8f, 1}, kPulseStep));
    co_await TweenyCodeIA::Fade(glow, kPulseStep, 0.5f, 0);
    if (!sector) co_return;
  }
}

eng::Routine SpinWheel::CentreConfetti() {
  for (const eng::Ref<UiConfetti>* c : {&conffetiParticlesCenterDown, &conffetiParticlesCenter, &conffetiParticlesCenterUp}) {
    Play(*c);
    co_await eng::WaitForSeconds{0.2f};
  }
}

eng::Routine SpinWheel::FlashLights(int times) {
  for (int i = 0; i < times; ++i) {
    for (const eng::Ref<eng::Image>& cover : lightCovers)
      if (cover) cover->SetEnabled(true);
    co_await eng::WaitForSeconds{kFlashSeconds};
    for (const eng::Ref<eng::Image>& cover : lightCovers)
      if (cover) cover->SetEnabled(false);
    co_await eng::WaitForSeconds{kFlashSeconds};
  }
}

void SpinWheel::OnSceneUnloaded(const std::string& sceneName) {
  // Other scenes' unloading is ignored, and so is the overlay closing after the exit has begun.
  if (sceneName != ManagePrizes::GOT_PRIZE_SCENE || exiting_) return;
  // With two rounds per visit, closing the overlay after round 1 starts round 2, after round 2 it
  // brings the offer, and after round 3 it leaves.
  if (numRound < kRoundsPerVisit)
    StartRound();
  else if (numRound == kRoundsPerVisit)
    ExtraRoundRequest();
  else
    Exit();
}

// ---------------------------------------------------------------- the extra round

void SpinWheel::ExtraRoundRequest() {
  SetShown(stopButton, false);
  SetShown(boostButton, false);
  SetShown(exitButton, true);
  SetShown(extraRoundButton, true);
  StartCoroutine(PulseExtraRoundText());
  ShowHost(FerianteMessageType::ExtraRound);
  // Round 3 begins at once, with the wheel turning idly behind the offer. ExtraRoundReward
  // therefore only has to bring the wheel's buttons back.
  StartRound();
}

eng::Routine SpinWheel::PulseExtraRoundText() {
  eng::Text* label = LabelOf(extraRoundButton.get());
  const eng::Ref<eng::GameObject> text(label ? label->gameObject() : nullptr);
  // Hiding the button ends the pulse, whether the reward arrived or the player left; the test
  // takes effect after the current pulse.
  while (text && extraRoundButton && extraRoundButton->gameObject()->activeSelf()) {
    co_await TweenyCodeIA::ScaleGameObject(text.get(), {1.1f, 1.1f, 1}, 0.5f);
    if (!text) co_return;
    co_await TweenyCodeIA::ScaleGameObject(text.get(), {1, 1, 1}, 0.5f);
  }
}

void SpinWheel::ExtraRoundReward() {
  SetShown(exitButton, false);
  SetShown(extraRoundButton, false);
  if (adCoinsReward) {
    // The object is activated first so that its animation plays on an active object.
    adCoinsReward->gameObject()->SetActive(true);
    adCoinsReward->Play();
  }
  if (EstadoJuego* state = State()) {
    // Added before the save and the refresh message, so both see the new amount.
    state->equipment.adsCoins += kExtraRoundAdCoins;
    // Paid for by the player's video: kept even if the round is never finished.
    state->Guardar();
  }
  NotificationCenter::DefaultCenter()->PostNotification(this, Msg::RefreshCoins);
  SetShown(stopButton, true);
  SetShown(boostButton, true);
  Analytics::LogEvent("spinwheel_play_extraround");
}

void SpinWheel::AdError() {
  if (noAdsAvailablePanel) noAdsAvailablePanel->SetActive(true);
}

// ---------------------------------------------------------------- leaving

void SpinWheel::Exit() {
  // Both the exit button and the closing of the last overlay lead here; the flag lets the goodbye
  // and the unloading start once, and it is not reset.
  if (exiting_) return;
  exiting_ = true;
  SetShown(exitButton, false);
  SetShown(extraRoundButton, false);
  StartCoroutine(ExitRoutine());
}

eng::Routine SpinWheel::ExitRoutine() {
  ShowHost(FerianteMessageType::Goodbye);
  co_await eng::WaitForSeconds{kGoodbyeSeconds};
  if (sceneRevealEffect)
    sceneRevealEffect->HideAndUnload(kSceneName);
  else
    eng::SceneManager::UnloadSceneAsync(kSceneName);
}

// ---------------------------------------------------------------- pieces

void SpinWheel::ShowHost(FerianteMessageType type) {
  if (FerianteMessageManager* host = ferianteMessageManager.get())
    host->StartCoroutine(host->ShowText(false, type));
}

void SpinWheel::HideHost() {
  if (FerianteMessageManager* host = ferianteMessageManager.get()) host->StartCoroutine(host->HideText());
}

void SpinWheel::PlayClip(const Clip& clip, float volume) {
  if (!clip) return;
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playButton(clip, volume);
}

void SpinWheel::Click(float volume) {
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playButton(volume);
}

void SpinWheel::ChangeButtonState(eng::Button* button, bool activate) {
  if (!button) return;
  button->interactable = activate;
  if (eng::Text* label = LabelOf(button)) label->color = activate ? kUsableText : kUnusableText;
}

void SpinWheel::PushButtonEffect(eng::Button* button) {
  // The button dips to 0.9 and back in 0.2 s while the outer wheel swells to 1.06 and back in 0.3
  // s; neither waits for the other.
  if (button) StartCoroutine(Pulse(button->gameObject(), 0.9f, 0.1f));
  if (wheelOuterTransform) StartCoroutine(Pulse(wheelOuterTransform.get(), 1.06f, 0.15f));
}

void SpinWheel::SetShown(const eng::Ref<eng::Button>& button, bool shown) {
  // Switches the whole object, not just its interactability; PulseExtraRoundText relies on this to
  // notice that its button is gone.
  if (button) button->gameObject()->SetActive(shown);
}
