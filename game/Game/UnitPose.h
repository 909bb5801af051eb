#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <eng/animation.h>
#include <eng/core.h>
#include <eng/render.h>

class DisplayUnit;

// A unit's body drawn in the pose of what it is doing. Each pose is a drawing
// of its own, named after the standing drawing's key (scripts/gen-art.py
// writes them for every unit):
//
//   animator state   drawing over the state's clip (normalized time)
//   Walk             walk_0 [0, .25)  standing [.25, .5)  walk_1 [.5, .75)  standing [.75, 1)
//   Idle             standing
//   Hit              attack_0 [0, .5) wind-up, attack_1 [.5, .85) strike, standing after
//   Death            death_0 [0, .45) falling, death_1 from .45 lying and faded
//
// The strike is drawn from half the "Hit" clip on, so it shows when the
// clip's damage event lands (0.5 to 0.67 of the clip for every unit kind).
//
// Presentation only: it reads the animator and the unit in LateUpdate, after
// the animator advanced, and writes nothing but the drawing's key. A stunned or
// frozen unit (its animator halted) stands still: a stride or a blow it was
// caught in gives way to the standing drawing, while a look set on it meanwhile
// (the frozen look) stays until the unit thaws; then its pose is drawn again.
// A halted animator without a unit leaves the drawing as it is. A unit whose
// standing drawing is a picture file (data/art/<key>.png), or that has no pose
// drawings, shows its standing drawing in every state. While nothing is drawn
// (eng::Engine::nothingDrawn) the drawing is left as it is: the pose turns
// itself off when it starts, and skips its frame if it was on already.
class UnitPose final : public eng::Component {
 public:
  // The drawings in the order of Frame.
  enum Frame { kStanding, kWalk0, kWalk1, kAttack0, kAttack1, kDeath0, kDeath1, kFrameCount };
  // Suffixes of the pose drawings' keys, in the order of Frame ("" = the standing drawing).
  static constexpr std::array<std::string_view, kFrameCount> kSuffixes = {
      "", "/walk_0", "/walk_1", "/attack_0", "/attack_1", "/death_0", "/death_1"};

  // The drawing of a state at a normalized time (whole loops of a looping state count from 0).
  static Frame FrameFor(std::string_view state, float normalizedTime);
  // Every drawing a unit of that standing drawing can show: the standing one
  // first, then its poses when it has them all (the same rule as the body's).
  static std::vector<std::string> DrawingsOf(const std::string& standing);

  eng::Ref<eng::Animator> animator;
  eng::Ref<eng::SpriteRenderer> body;
  std::string standing;  // the standing drawing's key
  eng::Ref<DisplayUnit> unit;  // whose stun and frost halt the pose; none: the animator alone

  void Start() override;
  void LateUpdate() override;

 private:
  // Fills keys_ on the first frame: the pose drawings, or the standing one for all.
  bool Resolve();
  bool resolved_ = false;
  std::array<std::string, kFrameCount> keys_;
};
