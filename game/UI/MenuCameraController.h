#pragma once
// The main menu's four zones, "Tienda" (shop), "Tesoros" (treasures),
// "Equipo" (team) and "Jugar" (play): each has a virtual camera and a button
// in the bottom bar. Choosing a zone makes its camera the live one (the camera
// brain glides the view there) and animates the buttons so that the chosen one
// grows and rises.
#include <eng/core.h>
#include <eng/ui.h>

#include <map>
#include <string>

#include "UI/VirtualCamera.h"

class MenuCameraController : public eng::Component {
 public:
  eng::Ref<VirtualCamera> CM_Tienda, CM_Tesoros, CM_Equipo, CM_Jugar;
  // The zone buttons; the first child of each is its label.
  eng::Ref<eng::RectTransform> botonTienda, botonTesoros, botonEquipo, botonJugar;
  float duracionAnimacion = 0.25f;
  eng::Vector2 tamañoNormal{180, 86};
  eng::Vector2 tamañoActivo{220, 86};
  eng::Coroutine animacionActual;
  int activePriority = 10;
  int inactivePriority = 0;
  std::map<std::string, eng::Ref<VirtualCamera>> camaras;
  std::map<std::string, eng::Ref<eng::RectTransform>> botones;

  // Pivot height and label height of a chosen and of a plain button.
  static constexpr float kPivotActivo = 0.62f, kPivotNormal = 0.5f;
  static constexpr float kLabelActivo = 5.0f, kLabelNormal = 2.4f;

  void Start() override;

  // Switches to one of the four zones. Any other name is refused (logged)
  // after the click, with nothing changed.
  void GoToZona(const std::string& zona);
  // Animates the four buttons towards the state where `botonActivo` is chosen.
  eng::Routine AnimarBotones(eng::Ref<eng::RectTransform> botonActivo);
};
