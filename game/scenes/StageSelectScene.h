#pragma once
#include <vector>

#include "Scriptables/MapStyle.h"

namespace eng {
class Scene;
}

namespace scenes {

// The campaign map.
inline constexpr const char* kStageSelectScene = "StageSelectScene";

// Builds the campaign map: the six map styles with their stops (from the
// content's map styles), the world caption, the back, rating, newsletter and
// bonus buttons, the level panel, the welcome, motivation and rating panels,
// and the controller that sets them up when the map starts.
void BuildStageSelectScene(eng::Scene& scene);

// Registers "StageSelectScene".
void RegisterStageSelectScene();

// The styles the map is drawn with: the content's, or a plain built-in set
// when no content is loaded.
std::vector<MapStyle> MapStylesInUse();

}  // namespace scenes
