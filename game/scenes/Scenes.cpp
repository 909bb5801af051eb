#include "scenes/Scenes.h"

#include "scenes/BattleScene.h"
#include "scenes/WidgetGallery.h"

#include <eng/core.h>

namespace scenes {

void RegisterAll() {
  // The start-up scene. It stays empty until the game state and the loading
  // step arrive.
  eng::SceneManager::Register(kStartScene, [](eng::Scene&) {});
  RegisterBattleScene();
  RegisterWidgetGallery();
}

}  // namespace scenes
