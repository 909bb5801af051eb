// The currency bar, in the menu and as the scene other screens load beside theirs.
#include "MenuFixture.h"
#include "Managers/Messages.h"
#include "Managers/NotificationCenter.h"

namespace {

class CurrencyBarTest : public MenuTest {
 protected:
  // The order is coins, ad coins, time elixirs, health elixirs, and the tests pick single values
  // by index.
  static std::vector<std::string> Numbers() {
    return {TextAt("CanvasCoins/Bar/Coins/Text"), TextAt("CanvasCoins/Bar/AdsCoins/Text"),
            TextAt("CanvasCoins/PotionsPanel/TimeElixir/Text"), TextAt("CanvasCoins/PotionsPanel/HealthElixir/Text")};
  }
  static void Post(const char* message) { NotificationCenter::DefaultCenter()->PostNotification(nullptr, message); }
  // Asks for the panel's own flag, which stays as it was when only the bar above it is switched
  // off.
  static bool PanelShown() { return eng::UiTest::FindPath("CanvasCoins/PotionsPanel")->activeSelf(); }
};

TEST_F(CurrencyBarTest, ShowsThePurseAndRedrawsOnlyWhenAskedOrShownAgain) {
  // The menu's bar and the bar's own scene must behave alike, so both go through the same steps,
  // each from a fresh engine.
  for (const char* scene : {scenes::kMainScene, scenes::kCanvasCoinsScene}) {
    SCOPED_TRACE(scene);
    eng::Engine::Reset();
    EstadoJuego* s = State();
    s->equipment.coins = 1250;
    s->equipment.adsCoins = 40;
    s->equipment.timeElixirs = 3;
    s->equipment.healthElixirs = 0;
    eng::SceneManager::LoadScene(scene);
    Frames(2, kFrame);
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"1250", "40", "3", "0"}));
    s->equipment.coins = 99;
    s->equipment.healthElixirs = 7;
    // A frame passes without a redraw, which shows that the bar doesn't poll the purse.
    Frames(1, kFrame);
    EXPECT_EQ(Numbers()[0], "1250");  // not yet told
    Post(Msg::RefreshCoins);
    // Read with no frame in between, so the message must redraw all four numbers before the post
    // returns.
    EXPECT_EQ(Numbers(), (std::vector<std::string>{"99", "40", "3", "7"}));
    // A change without the message shows the next time the bar is enabled.
    s->equipment.adsCoins = 1000000;
    eng::GameObject* bar = eng::UiTest::FindPath("CanvasCoins");
    bar->SetActive(false);
    bar->SetActive(true);
    EXPECT_EQ(Numbers()[1], "1000000");
  }
}

TEST_F(CurrencyBarTest, ThePotionsPanelTogglesOnItsMessageAndButton) {
  State();
  eng::SceneManager::LoadScene(scenes::kCanvasCoinsScene);
  Frames(2, kFrame);
  EXPECT_FALSE(PanelShown());
  Post(Msg::ShowPotionsPanel);
  EXPECT_TRUE(PanelShown());
  Post(Msg::ShowPotionsPanel);
  EXPECT_FALSE(PanelShown());
  ASSERT_TRUE(eng::UiTest::ClickPath("CanvasCoins/Bar/ButtonPotions"));
  EXPECT_TRUE(PanelShown());
  // Hidden with the bar, the panel counts as hidden: the message brings it out.
  eng::GameObject* bar = eng::UiTest::FindPath("CanvasCoins");
  // The button left the panel shown, so this post hides it. The next one, sent while the bar is
  // inactive, must still count.
  Post(Msg::ShowPotionsPanel);
  bar->SetActive(false);
  Post(Msg::ShowPotionsPanel);
  bar->SetActive(true);
  EXPECT_TRUE(PanelShown());
}

TEST_F(CurrencyBarTest, TheBarSceneLoadsBesideAScreenAndStopsListeningWhenGone) {
  State();
  OpenMenu();
  ASSERT_TRUE(eng::SceneManager::LoadScene(scenes::kCanvasCoinsScene, eng::LoadSceneMode::Additive));
  Frames(2, kFrame);
  // One observer is the menu's own bar, the other the bar loaded beside it.
  EXPECT_EQ(NotificationCenter::DefaultCenter()->Observers(Msg::RefreshCoins)->size(), 2u);
  eng::SceneManager::UnloadSceneAsync(scenes::kCanvasCoinsScene);
  // The unload is asynchronous and needs frames before the bar's observer is gone.
  Frames(2, kFrame);
  EXPECT_EQ(NotificationCenter::DefaultCenter()->Observers(Msg::RefreshCoins)->size(), 1u);
  // Would reach the unloaded bar if it were still registered; no error may be recorded.
  Post(Msg::RefreshCoins);
  EXPECT_TRUE(errors.empty());
}

}  // namespace
