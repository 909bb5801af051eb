#include "scenes/PassPieces.h"

#include "DMComponents/MultiLangTextController.h"
#include "Managers/EstadoJuego.h"

namespace scenes::pass {

MultiLangTextController* FittedLabel(eng::GameObject* go, const std::string& es, const std::string& en, int fontSize,
                                     eng::Color color, eng::TextAnchor alignment) {
  MultiLangTextController* label = ui::AddLabel(go, es, en, fontSize, alignment, color);
  auto* text = go->GetComponent<eng::Text>();
  text->resizeTextForBestFit = true;
  text->resizeTextMinSize = fontSize / 2;
  text->resizeTextMaxSize = fontSize;
  return label;
}

eng::Outline* DarkRim(eng::GameObject* go) {
  auto* rim = go->AddComponent<eng::Outline>();
  rim->effectColor = eng::Color{0, 0, 0, 0.85f};
  rim->effectDistance = {2, -2};
  return rim;
}

eng::Slider* ProgressBar(eng::GameObject* go, eng::Color fill) {
  eng::Image* back = ui::AddImage(go, eng::Color{1, 1, 1, 1}, "pass/bar_back");
  back->type = eng::Image::Type::Sliced;
  back->raycastTarget = false;
  eng::GameObject* fillArea = eng::CreateUiObject("Fill Area", go);
  ui::Stretch(fillArea, 4);
  eng::GameObject* fillGo = eng::CreateUiObject("Fill", fillArea);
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
  if (!state || state->serverTime || !state->gameObject()->activeInHierarchy()) return;
  // The clock's routine reads it in its first step, before StartCoroutine returns.
  state->StartCoroutine(state->GetServerTime([](bool) {}));
}

}  // namespace scenes::pass
