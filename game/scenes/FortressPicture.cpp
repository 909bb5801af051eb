#include "scenes/FortressPicture.h"

#include <eng/render.h>

#include "Game/DisplayFortress.h"

void FortressPicture::LateUpdate() {
  DisplayFortress* df = fortress.get();
  eng::SpriteRenderer* picture = GetComponent<eng::SpriteRenderer>();
  if (!df || !picture) return;
  if (picture->enabled() != df->pictureShown) picture->SetEnabled(df->pictureShown);
}
