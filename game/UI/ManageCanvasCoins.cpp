/*
 * Copies the saved currency counts into the bar's labels, on each enable and again whenever the
 * refresh message arrives, which other screens post after a change of coins.
 */
#include "UI/ManageCanvasCoins.h"

#include <string>

#include "Managers/EstadoJuego.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"

void ManageCanvasCoins::OnEnable() { RefreshCoins(); }

void ManageCanvasCoins::Start() {
  RegisterMessage(Msg::RefreshCoins, [this] { RefreshCoins(); });
  RegisterMessage(Msg::ShowPotionsPanel, [this] { ShowPotionsPanel(); });
  NotificationCenter* bus = NotificationCenter::DefaultCenter();
  bus->AddObserver(this, Msg::RefreshCoins);
  bus->AddObserver(this, Msg::ShowPotionsPanel);
}

void ManageCanvasCoins::OnDestroy() {
  // The center may already be gone when the bar is destroyed, so the pointer is tested before the
  // observers are removed.
  if (NotificationCenter* bus = NotificationCenter::DefaultCenter(false)) {
    bus->RemoveObserver(this, Msg::RefreshCoins);
    bus->RemoveObserver(this, Msg::ShowPotionsPanel);
  }
}

void ManageCanvasCoins::RefreshCoins() {
  EstadoJuego* state = EstadoJuego::estadoJuego.get();
  if (!state) return;
  const Equipment& e = state->equipment;
  if (coinsText) coinsText->text = std::to_string(e.coins);
  if (adsCoinsText) adsCoinsText->text = std::to_string(e.adsCoins);
  if (timeElixirText) timeElixirText->text = std::to_string(e.timeElixirs);
  if (healthElixirText) healthElixirText->text = std::to_string(e.healthElixirs);
}

void ManageCanvasCoins::ShowPotionsPanel() {
  if (!potionsPanel) return;
  // A panel under an inactive parent counts as hidden here, whatever its own flag says.
  potionsPanel->SetActive(!potionsPanel->activeInHierarchy());
}
