#include "Game/ManageSurvivalGame.h"

// The run itself is built around these entry points.
void ManageSurvivalGame::DeactiveObjectsOnScene(bool) {}
void ManageSurvivalGame::NotifyChallenges(bool, int) {}
void ManageSurvivalGame::ReviveWave() {}
void ManageSurvivalGame::Button_Next() {}
void ManageSurvivalGame::Button_Exit() {}
