#pragma once
// The menu's reward screens, opened from the treasures zone and closed again,
// with the notifications they send counted.
#include "Managers/NotificationCenter.h"
#include "ScreenFixture.h"
#include "UI/UiKit.h"

class RewardsTest : public ScreenTest {
 protected:
  static bool Enabled(const std::string& path) {
    eng::GameObject* go = Find(path);
    auto* button = go ? go->GetComponent<eng::Button>() : nullptr;
    return button && button->interactable && go->activeInHierarchy();
  }
  static std::string TextOf(const std::string& path) { return ui::ShownText(Find(path)); }
  // Counts the notifications of `name` from now on.
  int* Watch(const char* name) {
    auto* counter = new int(0);
    auto* watcher = eng::GameObject::Create(std::string("Watch") + name)->AddComponent<eng::Component>();
    watcher->RegisterMessage(name, [counter] { ++*counter; });
    NotificationCenter::DefaultCenter()->AddObserver(watcher, name);
    watched_.emplace_back(counter);
    return counter;
  }

  // Opens the treasures zone's entry `button` from the menu (the menu is
  // opened first when it is not up); true when scene `scene` loaded.
  bool OpenFromMenu(const std::string& button, const std::string& scene) {
    if (!eng::GameObject::FindByName("ManageMainScene")) {
      if (!OpenMenu() || !GoTo("Tesoros")) return false;
    }
    if (!eng::UiTest::ClickPath("ZoneTesoros/" + button)) return false;
    Frames(2, kFrame);
    return eng::SceneManager::IsSceneLoaded(scene);
  }
  // Taps `closePath` and lets the scene unload.
  // (The tap's own answer is no use here: the button goes with its scene.)
  static bool Close(const std::string& closePath, const std::string& scene) {
    eng::UiTest::ClickPath(closePath);
    Frames(2, kFrame);
    return !eng::SceneManager::IsSceneLoaded(scene);
  }

 private:
  std::vector<std::unique_ptr<int>> watched_;
};
