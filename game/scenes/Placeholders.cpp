#include "scenes/Placeholders.h"

#include <algorithm>

#include <eng/core.h>
#include <eng/ui.h>

#include "Managers/EstadoJuego.h"
#include "UI/UiKit.h"

namespace scenes {

namespace {

// A deep amber: the screen's name stands out from the dark text and still
// reads on the cream panel.
const eng::Color kSceneNameInk = eng::Color::FromBytes(125, 70, 0);

std::vector<std::string>& PlaceholderNames() {
  static std::vector<std::string> names;
  return names;
}

// Closes the placeholder: an overlay over another scene unloads itself; a
// full screen goes back to the main menu (or, for the menu itself, stays).
void Close(const std::string& sceneName) {
  ui::ClickSound();
  if (eng::SceneManager::sceneCount() > 1) {
    eng::SceneManager::UnloadSceneAsync(sceneName);
  } else if (sceneName != "MainScene") {
    eng::SceneManager::LoadScene("MainScene");
  }
}

void BuildPlaceholder(eng::Scene& scene) {
  const std::string name = scene.name();
  if (!EstadoJuego::estadoJuego) eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
  // A full screen brings its own camera; an overlay draws over the scene below.
  if (eng::SceneManager::sceneCount() <= 1) ui::MenuCamera();
  eng::GameObject* canvas = ui::OverlayCanvas("CanvasPlaceholder", 100);
  eng::GameObject* veil = ui::Node("Veil", canvas);
  ui::Stretch(veil);
  ui::AddImage(veil, ui::kVeil);  // takes the taps meant for what lies below
  eng::GameObject* panel = ui::Node("Panel", canvas, {0, 0}, {1100, 520});
  ui::AddImage(panel, eng::Color{}, "ui/panel");
  // Dark ink on the cream panel.
  ui::AddLabel(ui::Node("Title", panel, {0, 150}, {1000, 90}), "Pantalla aún no disponible",
               "Screen not available yet", 56, eng::TextAnchor::MiddleCenter, ui::kDarkInk);
  ui::AddText(ui::Node("SceneName", panel, {0, 50}, {1000, 60}), name, 34, eng::TextAnchor::MiddleCenter,
              kSceneNameInk);
  ui::AddLabel(ui::Node("Body", panel, {0, -40}, {1000, 80}),
               "Esta parte del juego llegará en una próxima versión.",
               "This part of the game comes in a later version.", 30, eng::TextAnchor::MiddleCenter, ui::kDarkInk);
  ui::AsBack(ui::AddButton("ButtonClose", panel, {0, -170}, {320, 110}, "Cerrar", "Close",
                           [name] { Close(name); }, "ui/button_red"));
}

}  // namespace

const std::vector<std::string>& KnownSceneNames() {
  static const std::vector<std::string> names = {
      "LoadingMainScene",       "LoadingGameScene",     "MainScene",
      "StageSelectScene",       "GameScene",            "SurvivalGameScene",
      "GameSceneOnline",        "CustomLobbySceneOnline", "CanvasGotPrizeScene",
      "CanvasGotPrizeGameScene", "CanvasCoinsScene",    "CanvasWarriorsScene",
      "CanvasCardsScene",       "CanvasFortressScene",  "CanvasTrainingScene",
      "CanvasTreasureScene",    "CanvasRewardsScene",   "CanvasChallengesScene",
      "CanvasBattlePassScene",  "CanvasAvatarShopScene", "CanvasAdCoinsShopScene",
      "CanvasShopSceneOnline",  "CanvasSocialScene",    "CanvasOraclesScene",
      "CanvasNewsletterScene",  "CanvasSpinWheelMinigame", "CanvasKnifeStrikeMinigame",
  };
  return names;
}

void RegisterPlaceholders() {
  for (const std::string& name : KnownSceneNames()) {
    if (eng::SceneManager::IsRegistered(name)) continue;
    eng::SceneManager::Register(name, BuildPlaceholder);
    PlaceholderNames().push_back(name);
  }
}

bool IsPlaceholder(const std::string& name) {
  const auto& names = PlaceholderNames();
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace scenes
