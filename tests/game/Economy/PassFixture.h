#pragma once
// The battle pass and challenges screens opened from the main menu as a
// player would, headless, over the game's data, on the menu fixture's fixed
// clock, with the save going to the test's own file.
#include <eng/core.h>
#include <eng/ui.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "../Collection/CollectionFixture.h"
#include "Domain/Challenges.h"
#include "Managers/SoundManager.h"
#include "UI/ManageCanvasGotPrize.h"
#include "Utils/ManagePrizes.h"
#include "Utils/EventListenersChallenges.h"
#include "scenes/MainMenuScene.h"
#include "support/window_events.h"

class PassTest : public CollectionTest {
 protected:
  // The fixture's clock: Wednesday 4 March 2026, 10:00 UTC; the season ends
  // on Monday 9 March at 00:00.
  static DateTime Ten() { return DateTime::Utc(2026, 3, 4, 10, 0, 0); }

  void SetUp() override {
    CollectionTest::SetUp();
    Analytics::Clear();
    eng::AudioLibrary::Default().SetDataDirectory(VELLMORA_TEST_DATA_DIR);
  }
  // Nothing on the screens' paths logs an error.
  void TearDown() override {
    for (const std::string& e : errors) ADD_FAILURE() << "logged: " << e;
    CollectionTest::TearDown();
  }

  // A returning player at `now` whose battle pass is this season's (so the
  // clock's first reading keeps its level), with the menu open: the clock
  // has been read and the challenge book drawn for the day and the season.
  // Each call starts a new run of a new player (no save file yet).
  EstadoJuego* Player(int language = 1, DateTime now = Ten()) {
    NewRun();
    UseSaveFile();
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(EstadoJuego::persistentDataPath) / "datos.dat", ignored);
    EstadoJuego::deviceUtcNow = [now] { return now; };
    state = State(language);
    state->battlePass.id = std::to_string(EstadoJuego::SeasonNumber(state->SEASONS_START_DATE, now));
    menu = OpenMenu();
    EXPECT_NE(menu, nullptr);
    EXPECT_TRUE(state->serverTime.has_value());
    Analytics::Clear();
    return state;
  }

  // The next launch reads the save file back (the clock is not read yet).
  EstadoJuego* NextLaunch(int language = 1) {
    EstadoJuego* loaded = Reload();
    loaded->languageDetected = language;
    return loaded;
  }

  // ---- taps ----
  static bool Tap(const std::string& path) {
    const bool tapped = eng::UiTest::ClickPath(path);
    Frames(1, kFrame);
    return tapped;
  }
  static bool Loaded(const char* scene) { return eng::SceneManager::IsSceneLoaded(scene); }
  // Opens the screen with `open` (true when it opened) and closes it twice,
  // by its close button `closePath` and by Escape: each time scene `scene`
  // unloads, the menu stays and one click sounds.
  template <class Open>
  static void ExpectClosesToMenu(Open open, const std::string& closePath, const char* scene) {
    for (const bool escape : {false, true}) {
      SCOPED_TRACE(escape ? "Escape" : "close button");
      ASSERT_TRUE(open());
      const int clicks = Clicks();
      if (escape)
        testsupport::PressEscape();
      else
        eng::UiTest::ClickPath(closePath);  // goes with its scene
      Frames(2, kFrame);
      EXPECT_FALSE(Loaded(scene));
      EXPECT_TRUE(Loaded(scenes::kMainScene));
      EXPECT_EQ(Clicks(), clicks + 1);
    }
  }
  // Lets the overlay show what it was given and taps Skip until it has gone.
  static void SkipOverlay() {
    for (int i = 0; i < 60 && Loaded(ManagePrizes::GOT_PRIZE_SCENE); ++i) {
      Frames(10, kFrame);
      eng::GameObject* skip = Find("CanvasGotPrize/ButtonSkip");
      if (skip && skip->activeInHierarchy()) eng::UiTest::Click(skip);
    }
    Frames(2, kFrame);
    EXPECT_FALSE(Loaded(ManagePrizes::GOT_PRIZE_SCENE));
  }

  // ---- what is shown ----
  static eng::Color ColorOf(eng::GameObject* go) {
    auto* image = go ? go->GetComponent<eng::Image>() : nullptr;
    return image ? image->color : eng::Color{};
  }
  static std::string TextOf(eng::GameObject* go) {
    auto* text = go ? go->GetComponent<eng::Text>() : nullptr;
    return text ? text->text : "<no text>";
  }
  static int Count(const std::string& event) {
    int n = 0;
    for (const std::string& name : Analytics::eventNames()) n += name == event;
    return n;
  }
  // The coins reported to the coin challenges, in order.
  static std::vector<int> CollectedCoins() {
    std::vector<int> amounts;
    for (const EventListenersChallenges::Call& c : EventListenersChallenges::calls.value())
      if (c.operation == "EL_CollectCoins") amounts.push_back(c.amount);
    return amounts;
  }
  // What the last claim handed to the prize overlay.
  std::vector<PrizeUnit> HandedToOverlay() const { return state->prizePool.value_or(std::vector<PrizeUnit>{}); }
};
