/*
 * Assembles a display-only progress slider from two sliced images, and starts a reading of the
 * game clock when none has been made. The two functions share no state.
 */
#include "scenes/PassPieces.h"

#include "DMComponents/MultiLangTextController.h"
#include "Managers/EstadoJuego.h"

namespace scenes::pass {

eng::Slider* ProgressBar(eng::GameObject* go, eng::Color fill) {
  eng::Image* back = ui::AddImage(go, eng::Color{1, 1, 1, 1}, "pass/bar_back");
  back->type = eng::Image::Type::Sliced;
  back->raycastTarget = false;
  eng::GameObject* fillArea = eng::CreateUiObject("Fill Area", go);
  ui::Stretch(fillArea, 4);
  eng::GameObject* fillGo = eng::CreateUiObject("Fill", fillArea);
  // With no extra size, the fill stays within the area its anchors give it.
  eng::RectTransform::Of(fillGo)->SetSizeDelta({0, 0});
  eng::Image* fillImage = ui::AddImage(fillGo, fill, "pass/bar_fill");
  fillImage->type = eng::Image::Type::Sliced;
  fillImage->raycastTarget = false;
  auto* slider = go->AddComponent<eng::Slider>();
  slider->fillRect = eng::RectTransform::Of(fillGo);
  slider->interactable = false;
  slider->SetValueWithoutNotify(0);
  return slider;
}

void ReadClockIfUnread() {
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  // Quietly does nothing without a game state or with an inactive one, whose object could not run
  // the routine.
  if (!state || state->serverTime || !state->gameObject()->activeInHierarchy()) return;
  // The clock's routine reads it in its first step, before StartCoroutine returns.
  state->StartCoroutine(state->GetServerTime([](bool) {}));
}

}  // namespace scenes::pass
