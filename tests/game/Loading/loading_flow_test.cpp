// The way through the loading screens: where each launch arrives and when,
// what happens to the save, and the cases that must not leave the player
// stuck on the loading screen.
#include <eng/core.h>
#include <eng/ui.h>

#include <filesystem>

#include "UI/GameFont.h"
#include "loading_fixture.h"
#include "scenes/LoadingScenes.h"

namespace {

// A save in the test's folder: `firstTime` as given, with some progress made.
void WriteSave(bool firstTime) {
  EstadoJuego* state = eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
  state->isFirstTime = firstTime;
  state->numTotalSuccessGames = 7;
  state->equipment.coins = 4321;
  state->Guardar();
  eng::Engine::Reset();  // the run that wrote it is over
}

}  // namespace

struct LaunchCase {
  const char* name;
  bool saveExists;
  bool firstTimeInSave;
  const char* arrivesAt;
  bool progressKept;
};

class LaunchTest : public LoadingFixture, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(LaunchTest, ArrivesWhereTheFirstRunFlagSays) {
  const LaunchCase& c = GetParam();
  const std::filesystem::path save = dataDir / "datos.dat";
  if (c.saveExists) {
    WriteSave(c.firstTimeInSave);
    ASSERT_TRUE(std::filesystem::exists(save));
  }
  eng::SceneManager::LoadScene(scenes::kLoadingMainScene);
  ASSERT_NE(State(), nullptr);
  StepFrames(1);
  // A first launch has deleted the save before anything else happens.
  EXPECT_EQ(std::filesystem::exists(save), c.saveExists && !c.firstTimeInSave);
  EXPECT_EQ(State()->numTotalSuccessGames, c.progressKept ? 7 : 0);
  EXPECT_EQ(State()->equipment.coins == 4321, c.progressKept);
  EXPECT_EQ(State()->nextScene, c.arrivesAt);

  const double arrived = StepUntilScene(c.arrivesAt, 8);
  ASSERT_GT(arrived, 0) << "still on " << ActiveScene();
  EXPECT_GT(arrived, ManageLoadingGameScene::WAIT_BEFORE_LOAD + ManageLoadingGameScene::MIN_LOADING_TIME);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

INSTANTIATE_TEST_SUITE_P(
    Launches, LaunchTest,
    ::testing::Values(LaunchCase{"FirstEver", false, true, "GameScene", false},
                      LaunchCase{"AfterTheTutorialBeforeTheMap", true, true, "GameScene", false},
                      LaunchCase{"AfterTheMapWasOpened", true, false, "MainScene", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LoadingFixture, NormalLaunchPreloadsNothingAndHoldsTheMenuForTheWaitAndTheGate) {
  WriteSave(false);
  eng::SceneManager::LoadScene(scenes::kLoadingMainScene);
  StepFrames(1);
  ManageLoadingGameScene* manager = Manager();
  ASSERT_NE(manager, nullptr);
  EXPECT_TRUE(manager->addressablesLoaded);
  // The scene load begins after 1 s and is held at 90 % until 1.5 s more have passed.
  StepFrames(58);
  EXPECT_EQ(manager->sceneLoad(), nullptr);
  const double arrived = StepUntilScene("MainScene", 6);
  ASSERT_GT(arrived, 0) << "still on " << ActiveScene();
  EXPECT_GT(arrived, 1.0 + 1.5);
  EXPECT_LT(arrived, 1.0 + 1.5 + 0.1);
  EXPECT_TRUE(AssetLoader::StartedLoads().empty());
  EXPECT_TRUE(State()->unitsPrefabsRef.empty() && State()->icoPrefabsRef.empty() && State()->frozenSpritesRef.empty());
}

TEST_F(LoadingFixture, ASlowLoadIsShownAsSoonAsItReachesNinetyPercent) {
  MakeState()->isFirstTime = false;
  eng::SceneManager::SetAsyncLoadFrames(300);  // 5 s of frames to reach 90 %
  eng::SceneManager::LoadScene(scenes::kLoadingMainScene);
  const double arrived = StepUntilScene("MainScene", 10);
  ASSERT_GT(arrived, 0) << "still on " << ActiveScene();
  // Begun after 1 s of waiting, ready 300 frames later, shown on the next frame's scene loads.
  EXPECT_GT(arrived, 1.0 + 5.0);
  EXPECT_LT(arrived, 1.0 + 5.0 + 0.05);
}

TEST_F(LoadingFixture, TheProgressBarFillsUpWhileTheNextSceneLoads) {
  MakeState()->isFirstTime = false;
  eng::SceneManager::LoadScene(scenes::kLoadingMainScene);
  eng::GameObject* canvas = eng::GameObject::FindByName("CanvasLoading");
  ASSERT_NE(canvas, nullptr);
  eng::GameObject* fillObject = canvas->Find("ProgressBar/Fill");
  ASSERT_NE(fillObject, nullptr);
  auto* fill = fillObject->GetComponent<eng::Image>();
  float last = -1;
  bool grew = true;
  for (int i = 0; i < 140; ++i) {  // to just before the menu appears
    StepFrames(1);
    grew = grew && float(fill->fillAmount) >= last;
    last = fill->fillAmount;
  }
  EXPECT_TRUE(grew);
  EXPECT_GT(last, 0.9f);
  EXPECT_LE(last, 1.0f);
}

TEST_F(LoadingFixture, EnteredWhilePausedTheLoadingStillEnds) {
  MakeState()->isFirstTime = false;
  eng::Time::SetTimeScale(0);  // e.g. left from a paused battle
  eng::SceneManager::LoadScene(scenes::kLoadingGameScene);
  EXPECT_GT(StepUntilScene("MainScene", 6), 0) << "still on " << ActiveScene();
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.f);
  ASSERT_FALSE(warnings.empty());
  bool told = false;
  for (const auto& w : warnings) told = told || w.find("time scale") != std::string::npos;
  EXPECT_TRUE(told);
}

TEST_F(LoadingFixture, AnUnknownNextSceneFallsBackToTheMenu) {
  EstadoJuego* state = MakeState();
  state->isFirstTime = false;
  state->nextScene = "NoSuchScene";
  eng::SceneManager::LoadScene(scenes::kLoadingGameScene);
  EXPECT_GT(StepUntilScene("MainScene", 6), 0) << "still on " << ActiveScene();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors.front().find("NoSuchScene"), std::string::npos);
}

// ---------------------------------------------------------------- the font warm-up

namespace {
std::u32string Decode(const std::string& utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    const int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t cp = len == 1 ? c : c & (0x3F >> (len - 1));
    for (int k = 1; k < len && i + k < utf8.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out.push_back(cp);
    i += std::size_t(len);
  }
  return out;
}
}  // namespace

TEST_F(LoadingFixture, TheFontIsWarmedUpWithBothLanguagesAlphabetsDigitsAndPunctuation) {
  const ManageLoadingGameScene component;
  const std::u32string expected = U"abcdefghijklmnñopqrstuvwxyzABCDEFGHIJKLMNÑOPQRSTUVWXYZáéíóúÁÉÍÓÚ0123456789"
                                  U"!@#$%^&*()-_+=~`:;\\\"'<>,.¿?!¡/ ";
  ASSERT_EQ(expected.size(), 105u);
  EXPECT_EQ(Decode(component.fontGlyphsString), expected);
  EXPECT_EQ(CountCodePoints(component.fontGlyphsString), 105);
  EXPECT_EQ(component.fontGlyphsString.back(), ' ');

  // The start screen asks the font for them; the battle loading screen does not.
  MakeState()->isFirstTime = false;
  GameFont& font = scenes::TextFont();
  const int before = font.requests;
  eng::SceneManager::LoadScene(scenes::kLoadingGameScene);
  StepFrames(2);
  EXPECT_EQ(font.requests, before);
  eng::SceneManager::LoadScene(scenes::kLoadingMainScene);
  StepFrames(2);
  EXPECT_EQ(font.requests, before + 1);
  EXPECT_EQ(font.requested, component.fontGlyphsString);
}
