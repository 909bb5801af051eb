#pragma once
// The spin wheel, a fairground mini-game opened over the campaign map from a
// spin-wheel stop. A wheel of eight prize sectors turns on its own; Boost
// makes it race, Stop slows it down over up to 20 s onto a sector whose prize
// (coins, two cards or a chest) is granted, saved and shown in the prize
// overlay. A visit has two rounds and a third one for a rewarded video; the
// fairground host comments on each step.
//
// Guarantees:
// - the wheel turns on game time and its motion is integrated exactly over
//   each frame (a constant speed, the boost's linear rise, the slow-down's
//   smoothstep curve in closed form), so the same presses at the same game
//   times stop on the same sector at 30, 60 or 144 frames per second;
// - the wheel never rests within 4 degrees of a sector border: a slow-down
//   that would end there creeps on clockwise at 22 degrees per second to
//   half a degree past that margin;
// - the sector of any angle, negative or past 360, is that of the angle
//   brought into [0, 360): always one of the eight, never an empty prize;
// - the light sweep's step stays finite at any speed, 0 included;
// - Boost and Stop are ignored unless the wheel turns and is not stopping;
// - each prize is granted and saved before the overlay shows it, with the
//   stop marked played (Levels::PlaySpinWheel) in the same save; the ad
//   coins of the extra round are saved as soon as they are paid.
#include <eng/animation.h>
#include <eng/audio.h>
#include <eng/core.h>
#include <eng/ui.h>

#include <memory>
#include <string>
#include <vector>

#include "Domain/PrizeUnit.h"
#include "Minigames/FerianteMessageList.h"

class FerianteMessageManager;
class SceneRevealEffect;
class UiConfetti;

class SpinWheel : public eng::Component {
 public:
  using Clip = std::shared_ptr<eng::AudioClip>;

  static constexpr const char* kSceneName = "CanvasSpinWheelMinigame";
  static constexpr int kRoundsPerVisit = 2;
  static constexpr int kExtraRoundAdCoins = 10;
  // The boost: up to this many times the idle speed, over this long.
  static constexpr float kBoostFactor = 10;
  static constexpr float kBoostSeconds = 0.5f;
  static constexpr float kStopUsableAfterBoost = 0.6f;
  // The slow-down ends at this speed; a rest within kBorderMargin degrees of
  // a border creeps on at kCreepSpeed degrees per second to kCreepPast
  // degrees beyond the margin.
  static constexpr float kRestSpeed = 5;
  static constexpr float kBorderMargin = 4;
  static constexpr float kCreepSpeed = 22;
  static constexpr float kCreepPast = 0.5f;
  // The light sweep never waits longer than at this speed.
  static constexpr float kSlowestSweepSpeed = 1;

  // ---- scene objects and tuning, in declaration order ----
  eng::Ref<eng::Canvas> canvasMiniGame;
  eng::Ref<SceneRevealEffect> sceneRevealEffect;
  eng::Ref<FerianteMessageManager> ferianteMessageManager;
  eng::Ref<eng::GameObject> wheelTransform;  // child k: sector k (highlight image; child 0 its prize icon)
  eng::Ref<eng::GameObject> wheelOuterTransform;
  eng::Ref<eng::Button> boostButton, stopButton, exitButton, extraRoundButton;
  eng::Ref<eng::GameObject> noAdsAvailablePanel;
  eng::Ref<eng::Animation> adCoinsReward;
  float initialSpinSpeed = 10;
  float maxSpinSpeed = 50;
  float decelerationTime = 20;
  int numberOfSectors = 8;
  Clip circusBGMClip, tickClip, tadaaClip, buttonClip;
  std::vector<eng::Ref<eng::Image>> lightCovers;
  eng::Ref<UiConfetti> conffetiParticlesCenterUp, conffetiParticlesCenter, conffetiParticlesCenterDown,
      conffetiParticlesLeft, conffetiParticlesRight;
  float currentSpeed = 0;
  bool isSpinning = false;
  bool stopping = false;
  float spinTimer = 0;
  int lastSectorIndex = -1;
  std::vector<PrizeUnit> prizePool;
  int numRound = 0;

  // ---- the rules, free of the scene ----
  // The sector under the pointer at wheel angle `zAngle` (degrees, any value).
  static int SectorAt(float zAngle, int numberOfSectors = 8);
  // The seconds between two steps of the light sweep at `speed`.
  static float LightStepSeconds(float initialSpinSpeed, float speed);
  // The seconds before a sector's tick sounds at `speed`.
  static float TickDelay(float speed);
  // 3t^2 - 2t^3 of t clamped to [0, 1].
  static float Smoothstep(float t);
  // The slow-down from `fromSpeed` over `duration` s: the speed and the
  // degrees turned `t` s after Stop, and the moment the speed falls to `speed`.
  static float SlowDownSpeed(float fromSpeed, float duration, double t);
  static double SlowDownDistance(float fromSpeed, float duration, double t);
  static double SlowDownTimeTo(float fromSpeed, float duration, float speed);
  // The pool of sector `prizeIndex` (empty for an index outside 0..7); the
  // coin sectors report their coins to the challenges.
  static std::vector<PrizeUnit> GetPrizes(int prizeIndex);
  static bool IsChestSector(int prizeIndex) { return prizeIndex == 2 || prizeIndex == 6; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Start() override;
  void Update() override;

  // ---- buttons ----
  void BoostWheel_Button();
  void StopWheel_Button();
  void Exit_Button();
  void ExtraRoundRequest_Button();

  // ---- message handlers ----
  void ExtraRoundReward();
  void AdError();
  void OnSceneUnloaded(const std::string& sceneName);

  void StartRound();
  void ExtraRoundRequest();
  void Exit();
  // A usable button is interactable with opaque white text; an unusable one
  // is not, its text grey 200/255 at alpha 128/255.
  static void ChangeButtonState(eng::Button* button, bool activate);

  // The wheel's angle as the motion keeps it (degrees in [0, 360)).
  double WheelAngle() const { return angle_; }
  // The sector the last round stopped on; -1 before the first stop.
  int lastPrizeIndex() const { return lastPrizeIndex_; }

 private:
  // The wheel to that angle (any value; kept in [0, 360)), ticking when a new
  // sector comes under the pointer.
  void SetAngle(double unwrapped);
  void Rest();
  void DeterminePrize();
  void ShowHost(FerianteMessageType type);
  void HideHost();
  void PlayClip(const Clip& clip, float volume);
  void Click(float volume);
  void PushButtonEffect(eng::Button* button);
  static void SetShown(const eng::Ref<eng::Button>& button, bool shown);
  eng::Routine StartRoundDelayed(int round);
  eng::Routine LightSweep();
  eng::Routine Tick(float delay);
  eng::Routine StopUsableLater();
  eng::Routine Fanfare();
  eng::Routine EndEffectsThenPrize(int prizeIndex);
  eng::Routine HighlightPulse(int prizeIndex);
  eng::Routine CentreConfetti();
  eng::Routine FlashLights(int times);
  eng::Routine PulseExtraRoundText();
  eng::Routine ExitRoutine();

  // The motion: the angle in double so that long runs keep their fraction.
  double angle_ = 0;
  bool boosting_ = false;
  float boostFrom_ = 0;
  double boostTime_ = 0;
  float stopFrom_ = 0;       // the speed when Stop was pressed
  double stopAngle_ = 0;     // the angle then
  double restTime_ = 0;      // seconds after Stop at which the slow-down ends
  double creepLeft_ = -1;    // degrees still to creep; negative while not creeping
  int lastPrizeIndex_ = -1;
  bool exiting_ = false;
  eng::Coroutine sweep_;
  eng::Event<eng::Scene&>::Token unloadedToken_ = 0;
};
