/*
 * Finds the menu camera and closes a collection screen, judging by what is loaded at the moment of
 * the call.
 */
#include "UI/CollectionScreens.h"

#include "Managers/EstadoJuego.h"

namespace collection {

namespace {

constexpr const char* kStageSelectScene = "StageSelectScene";
constexpr const char* kLobbyScene = "CustomLobbySceneOnline";
constexpr const char* kCoinsScene = "CanvasCoinsScene";

}  // namespace

eng::Camera* MainMenuCamera() {
  const EstadoJuego* state = EstadoJuego::estadoJuego.get();
  return state && state->cameraMainScene ? state->cameraMainScene->GetComponent<eng::Camera>() : nullptr;
}

void CloseScreen(const std::string& sceneName) {
  // The coins scene must itself be loaded, or an unload would be asked for a scene that is not
  // there.
  if ((eng::SceneManager::IsSceneLoaded(kStageSelectScene) || eng::SceneManager::IsSceneLoaded(kLobbyScene)) &&
      eng::SceneManager::IsSceneLoaded(kCoinsScene))
    eng::SceneManager::UnloadSceneAsync(kCoinsScene);
  eng::SceneManager::UnloadSceneAsync(sceneName);
}

}  // namespace collection
