#pragma once
// Whole roads through the game, the way a player takes them: the real start
// scene, the real scenes in between, buttons pressed by path, a real save file
// in a folder of the test's own, and a fixed frame clock.
#include <eng/open_url.h>
#include <functional>
#include <string>

#include "../Loading/loading_fixture.h"
#include "Game/DisplayFortress.h"
#include "Game/ManageGame.h"
#include "Game/ManageGameFortress.h"
#include "Game/ManageGameUI.h"
#include "Managers/SaveFile.h"
#include "Scriptables/Levels.h"
#include "UI/ManageStageSelectScene.h"

class RoadTest : public LoadingFixture {
 protected:
  void SetUp() override {
    LoadingFixture::SetUp();
    FixTheDevice();
  }
  // What every run of these tests plays on: a fixed clock and a store page that opens nowhere.
  static void FixTheDevice() {
    EstadoJuego::deviceUtcNow = [] { return DateTime::Utc(2026, 3, 4, 10, 0, 0); };
    eng::urlOpener = [](const std::string&) {};
  }

  // Launches the game as the program does: the start scene, then wherever it leads.
  void Launch() {
    ASSERT_TRUE(eng::SceneManager::LoadScene("LoadingMainScene"));
    StepFrames(1);
  }
  // Quits: everything the run had is gone but the save folder.
  void Quit() {
    eng::Engine::Reset();
    FixTheDevice();
  }

  // Steps until `done` holds or `maxSeconds` of frames passed.
  static bool StepUntil(const std::function<bool()>& done, double maxSeconds) {
    const int frames = int(maxSeconds / kFrame + 0.5);
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      eng::Engine::Step(kFrame);
    }
    return done();
  }
  static bool Shown(const std::string& path) {
    eng::GameObject* go = eng::UiTest::FindPath(path);
    return go && go->activeInHierarchy();
  }
  // Presses a button by path as soon as a tap reaches it (it may still be
  // popping in); false if it never does. A button whose press changes the
  // scene at once is gone afterwards: that counts as pressed.
  static bool Press(const std::string& path, double maxSeconds = 10) {
    const bool pressed = StepUntil(
        [&] {
          if (!Shown(path)) return false;
          const bool clicked = eng::UiTest::ClickPath(path);
          return clicked || eng::UiTest::FindPath(path) == nullptr;
        },
        maxSeconds);
    StepFrames(1);
    return pressed;
  }

  // The map position of level `p` (0..25) of a world.
  static int StopOfLevel(int p) {
    int seen = 0;
    const Levels& l = Content::Current()->levels;
    for (int i = 0; i < Levels::MAP_STOPS_PER_WORLD; ++i) {
      if (l.IsSpinWheelButton(i) || l.IsKnivesButton(i)) continue;
      if (seen++ == p) return i;
    }
    return -1;
  }
  static std::string StopPath(int stop) {
    auto maps = eng::FindObjectsOfType<ManageStageSelectScene>(true);
    if (maps.empty() || !maps.front()->currentWorld) return "<no map>";
    return "Canvas/ScrollView/Viewport/Content/" + maps.front()->currentWorld->name + "/Stops/Stop" +
           std::to_string(stop);
  }

  // Wins the battle on show: the enemy fortress falls.
  static bool WinBattle() {
    ManageGame* game = ManageGame::Instance.get();
    if (!game || !game->manageGameFortress) return false;
    eng::GameObject* enemy = game->manageGameFortress->EnemyFortressObject();
    auto* fortress = enemy ? enemy->GetComponent<DisplayFortress>() : nullptr;
    if (!fortress) return false;
    fortress->runtimeHealth = 1;
    fortress->TakeBasicDamage(100000, 0);
    return ManageGameUI::gameFinished;
  }

  // The save file as it lies in the folder.
  SaveFile::LoadReport Saved() const { return SaveFile::Load((dataDir / "datos.dat").string()); }
};
