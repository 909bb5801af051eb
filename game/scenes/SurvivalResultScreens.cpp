#include "scenes/SurvivalResultScreens.h"

namespace scenes {

void BuildSurvivalResultScreens(ManageSurvivalGameUI*, eng::GameObject*) {}

}  // namespace scenes
