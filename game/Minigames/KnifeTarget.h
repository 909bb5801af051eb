#pragma once
// The root of a knife-game target: it turns by its pattern of speeds, pops in
// with a small bounce and carries its round's knife count, effects and sounds
// (the controller takes them from it as the round begins).
//
// What a target template holds: this component and a kinematic Rigidbody2D on
// its root; the solid disc, tagged "KnifeTarget", on a child of the root (a
// knife that sticks becomes a child of the root and turns with it); the
// tomatoes, trigger colliders tagged "KnifeTomato", likewise on children.
//
// Guarantees:
// - from its creation the body turns at -speed degrees per second
//   (counter-clockwise positive, so a positive speed turns it clockwise) of
//   the pattern's element for that element's duration of game time, element
//   after element, starting again after the last; an empty pattern leaves it
//   still;
// - once started, when it has a parent, the parent's local scale goes
//   linearly 0 -> 1 in 0.2 s, then 1 -> 0.9 in 0.15 s, and stays at 0.9.
#include <eng/audio.h>
#include <eng/core.h>
#include <eng/physics2d.h>

#include <memory>
#include <string>
#include <vector>

#include "Minigames/KnifeGameData.h"

class KnifeTarget : public eng::Component {
 public:
  using Clip = std::shared_ptr<eng::AudioClip>;
  using RotationElement = KnifeRotationElement;

  static constexpr const char* kTargetTag = "KnifeTarget";
  static constexpr const char* kTomatoTag = "KnifeTomato";
  static constexpr float kPopTime = 0.2f, kSettleTime = 0.15f, kSettledScale = 0.9f;

  // ---- set by the template, in declaration order ----
  std::vector<RotationElement> rotationPattern;
  eng::Ref<eng::Rigidbody2D> rb;
  int rotationIndex = 0;
  int knivesCount = 0;
  eng::Ref<eng::GameObject> flashEffect;  // shown while a knife strikes
  std::string targetParticle;             // template key of the burst
  Clip targetHitSfx, targetFinalSfx;

  void Awake() override;
  void Start() override;

  eng::Routine PlayRotationPattern();
  eng::Routine ScaleBounceEffect(eng::GameObject* target);
};
