#pragma once
// Small moving parts of the battle's result and pause screens.
#include <eng/core.h>

// Confetti: the object's children fall down the screen (game time), each
// spinning, and start again at the top. They are scattered when shown.
class ConfettiFall : public eng::Component {
 public:
  float speed = 260;       // pixels per second
  float height = 1080;     // of the area they fall through
  float width = 1920;
  void OnEnable() override;
  void Update() override;
};

// The pause panel's opening and closing, drawn from the state of the
// Animator on the same object ("CanvasPauseON" grows the panel in,
// "CanvasPauseOFF" shrinks it away). It runs on real time: the game is paused.
class PauseScreenMotion : public eng::Component {
 public:
  eng::Ref<eng::GameObject> panel;
  float openSeconds = 0.25f;
  float closeSeconds = 1.0f;
  void OnEnable() override;
  void Update() override;

 private:
  float t_ = 0;
  bool closing_ = false;
};

// The "+10" of a rewarded ad: rises while its animation plays and hides itself
// when the animation's end event ("AdCoinsGainDone") arrives.
class AdCoinsGain : public eng::Component {
 public:
  static constexpr const char* kClip = "AdCoinsGain";
  static constexpr float kSeconds = 1.2f;
  float risePerSecond = 60;
  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  eng::Vector2 start_{};
  bool placed_ = false;
};

// The banner of a new checkpoint: shown, it grows in from nothing with a small
// overshoot (game time) and stands until its animation's end event
// ("CheckPointBannerDone") hides it.
class CheckPointBanner : public eng::Component {
 public:
  static constexpr const char* kClip = "CheckPointBanner";
  static constexpr float kSeconds = 2.4f;
  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  float t_ = 0;
};
