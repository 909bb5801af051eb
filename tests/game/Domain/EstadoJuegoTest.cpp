/*
 * Checks the game state object that carries the player's records between scenes: its construction
 * values, loading, saving, resetting, the default save folder, the single instance and the
 * detected language. A state loads as it is created, through the onLoad hook when a test sets one,
 * and falls back to first-run values when no save is found. Saving is observed through
 * saveRequests and the onSave hook. The hooks and the current instance are static, so a test has
 * to set a hook before the step that calls it. The scene tests load a second scene with its own
 * copy to show that the first instance stays.
 */
#include <eng/platform.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "GameStateFixture.h"
#include "support/scoped_env.h"

namespace {

class EstadoJuegoTest : public GameStateTest {};

using testsupport::ScopedEnv;

TEST_F(EstadoJuegoTest, ConstructionValuesBeforeTheLoad) {
  // A plain local object that is not attached to a game object, so these are the values before
  // waking and loading change them.
  const EstadoJuego s;
  EXPECT_EQ(s.unitAttributes.size(), 67u);
  EXPECT_EQ(s.fortressAttributes.size(), 15u);
  EXPECT_EQ(s.cardAttributes.size(), 25u);
  EXPECT_EQ(s.trainingRooms.size(), 8u);
  EXPECT_TRUE(s.relics.empty());
  EXPECT_TRUE(s.promoCodesUsed.empty());
  EXPECT_TRUE(s.notificationsEnabled);
  EXPECT_EQ(s.musicMultiplier, 1.f);
  EXPECT_EQ(s.sfxMultiplier, 1.f);
  EXPECT_TRUE(s.motivation);
  EXPECT_TRUE(s.isFirstTime && s.isFirstTimeWarriors && s.isFirstTimeTraining && s.isFirstTimeTreasure &&
              s.isFirstTimeSurvival);
  EXPECT_EQ(s.waitTime, 3);
  EXPECT_EQ(s.speedIndex, 1);
  // Language codes are 0 for Spanish and 1 for English, so a state is English until detection
  // runs.
  EXPECT_EQ(s.languageDetected, 1);
  EXPECT_EQ(s.SEASONS_START_DATE, DateTime::Utc(2023, 9, 18));
  // hand-over values
  EXPECT_EQ(s.nextScene, "MainScene");
  EXPECT_FALSE(s.survivalMode);
  EXPECT_FALSE(s.bonusLevel);
  EXPECT_EQ(s.survivalCurrentWave, 0);
  EXPECT_EQ(s.tmpMinigameIndex, 0);
  EXPECT_FALSE(s.prizePool.has_value());
  EXPECT_EQ(s.prizeOrigin, PrizeOriginTypes::ORACLES);
  EXPECT_FALSE(s.isChest);
  EXPECT_TRUE(s.botPlayers.empty());
  EXPECT_FALSE(s.serverTime.has_value());
  EXPECT_EQ(s.realtimeSinceGetDate, 0);
  EXPECT_FALSE(s.cameraMainScene || s.canvasUI || s.canvasCoins);
  EXPECT_EQ(s.units, nullptr);
  EXPECT_EQ(s.onlineAssets, nullptr);
  for (const std::string& key : s.relicSprites) EXPECT_TRUE(key.empty());
  EXPECT_TRUE(s.unitsPrefabsRef.empty() && s.icoPrefabsRef.empty() && s.frozenSpritesRef.empty() &&
              s.loadedFrozenSprites.empty());
  EXPECT_EQ(s.saveRequests, 0);
}

TEST_F(EstadoJuegoTest, CreationWithoutSaveBuildsTheFirstRunState) {
  EstadoJuego* s = MakeState();
  ASSERT_EQ(EstadoJuego::estadoJuego.get(), s);
  EXPECT_EQ(s->rutaArchivo, dataDir.string() + "/datos.dat");

  EXPECT_TRUE(s->unitAttributes[0].unlocked);
  // Starts at 1 because unit 0 is the one record unlocked from the start; the others must equal an
  // untouched record.
  for (size_t i = 1; i < s->unitAttributes.size(); ++i) EXPECT_EQ(s->unitAttributes[i], UnitAttributes{});
  for (int n = 0; n < 8; ++n) {
    // A room's number equals its index, and its minimum level comes from that number.
    EXPECT_EQ(s->trainingRooms[n].numRoom, n);
    EXPECT_EQ(s->trainingRooms[n].minBattlePassLevel, TrainingRoom::MinBattlePassLevelOf(n));
  }
  EXPECT_EQ(s->challenges.challenges.size(), 122u);
  EXPECT_EQ(s->challenges.idDays, "");
  EXPECT_EQ(s->challenges.idSeason, "");
  EXPECT_EQ(s->equipment.army, (std::array<int, 4>{62, -1, -1, -1}));
  // Finding the prefix at position 0 means the name starts with it; the digits after it are
  // random.
  EXPECT_EQ(s->equipment.playerName.rfind("Warrior_", 0), 0u);
  EXPECT_FALSE(s->battlePass.id.has_value());
  EXPECT_EQ(s->adShop.availableAds, 5);
  EXPECT_EQ(s->levelsProgress.knivesPlayed.size(), 90u);
  // Nothing is written until the next save.
  EXPECT_EQ(s->saveRequests, 0);
  // The path is already known, but creating a state must not create the file.
  EXPECT_FALSE(std::filesystem::exists(s->rutaArchivo));
}

TEST_F(EstadoJuegoTest, CargarUsesTheSaveReaderWhenItFindsASave) {
  int reads = 0;
  // Set before MakeState, because the load happens while the state is being created.
  EstadoJuego::onLoad = [&](EstadoJuego& s) {
    ++reads;
    s.equipment.coins = 777;
    s.isFirstTime = false;
    return true;
  };
  EstadoJuego* s = MakeState();
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(s->equipment.coins, 777);
  EXPECT_FALSE(s->isFirstTime);

  EstadoJuego::onLoad = [](EstadoJuego&) { return false; };  // no save to read
  s->Cargar();
  // A failed read does not keep the old values: the 777 coins are dropped and the first-run state
  // is built again.
  EXPECT_EQ(s->equipment.coins, 0);
  EXPECT_TRUE(s->isFirstTime);
}

TEST_F(EstadoJuegoTest, GuardarCountsAndCallsTheHook) {
  EstadoJuego* s = MakeState();
  int hook = 0;
  EstadoJuego::onSave = [&] { ++hook; };
  s->Guardar();
  // Guardar is called on an instance, while RequestSave finds the current one through the static
  // pointer. Both count the request and call the hook.
  EstadoJuego::RequestSave();
  EXPECT_EQ(s->saveRequests, 2);
  EXPECT_EQ(hook, 2);
}

TEST_F(EstadoJuegoTest, RequestSaveWithoutGameStateDoesNothing) {
  int hook = 0;
  EstadoJuego::onSave = [&] { ++hook; };
  EstadoJuego::RequestSave();
  EXPECT_EQ(hook, 0);
}

TEST_F(EstadoJuegoTest, ResetDeletesTheSaveAndStartsOver) {
  EstadoJuego* s = MakeState();
  s->equipment.coins = 500;
  s->isFirstTime = false;

  // No file: nothing changes in memory.
  s->Reset();
  // Reset starts over only when there is a save file to delete, so the coins stay as they were.
  EXPECT_EQ(s->equipment.coins, 500);
  EXPECT_FALSE(s->isFirstTime);

  // The temporary stream closes at the end of this statement, so the file is on disk before Reset
  // looks for it.
  std::ofstream(s->rutaArchivo) << "saved";
  s->Reset();
  EXPECT_FALSE(std::filesystem::exists(s->rutaArchivo));
  EXPECT_EQ(s->equipment.coins, 0);
  EXPECT_TRUE(s->isFirstTime);
}

TEST_F(EstadoJuegoTest, SaveFolderDefaultsToTheUserDataFolder) {
  {
    // Each case has its own block, so its variables are out of the way before the next one begins.
    ScopedEnv xdg("XDG_DATA_HOME", "/data/home");
    EXPECT_EQ(eng::Application::DefaultDataPath(), "/data/home/vellmora");
  }
  {
    // With this variable unset the folder is built from HOME, with .local/share in between.
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", "/home/player");
    EXPECT_EQ(eng::Application::DefaultDataPath(), "/home/player/.local/share/vellmora");
  }
  {
    ScopedEnv xdg("XDG_DATA_HOME", "relative/path");  // not absolute: ignored
    ScopedEnv home("HOME", "/home/player");
    EXPECT_EQ(eng::Application::DefaultDataPath(), "/home/player/.local/share/vellmora");
  }
}

// --- single instance across scene loads ---

class EstadoJuegoScenesTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    // Both scenes create their own EstadoJuego, so loading the second one brings in a duplicate.
    for (const char* name : {"RecordsTestFirstScene", "RecordsTestSecondScene"})
      eng::SceneManager::Register(name, [](eng::Scene&) {
        eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
        // Shows later that only the duplicate state goes away and the rest of its scene stays.
        eng::GameObject::Create("SceneContent");
      });
  }
};

TEST_F(EstadoJuegoScenesTest, ALaterCopyDestroysItselfAndTheFirstKeepsItsData) {
  ASSERT_TRUE(eng::SceneManager::LoadScene("RecordsTestFirstScene"));
  eng::Engine::RunFrames(2);
  EstadoJuego* first = EstadoJuego::estadoJuego.get();
  ASSERT_NE(first, nullptr);
  // Values that differ from the first-run ones, so a reload or a swap of instances would show.
  first->equipment.coins = 1234;
  first->nextScene = "GameScene";
  first->survivalMode = true;
  int loads = 0;
  // Set once the first state has loaded, so only a load by the copy or a second load by the first
  // is counted.
  EstadoJuego::onLoad = [&](EstadoJuego&) {
    ++loads;
    return false;
  };

  ASSERT_TRUE(eng::SceneManager::LoadScene("RecordsTestSecondScene"));
  eng::Engine::RunFrames(2);

  const auto states = eng::FindObjectsOfType<EstadoJuego>(true);
  ASSERT_EQ(states.size(), 1u);
  // The pointer itself is compared, since a new state with equal values would not be enough.
  EXPECT_EQ(states[0], first);
  EXPECT_EQ(EstadoJuego::estadoJuego.get(), first);
  EXPECT_EQ(first->equipment.coins, 1234);
  EXPECT_EQ(first->nextScene, "GameScene");
  EXPECT_TRUE(first->survivalMode);
  EXPECT_EQ(loads, 0);  // the copy did not load the save
  EXPECT_NE(eng::GameObject::FindByName("SceneContent"), nullptr);
  EXPECT_TRUE(errors.empty());
}

TEST_F(EstadoJuegoScenesTest, QuitClearsTheInstanceOnlyWithTheNotificationService) {
  ASSERT_TRUE(eng::SceneManager::LoadScene("RecordsTestFirstScene"));
  eng::Engine::RunFrames(1);
  // Kept as a plain pointer, because the second quit clears the static one and the save count is
  // still read afterwards.
  EstadoJuego* s = EstadoJuego::estadoJuego.get();
  ASSERT_NE(s, nullptr);

  eng::Engine::Quit();  // no notification service
  // Without the notification hook, quitting leaves the instance in place.
  EXPECT_EQ(EstadoJuego::estadoJuego.get(), s);
  EXPECT_EQ(s->saveRequests, 0);

  int scheduled = 0;
  EstadoJuego::onQuitNotifications = [&] { ++scheduled; };
  eng::Engine::Quit();
  EXPECT_EQ(scheduled, 1);
  EXPECT_EQ(EstadoJuego::estadoJuego.get(), nullptr);
  EXPECT_EQ(s->saveRequests, 0);  // the state is not saved at quit
}

// --- language ---

TEST(EstadoJuegoLanguage, SpanishCatalanAndBasqueGiveSpanish) {
  struct Case {
    const char* locale;
    int expected;
  };
  // Case does not matter, and the language code must match as a whole: "est_EE" begins with "es"
  // but gives English. What follows "_", "-", "." or "@" is ignored, and an empty locale gives
  // English.
  const Case cases[] = {
      {"es", 0},          {"ca", 0},         {"eu", 0},       {"es_ES.UTF-8", 0}, {"ca_ES.UTF-8", 0},
      {"eu_ES@euro", 0},  {"es-MX", 0},      {"ES_es", 0},    {"en", 1},          {"en_US.UTF-8", 1},
      {"fr_FR.UTF-8", 1}, {"C", 1},          {"C.UTF-8", 1},  {"POSIX", 1},       {"", 1},
      {"est_EE", 1},      {"gl_ES.UTF-8", 1}, {"pt_BR", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(EstadoJuego::LanguageFromLocale(c.locale), c.expected) << c.locale;
}

TEST(EstadoJuegoLanguage, LocaleVariablesAreReadInOrder) {
  // All four variables are unset first, so the locale of the machine running the test cannot leak
  // in.
  ScopedEnv all("LC_ALL", nullptr);
  ScopedEnv messages("LC_MESSAGES", nullptr);
  ScopedEnv language("LANGUAGE", nullptr);
  ScopedEnv lang("LANG", nullptr);
  EXPECT_EQ(eng::Application::systemLanguage(), "en");
  // The variables are filled from the weakest to the strongest, LANG, LC_MESSAGES and then LC_ALL,
  // so each new value has to win over those already set.
  setenv("LANG", "es_ES.UTF-8", 1);
  EXPECT_EQ(eng::Application::systemLanguage(), "es");
  setenv("LC_MESSAGES", "ca_ES.UTF-8", 1);
  EXPECT_EQ(eng::Application::systemLanguage(), "ca");
  setenv("LC_ALL", "", 1);  // empty: skipped
  EXPECT_EQ(eng::Application::systemLanguage(), "ca");
  setenv("LC_ALL", "fr_FR.UTF-8", 1);
  EXPECT_EQ(eng::Application::systemLanguage(), "fr");
}

TEST_F(EstadoJuegoTest, SetLanguageTakesTheOverrideOrElseTheSystem) {
  ScopedEnv all("LC_ALL", "eu_ES.UTF-8");
  // Cleared before the state is created, because the language is detected at that moment; Basque
  // then gives 0.
  EstadoJuego::languageOverride.clear();
  EstadoJuego* s = MakeState();
  EXPECT_EQ(s->languageDetected, 0);
  EstadoJuego::languageOverride = "en";
  // A new override takes effect when SetLanguage runs again, and it wins over LC_ALL, which is
  // still Basque.
  s->SetLanguage();
  EXPECT_EQ(s->languageDetected, 1);
}

}  // namespace
