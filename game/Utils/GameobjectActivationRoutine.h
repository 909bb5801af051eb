#pragma once
#include <eng/core.h>

// Makes another object blink while this component's object is active: after a
// random wait in [tiempoMinEntreActivaciones, tiempoMaxEntreActivaciones]
// seconds it shows the object for duracionActivo seconds, and again, in game
// time. Deactivating this object stops the blinking and leaves the other
// object as it was at that moment.
class GameobjectActivationRoutine : public eng::Component {
 public:
  eng::Ref<eng::GameObject> gameobjectToActivate;
  float duracionActivo = 0.1f;
  float tiempoMinEntreActivaciones = 2;
  float tiempoMaxEntreActivaciones = 5;

  void OnEnable() override;

 private:
  eng::Routine Blink();
};
