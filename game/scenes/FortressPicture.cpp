#include "scenes/FortressPicture.h"

#include <eng/render.h>

#include "Game/DisplayFortress.h"

void FortressPicture::LateUpdate() {
  DisplayFortress* df = fortress.get();
  eng::SpriteRenderer* picture = GetComponent<eng::SpriteRenderer>();
  if (!df || !picture) return;
  const Look wanted = df->pictureShown ? Look::Standing
                      : df->runtimeHealth <= 0 ? Look::Fallen
                                               : Look::BeatenOnTime;
  // The look of a defeat is chosen once, when the picture is taken away: hits
  // after the battle's end do not turn a fortress beaten on time into a ruin.
  if (wanted == look_ || (look_ != Look::Standing && wanted != Look::Standing)) return;
  look_ = wanted;
  picture->SetEnabled(wanted != Look::Fallen);
  picture->color = wanted == Look::BeatenOnTime ? kBeatenTint : eng::Color{1, 1, 1, 1};
  if (eng::GameObject* r = ruin.get()) r->SetActive(wanted == Look::Fallen);
  if (eng::GameObject* s = smoke.get()) {
    // Switched off first so a second fall after a revive bursts again.
    s->SetActive(false);
    if (wanted != Look::Standing) s->SetActive(true);
  }
}
