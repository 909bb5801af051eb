#pragma once
#include <memory>
#include <string>

#include <eng/core.h>

namespace eng {
class AnimatorController;
}

// Makes the countdown text blink while its Animator is switched on (the
// countdown switches it on in the last 30 s and off when time is added or
// runs out). Each cycle of the looping "Blink" state shows the text in the
// warning colour, bright for the first half and dim for the second; with the
// Animator off the text is steady in its own colour. Presentation only.
class CountdownBlink : public eng::Component {
 public:
  static constexpr const char* kBlinkState = "Blink";
  static constexpr float kBlinkLength = 0.8f;  // seconds of one bright-dim cycle
  static constexpr float kDimAlpha = 0.3f;
  static constexpr eng::Color kWarning{1, 0.36f, 0.3f, 1};

  // The looping one-state controller the countdown text's Animator plays.
  static std::shared_ptr<const eng::AnimatorController> Controller();

  // The colour the text has while it does not blink (taken when it starts).
  eng::Color steadyColor{};

  void Start() override;
  void LateUpdate() override;
};

// The countdown's alarm: while its object is switched on, the AudioSource on
// it loops `clip`. The clip is loaded the first time the alarm sounds, so a
// battle that never reaches its last seconds never reads it.
class CountdownAlarm : public eng::Component {
 public:
  std::string clip;

  void OnEnable() override;
};
