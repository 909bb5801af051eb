#pragma once
// A menu screen driven as a player would, on a clock the test sets: the game
// clock read at a chosen instant, analytics counted from a clean slate, saves
// written to the save file and read back by the next launch, and no error
// logged on the way.
#include <string>

#include "MenuFixture.h"
#include "Services/Analytics.h"

class ScreenTest : public MenuTest {
 protected:
  static inline const DateTime kTen = DateTime::Utc(2026, 3, 4, 10, 0, 0);

  void SetUp() override {
    MenuTest::SetUp();
    Analytics::Clear();
  }
  // Nothing on the screen's paths logs an error (a missing object, a routine
  // started on a hidden one, a clock read before it was set).
  void TearDown() override {
    for (const std::string& e : errors) ADD_FAILURE() << "logged: " << e;
    MenuTest::TearDown();
  }

  // Makes the game clock read `now` from this moment. Frames are run first
  // until the real-time counter is a quarter past a whole second, so that the
  // clock's rounding to whole seconds never falls on a half and stays put for
  // the next few frames.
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
  // One second of real time and a frame: the screen's routines make their next pass.
  static void OneSecond() { Frames(61, kFrame); }

  static eng::GameObject* Find(const std::string& path) { return eng::UiTest::FindPath(path); }
  static bool Shown(const std::string& path) {
    eng::GameObject* go = Find(path);
    return go && go->activeInHierarchy();
  }
  // How many analytics events named `event` were sent.
  static int Count(const std::string& event) {
    int n = 0;
    for (const std::string& name : Analytics::eventNames()) n += name == event;
    return n;
  }

  // Saves go to the save file from here on; NextLaunch reads it back.
  static void SaveToDisk() {
    EstadoJuego::onSave = &EstadoJuego::SaveToFile;
    EstadoJuego::onLoad = &EstadoJuego::LoadFromFile;
  }
  // A new run of the game that loads the save file.
  EstadoJuego* NextLaunch() {
    eng::Engine::Reset();
    SaveToDisk();
    return State();
  }
  // The same, the device's clock reading `now`.
  EstadoJuego* NextLaunch(DateTime now) {
    eng::Engine::Reset();
    SaveToDisk();
    EstadoJuego::deviceUtcNow = [now] { return now; };
    return State();
  }
};
