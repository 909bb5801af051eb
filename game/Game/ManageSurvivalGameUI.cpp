#include "Game/ManageSurvivalGameUI.h"

// The result screens are built around these entry points.
void ManageSurvivalGameUI::ResetWavePrizes() {}
void ManageSurvivalGameUI::Finish(bool) {}
void ManageSurvivalGameUI::ApplySpeed() {}
void ManageSurvivalGameUI::RefreshAdCoins() {}
