/*
 * Moves the menu between four named zones by changing camera priorities and animating the zone
 * buttons. GoToZona is the way in; it needs the tables filled by Start and hands the chosen button
 * to the AnimarBotones coroutine. animacionActual keeps the running animation so that the next
 * choice can stop it.
 */
#include "UI/MenuCameraController.h"

#include <array>
#include <vector>

#include "Managers/SoundManager.h"

namespace {

// The label is the button's first child. Null is a normal answer, and callers then animate the
// button alone.
eng::RectTransform* LabelOf(eng::RectTransform* button) {
  if (!button || button->gameObject()->childCount() == 0) return nullptr;
  return button->gameObject()->GetChild(0)->GetComponent<eng::RectTransform>();
}

}  // namespace

void MenuCameraController::Start() {
  camaras = {{"Tienda", CM_Tienda}, {"Tesoros", CM_Tesoros}, {"Equipo", CM_Equipo}, {"Jugar", CM_Jugar}};
  botones = {{"Tienda", botonTienda}, {"Tesoros", botonTesoros}, {"Equipo", botonEquipo}, {"Jugar", botonJugar}};
  // Only the buttons are set for the opening zone; camera priorities stay as they are until
  // GoToZona.
  animacionActual = StartCoroutine(AnimarBotones(botonJugar));
}

void MenuCameraController::GoToZona(const std::string& zona) {
  if (SoundManager* sm = SoundManager::soundManager.get()) sm->playButton(0.7f);
  if (!camaras.count(zona)) {
    eng::Debug::LogError("MenuCameraController: there is no zone called '" + zona + "'");
    return;
  }
  for (auto& [name, camera] : camaras)
    if (camera) camera->priority = name == zona ? activePriority : inactivePriority;
  // Two animations at once would both write the same sizes every frame.
  if (animacionActual) StopCoroutine(animacionActual);
  animacionActual = StartCoroutine(AnimarBotones(botones[zona]));
}

eng::Routine MenuCameraController::AnimarBotones(eng::Ref<eng::RectTransform> botonActivo) {
  struct Start {
    eng::Ref<eng::RectTransform> button;
    eng::Vector2 size, pivot;
    float labelY = 0;
  };
  float tiempo = 0;
  std::vector<Start> starts;
  // Starting from the present values lets an interrupted animation go on without a jump.
  for (const eng::Ref<eng::RectTransform>& b : {botonTienda, botonTesoros, botonEquipo, botonJugar}) {
    if (!b) continue;
    const eng::RectTransform* label = LabelOf(b.get());
    starts.push_back({b, b->sizeDelta(), b->pivot(), label ? label->anchoredPosition().y : 0});
  }
  auto targets = [&](const Start& s, eng::Vector2& size, float& pivotY, float& labelY) {
    const bool chosen = s.button == botonActivo;
    size = chosen ? tamañoActivo : tamañoNormal;
    pivotY = chosen ? kPivotActivo : kPivotNormal;
    labelY = chosen ? kLabelActivo : kLabelNormal;
  };
  while (tiempo < duracionAnimacion) {
    tiempo += eng::Time::deltaTime();
    const float t = eng::Clamp01(tiempo / duracionAnimacion);
    for (const Start& s : starts) {
      eng::RectTransform* b = s.button.get();
      // Checked each frame, as a button may be destroyed between frames.
      if (!b) continue;
      eng::Vector2 size;
      float pivotY = 0, labelY = 0;
      targets(s, size, pivotY, labelY);
      // A width going from 100 to 140 is 110 at t = 0.25.
      b->SetSizeDelta(s.size + (size - s.size) * t);
      b->SetPivot({s.pivot.x, s.pivot.y + (pivotY - s.pivot.y) * t});
      if (eng::RectTransform* label = LabelOf(b))
        label->SetAnchoredPosition({label->anchoredPosition().x, s.labelY + (labelY - s.labelY) * t});
    }
    co_await eng::NextFrame{};
  }
  // Sets the exact end values, also when a duration of 0 skips the loop.
  for (const Start& s : starts) {
    eng::RectTransform* b = s.button.get();
    if (!b) continue;
    eng::Vector2 size;
    float pivotY = 0, labelY = 0;
    targets(s, size, pivotY, labelY);
    b->SetSizeDelta(size);
    b->SetPivot({b->pivot().x, pivotY});
    if (eng::RectTransform* label = LabelOf(b)) label->SetAnchoredPosition({label->anchoredPosition().x, labelY});
  }
}
