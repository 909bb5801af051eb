#pragma once
#include <eng/core.h>

class DisplayFortress;
namespace eng {
class SpriteRenderer;
}

// The drawing of a fortress variant: shows its SpriteRenderer while the
// fortress keeps its picture (hidden when it falls, back after a revive).
class FortressPicture : public eng::Component {
 public:
  eng::Ref<DisplayFortress> fortress;

  void LateUpdate() override;
};
