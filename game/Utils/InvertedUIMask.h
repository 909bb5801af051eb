#pragma once
#include <eng/ui.h>

// A UI image drawn only outside the mask that encloses it (its material's
// stencil comparison is "not equal"): where the mask draws, it does not. The
// dark veil of a tutorial highlight, with the highlighted spot left clear.
class InvertedUIMask : public eng::Image {
 public:
  InvertedUIMask() { materialStencilComp = eng::StencilCompare::NotEqual; }
};
