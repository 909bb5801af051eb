/*
 * Runs one endless coroutine, started anew on each enable, that checks the target before each
 * switch, since it may vanish during a wait.
 */
#include "Utils/GameobjectActivationRoutine.h"

void GameobjectActivationRoutine::OnEnable() {
  StartCoroutine(Blink());
}

eng::Routine GameobjectActivationRoutine::Blink() {
  for (;;) {
    co_await eng::WaitForSeconds{eng::Random::Cosmetic().Range(tiempoMinEntreActivaciones, tiempoMaxEntreActivaciones)};
    if (gameobjectToActivate) gameobjectToActivate->SetActive(true);
    co_await eng::WaitForSeconds{duracionActivo};
    if (gameobjectToActivate) gameobjectToActivate->SetActive(false);
  }
}
