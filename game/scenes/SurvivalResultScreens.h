#pragma once

namespace eng {
class GameObject;
}
class ManageSurvivalGameUI;

namespace scenes {

// Builds the survival run's pause and speed buttons and its ad-coins purse
// ("AdCoins", `adCoinsAmountText`) on the heads-up canvas `hud`, and the
// canvases of the end of a wave (veil, particles, defeat with the revive
// offer, victory with the checkpoint banner and the double-coins offer, pause
// with the volume sliders, no-ads panel); wires every reference and button of
// `ui`. Next and Exit go to ManageSurvivalGame::Instance.
void BuildSurvivalResultScreens(ManageSurvivalGameUI* ui, eng::GameObject* hud);

}  // namespace scenes
