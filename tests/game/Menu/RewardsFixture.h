#pragma once
// The menu's reward screens driven as a player would, on a clock the test
// sets: the game clock read at a chosen instant, saves written to the save
// file and read back by the next launch.
#include "Managers/NotificationCenter.h"
#include "MenuFixture.h"
#include "Services/Analytics.h"
#include "UI/UiKit.h"

class RewardsTest : public MenuTest {
 protected:
  static inline const DateTime kTen = DateTime::Utc(2026, 3, 4, 10, 0, 0);

  void SetUp() override {
    MenuTest::SetUp();
    Analytics::Clear();
  }
  // Nothing on the screens' paths logs an error.
  void TearDown() override {
    for (const std::string& e : errors) ADD_FAILURE() << "logged: " << e;
    MenuTest::TearDown();
  }

  // Makes the game clock read `now` from this moment. Frames are run first
  // until the real-time counter is a quarter past a whole second, so that the
  // clock's rounding to whole seconds stays put for the next few frames.
  static void SetClock(DateTime now) {
    while (Fraction() < 0.2 || Fraction() > 0.3) Frames(1, kFrame);
    EstadoJuego* state = EstadoJuego::estadoJuego.get();
    state->serverTime = now;
    state->realtimeSinceGetDate = EstadoJuego::RoundHalfToEven(eng::Time::realtimeSinceStartupAsDouble());
  }
  static double Fraction() {
    const double t = eng::Time::realtimeSinceStartupAsDouble();
    return t - double(static_cast<long long>(t));
  }
  // One second of real time and a frame: the screens' routines make their next pass.
  static void OneSecond() { Frames(61, kFrame); }

  static eng::GameObject* Find(const std::string& path) { return eng::UiTest::FindPath(path); }
  static bool Shown(const std::string& path) {
    eng::GameObject* go = Find(path);
    return go && go->activeInHierarchy();
  }
  static bool Enabled(const std::string& path) {
    eng::GameObject* go = Find(path);
    auto* button = go ? go->GetComponent<eng::Button>() : nullptr;
    return button && button->interactable && go->activeInHierarchy();
  }
  static std::string TextOf(const std::string& path) { return ui::ShownText(Find(path)); }
  static int Count(const std::string& event) {
    int n = 0;
    for (const std::string& name : Analytics::eventNames()) n += name == event;
    return n;
  }
  // Counts the notifications of `name` from now on.
  int* Watch(const char* name) {
    auto* counter = new int(0);
    auto* watcher = eng::GameObject::Create(std::string("Watch") + name)->AddComponent<eng::Component>();
    watcher->RegisterMessage(name, [counter] { ++*counter; });
    NotificationCenter::DefaultCenter()->AddObserver(watcher, name);
    watched_.emplace_back(counter);
    return counter;
  }

  // Saves go to the save file from here on; NextLaunch reads it back.
  static void SaveToDisk() {
    EstadoJuego::onSave = &EstadoJuego::SaveToFile;
    EstadoJuego::onLoad = &EstadoJuego::LoadFromFile;
  }
  // A new run of the game at `now` that loads the save file.
  EstadoJuego* NextLaunch(DateTime now) {
    eng::Engine::Reset();
    SaveToDisk();
    EstadoJuego::deviceUtcNow = [now] { return now; };
    return State();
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
