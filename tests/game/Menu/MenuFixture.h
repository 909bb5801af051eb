#pragma once
// The main menu opened headless over the game's data, on a fixed clock.
#include <eng/core.h>
#include <eng/ui.h>

#include <memory>
#include <string>
#include <vector>

#include "support/content.h"
#include "../Presentation/PresentationFixture.h"
#include "DMComponents/MultiLangText.h"
#include "Managers/EstadoJuego.h"
#include "UI/ManageMainScene.h"
#include "UI/MenuCameraController.h"
#include "content/ContentLoader.h"
#include "content/Startup.h"
#include "scenes/MainMenuScene.h"
#include "scenes/Scenes.h"

class MenuTest : public PresentationTest {
 protected:
  static constexpr double kFrame = 1.0 / 60;

  void SetUp() override {
    PresentationTest::SetUp();
    testsupport::UseAuthoredContent();
    EstadoJuego::deviceUtcNow = [] { return DateTime::Utc(2026, 3, 4, 10, 0, 0); };
    scenes::RegisterAll();
  }

  // A game state past the first run (or on it), with a sound manager.
  EstadoJuego* State(int language = 1, bool firstRun = false) {
    EstadoJuego::languageOverride = language == 0 ? "es" : "en";
    EstadoJuego* state = MakeState(language);
    state->isFirstTime = firstRun;
    MakeSoundManager();
    return state;
  }

  // Loads the menu and lets its first frames run.
  ManageMainScene* OpenMenu() {
    eng::SceneManager::LoadScene(scenes::kMainScene);
    Frames(80, kFrame);  // the zones' entries have popped in
    eng::GameObject* go = eng::GameObject::FindByName("ManageMainScene");
    return go ? go->GetComponent<ManageMainScene>() : nullptr;
  }
  static MenuCameraController* Cameras() {
    eng::GameObject* go = eng::GameObject::FindByName("ManageMainScene");
    return go ? go->GetComponent<MenuCameraController>() : nullptr;
  }
  // Taps a zone button of the bottom bar and waits until the view has arrived.
  static bool GoTo(const std::string& zone) {
    const bool clicked = eng::UiTest::ClickPath("CanvasUI/BottomBar/Boton" + zone);
    Frames(90, kFrame);
    return clicked;
  }
  static std::string TextAt(const std::string& path) {
    eng::GameObject* go = eng::UiTest::FindPath(path);
    auto* text = go ? go->GetComponent<eng::Text>() : nullptr;
    return text ? text->text : "<missing " + path + ">";
  }
  static bool Active(const eng::Ref<eng::GameObject>& go) { return go && go->activeSelf(); }
  static int Clicks() { return Recorder().PlayCount("ui/click"); }
};
