#pragma once
#include <eng/core.h>

class DisplayFortress;
namespace eng {
class SpriteRenderer;
}

// The drawing of a fortress variant and how it shows the battle's end. It
// only reads the fortress; nothing the battle's rules read changes here.
// - Standing: the drawing shows; `ruin` and `smoke` are off.
// - Fallen (the picture was taken away with no health left): the drawing
//   goes, the ruin stands in its place and the smoke and debris burst once.
// - Beaten on time (the picture was taken away with health left): the
//   drawing stays, darkened, with the smoke over it; the health bar keeps
//   showing the health it had.
// - A revive gives the drawing back, untinted, and clears ruin and smoke.
class FortressPicture : public eng::Component {
 public:
  enum class Look { Standing, Fallen, BeatenOnTime };
  // The tint of a fortress beaten on time.
  static constexpr eng::Color kBeatenTint{0.45f, 0.42f, 0.42f, 1};

  eng::Ref<DisplayFortress> fortress;
  eng::Ref<eng::GameObject> ruin;   // the ruin drawing, off while standing
  eng::Ref<eng::GameObject> smoke;  // smoke and debris, switched on once per fall

  Look look() const { return look_; }

  void LateUpdate() override;

 private:
  Look look_ = Look::Standing;
};
