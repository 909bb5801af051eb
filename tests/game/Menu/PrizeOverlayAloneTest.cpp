// A prize overlay started by its own name (--scene) opens over the menu with a
// sample prize, shown and never paid; the menu stays the active scene.
#include "MenuFixture.h"
#include "scenes/PrizeOverlayScenes.h"

namespace {

class PrizeOverlayAlone : public MenuTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PrizeOverlayAlone, OpensOverTheMenuWithASamplePrize) {
  EstadoJuego* state = State();
  state->equipment.coins = 1000;
  ASSERT_TRUE(scenes::OpenPrizeOverlayOverTheMenu(GetParam()));
  Frames(120, kFrame);
  ASSERT_NE(eng::SceneManager::GetActiveScene(), nullptr);
  EXPECT_EQ(eng::SceneManager::GetActiveScene()->name(), scenes::kMainScene);
  EXPECT_TRUE(eng::SceneManager::IsSceneLoaded(GetParam()));
  EXPECT_EQ(TextAt("CanvasGotPrize/GotCoins/Amount"), std::to_string(scenes::kSamplePrizeCoins));
  EXPECT_EQ(state->equipment.coins, 1000);  // shown, not paid
  // It steps through the prize by itself, then closes and leaves the menu behind.
  Frames(600, kFrame);
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded(GetParam()));
  ASSERT_NE(eng::SceneManager::GetActiveScene(), nullptr);
  EXPECT_EQ(eng::SceneManager::GetActiveScene()->name(), scenes::kMainScene);
}

INSTANTIATE_TEST_SUITE_P(BothOverlays, PrizeOverlayAlone,
                         ::testing::Values("CanvasGotPrizeScene", "CanvasGotPrizeGameScene"));

TEST_F(MenuTest, AnyOtherSceneIsNotOpenedAsAPrizeOverlay) {
  State();
  const int before = eng::SceneManager::sceneCount();
  for (const char* scene : {scenes::kMainScene, "CanvasCoinsScene", "NoSuchScene"}) {
    EXPECT_FALSE(scenes::OpenPrizeOverlayOverTheMenu(scene)) << scene;
  }
  EXPECT_EQ(eng::SceneManager::sceneCount(), before);
}

}  // namespace
