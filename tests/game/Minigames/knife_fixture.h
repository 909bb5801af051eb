#pragma once
// The knife game opened from its stop on the campaign map, on the authored
// content and a fixed frame clock, with the controls a test needs to aim:
// the target can be held still and turned by hand between throws, so each
// throw sticks into bare wood, or into the handle of the knife before it.
#include <eng/physics2d.h>

#include <string>

#include "../Map/map_fixture.h"
#include "Minigames/KnifeGameController.h"
#include "Minigames/KnifeObject.h"
#include "Minigames/KnifeTarget.h"
#include "Utils/ManagePrizes.h"

class KnifeGameTest : public MapTest {
 protected:
  static constexpr int kKnifeStop = 3;  // the first knife stop of a world

  void TearDown() override {
    for (const std::string& e : errors) ADD_FAILURE() << "logged: " << e;
    MapTest::TearDown();
  }

  // Opens the map of the first world past the first knife stop, taps the stop
  // and waits until the first knife waits at its spawn point.
  KnifeGameController* OpenGame() {
    Open(5);
    if (!eng::UiTest::ClickPath(StopPath(kKnifeStop))) return nullptr;
    if (!WaitFor([] { return WaitingKnife() != nullptr; }, 240)) return nullptr;
    return Game();
  }

  static KnifeGameController* Game() { return KnifeGameController::Instance.value().get(); }

  // Runs frames until `done` holds (checked after each), at most `frames`.
  template <class F>
  static bool WaitFor(F done, int frames) {
    for (int i = 0; i < frames; ++i) {
      if (done()) return true;
      Frames(1, kFrame);
    }
    return done();
  }

  // The knife waiting at the spawn point, not yet thrown.
  static KnifeObject* WaitingKnife() {
    KnifeGameController* game = Game();
    if (!game || !game->knifeSpawnPosition) return nullptr;
    for (eng::GameObject* child : game->knifeSpawnPosition->children())
      if (auto* knife = child->GetComponent<KnifeObject>(); knife && !knife->isThrown() && !child->IsDestroyed())
        return knife;
    return nullptr;
  }

  static KnifeTarget* Target() {
    KnifeGameController* game = Game();
    return game && game->currentTarget ? game->currentTarget->GetComponent<KnifeTarget>() : nullptr;
  }

  // The target stops turning, back upright; Turn moves it by hand.
  static void HoldStill() {
    KnifeTarget* target = Target();
    ASSERT_NE(target, nullptr);
    target->rotationPattern = {{0, 1000}};
    target->rotationIndex = 0;
    target->StopAllCoroutines();
    target->rb->angularVelocity = 0;
    target->transform().SetLocalEulerZ(0);
  }
  static void Turn(float degrees) {
    KnifeTarget* target = Target();
    ASSERT_NE(target, nullptr);
    target->transform().Rotate(degrees);
  }

  // A tap on the middle of the screen.
  static void Tap() {
    eng::GameObject* backdrop = eng::UiTest::FindPath("CanvasKnifeStrike/Backdrop");
    ASSERT_NE(backdrop, nullptr);
    eng::UiTest::Tap(*eng::UiTest::ScreenCenter(backdrop));
  }

  // Throws the waiting knife and runs frames until it has told the game how
  // its throw ended. False when no knife waited or it never told.
  static bool Throw() {
    eng::Ref<KnifeObject> knife(WaitingKnife());
    if (!knife) return false;
    Tap();
    // The round's last knife goes with its target as soon as it told.
    return WaitFor([&] { return !knife || knife->hasReported(); }, 120);
  }
  // Throws and then waits for the next knife (or the round's or game's end).
  static bool ThrowAndSettle() {
    if (!Throw()) return false;
    Frames(90, kFrame);
    return true;
  }
  // Sticks `n` knives, the target turned by 30 degrees before each.
  static bool StickKnives(int n) {
    for (int i = 0; i < n; ++i) {
      if (!WaitFor([] { return WaitingKnife() != nullptr; }, 240)) return false;
      Turn(30);
      if (!ThrowAndSettle()) return false;
    }
    return true;
  }
  // The next throw goes into the handle of the knife stuck last (no turning).
  static bool FailKnife() {
    if (!WaitFor([] { return WaitingKnife() != nullptr; }, 240)) return false;
    if (!Throw()) return false;
    Frames(60, kFrame);  // the flash and the next knife
    return true;
  }

  static int ScenesNamed(const std::string& name) {
    int n = 0;
    for (int i = 0; i < eng::SceneManager::sceneCount(); ++i) n += eng::SceneManager::GetSceneAt(i)->name() == name;
    return n;
  }

  // Saves go to the save file from here on; NextLaunch reads it back.
  static void SaveToDisk() {
    EstadoJuego::onSave = &EstadoJuego::SaveToFile;
    EstadoJuego::onLoad = &EstadoJuego::LoadFromFile;
  }
  EstadoJuego* NextLaunch() {
    eng::Engine::Reset();
    SaveToDisk();
    MakeSoundManager();
    return MakeState();
  }
};
