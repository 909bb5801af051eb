/*
 * Spends elixirs from the stock held in EstadoJuego. A use lowers the stock, posts a message that
 * carries the effect to its observers, such as ManageGameTimer for the time elixir, then saves and
 * redraws the counts.
 */
#include "Game/ManageGamePowerUps.h"

#include <eng/ui.h>

#include "Game/BattleServices.h"
#include "Game/BattleState.h"
#include "Game/ManageGame.h"
#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"

namespace {

// Once per battle rests on this: the Use methods check the stock alone, and nothing here makes the
// button interactable again. Child 2 is touched when the button has at least three children.
void MarkUsed(eng::Button* button) {
  if (!button) return;
  button->interactable = false;
  if (button->gameObject()->childCount() > 2) button->gameObject()->GetChild(2)->SetActive(true);
}

}  // namespace

void ManageGamePowerUps::Start() { RefreshPowerupsTexts(); }

void ManageGamePowerUps::RefreshPowerupsTexts() {
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (!state) return;
  if (timeElixirText) timeElixirText->text = std::to_string(state->equipment.timeElixirs);
  if (healthElixirText) healthElixirText->text = std::to_string(state->equipment.healthElixirs);
}

void ManageGamePowerUps::UseTimeElixir(eng::Button* button) {
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  // An empty stock returns before MarkUsed, so the button stays as it was.
  if (!state || state->equipment.timeElixirs <= 0) return;
  MarkUsed(button);
  if (timerAnimator) timerAnimator->SetActive(true);
  BattleState::PlaySfx(timeElixirSFX, 0.5f);
  --state->equipment.timeElixirs;
  NotificationCenter::DefaultCenter()->PostNotification(this, Msg::TimeElixirUsed);
  BattleServices::UsedTimeElixirEvent();
  state->Guardar();
  RefreshPowerupsTexts();
}

void ManageGamePowerUps::UseHealthElixir(eng::Button* button) {
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (!state || state->equipment.healthElixirs <= 0) return;
  MarkUsed(button);
  BattleState::PlaySfx(healthElixirSFX, 0.5f);
  // Lowered before Guardar, so the saved stock already lacks this elixir.
  --state->equipment.healthElixirs;
  NotificationCenter::DefaultCenter()->PostNotification(this, Msg::HealthElixirUsed);
  BattleServices::UsedHealthElixirEvent();
  state->Guardar();
  if (healthElixirEffect) healthElixirEffect->SetActive(true);
  RefreshPowerupsTexts();
}
