#pragma once
// The collection screens (army, spell cards, fortress) opened from the main
// menu, headless, over the game's data, with the save going to a file of the
// test's own so that what a screen saved can be read back as the next launch
// would.
#include <eng/animation.h>
#include <eng/render.h>

#include <string>
#include <utility>
#include <vector>

#include "../Menu/MenuFixture.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"
#include "Services/Analytics.h"
#include "Utils/Utils.h"

class CollectionTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    UseSaveFile();
  }

  // Saves and loads go to the save file in the test's data folder.
  static void UseSaveFile() {
    EstadoJuego::onSave = &EstadoJuego::SaveToFile;
    EstadoJuego::onLoad = &EstadoJuego::LoadFromFile;
  }

  // A returning player (or one on the first run) with the menu open on the team zone.
  EstadoJuego* OpenTeamZone(int language = 1, bool firstRun = false) {
    state = State(language, firstRun);
    menu = OpenMenu();
    EXPECT_NE(menu, nullptr);
    if (firstRun) PutTourAway();
    EXPECT_TRUE(GoTo("Equipo"));
    return state;
  }
  // On a first run the menu's tour veils the menu; these tests post the
  // tour's messages themselves, so the tour is put away first.
  void PutTourAway() {
    if (!menu || !menu->firstTimeTutorial) return;
    EXPECT_TRUE(menu->firstTimeTutorial->activeSelf());
    menu->firstTimeTutorial->SetActive(false);
  }
  // Taps an entry of a zone (the team zone unless named) and lets the screen's first frame run.
  bool OpenScreen(const std::string& button, const std::string& scene, const std::string& zone = "ZoneEquipo") {
    const bool clicked = eng::UiTest::ClickPath(zone + "/" + button);
    Frames(1, kFrame);
    return clicked && eng::SceneManager::IsSceneLoaded(scene);
  }

  // The next launch: a new run reads the save file back.
  EstadoJuego* Reload() {
    NewRun();
    UseSaveFile();
    return MakeState();
  }

  // Watches the menu's messages, in the order they are posted.
  void WatchMessages(std::vector<const char*> names) {
    auto* watcher = eng::GameObject::Create("MessageWatcher")->AddComponent<eng::Component>();
    for (const char* name : names) {
      watcher->RegisterMessage(name, [this, name] { posted.emplace_back(name); });
      NotificationCenter::DefaultCenter()->AddObserver(watcher, name);
    }
  }
  static void Post(const char* message) { NotificationCenter::DefaultCenter()->PostNotification(nullptr, message); }

  static eng::GameObject* Find(const std::string& path) { return eng::UiTest::FindPath(path); }
  static bool IsShown(eng::GameObject* go) { return go && go->activeInHierarchy(); }
  static bool Shown(const std::string& path) { return IsShown(Find(path)); }
  // A button that reacts to taps (the shared greyed-out look turns this off).
  static bool IsEnabled(eng::GameObject* go) {
    auto* button = go ? go->GetComponent<eng::Button>() : nullptr;
    return button && button->interactable;
  }
  static bool Enabled(const std::string& path) { return IsEnabled(Find(path)); }
  // The text shown by the object (a label in the player's language), or its first text below it.
  static std::string Shows(const std::string& path) {
    eng::GameObject* go = Find(path);
    if (!go) return "<missing " + path + ">";
    auto* text = go->GetComponent<eng::Text>();
    if (!text) text = go->GetComponentInChildren<eng::Text>(true);
    return text ? text->text : "<no text at " + path + ">";
  }
  static int Plays(const std::string& clip) { return Recorder().PlayCount(clip); }
  static float LastVolume(const std::string& clip) {
    const eng::AudioEvent* e = Recorder().LastPlay(clip);
    return e ? e->volume : -1;
  }
  static std::vector<std::string> EventNames() { return Analytics::eventNames(); }

  EstadoJuego* state = nullptr;
  ManageMainScene* menu = nullptr;
  std::vector<std::string> posted;
};
