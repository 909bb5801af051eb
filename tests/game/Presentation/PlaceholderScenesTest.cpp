// Screens that are not built yet open as a placeholder that says so and closes.
#include "PresentationFixture.h"
#include "scenes/Placeholders.h"
#include "scenes/Scenes.h"

namespace {

class PlaceholderScenesTest : public PresentationTest {
 protected:
  void SetUp() override {
    PresentationTest::SetUp();
    scenes::RegisterAll();
    MakeState(1);
  }
  static std::string TextOf(const std::string& path) {
    eng::GameObject* go = eng::UiTest::FindPath(path);
    auto* text = go ? go->GetComponent<eng::Text>() : nullptr;
    return text ? text->text : "<missing " + path + ">";
  }
};

TEST_F(PlaceholderScenesTest, EveryKnownSceneCanBeOpened) {
  for (const std::string& name : scenes::KnownSceneNames()) EXPECT_TRUE(eng::SceneManager::IsRegistered(name)) << name;
  // The battle has a builder of its own.
  EXPECT_FALSE(scenes::IsPlaceholder("GameScene"));
}

TEST_F(PlaceholderScenesTest, OverlayPlaceholderSaysSoAndUnloadsOnClose) {
  const std::string overlay = "CanvasSocialScene";
  ASSERT_TRUE(scenes::IsPlaceholder(overlay));
  ASSERT_TRUE(eng::SceneManager::LoadScene("WidgetGallery"));
  ASSERT_TRUE(eng::SceneManager::LoadScene(overlay, eng::LoadSceneMode::Additive));
  Frames(2, 1.0 / 60);
  EXPECT_EQ(TextOf("CanvasPlaceholder/Panel/Title"), "Screen not available yet");
  EXPECT_EQ(TextOf("CanvasPlaceholder/Panel/SceneName"), overlay);
  // Tapped between frames, the overlay unloads at once, button included.
  ASSERT_EQ(eng::UiTest::TopGraphicAt(*eng::UiTest::ScreenCenter(
                                           eng::UiTest::FindPath("CanvasPlaceholder/Panel/ButtonClose")))
                .gameObject->name,
            "ButtonClose");
  eng::UiTest::ClickPath("CanvasPlaceholder/Panel/ButtonClose");
  Frames(5, 1.0 / 60);
  EXPECT_FALSE(eng::SceneManager::IsSceneLoaded(overlay));
  EXPECT_TRUE(eng::SceneManager::IsSceneLoaded("WidgetGallery"));
  EXPECT_EQ(eng::UiTest::FindPath("CanvasPlaceholder"), nullptr);
}

TEST_F(PlaceholderScenesTest, FullScreenPlaceholderTakesTheTapsBelowIt) {
  ASSERT_TRUE(eng::SceneManager::LoadScene("WidgetGallery"));
  ASSERT_TRUE(eng::SceneManager::LoadScene("CanvasSocialScene", eng::LoadSceneMode::Additive));
  Frames(2, 1.0 / 60);
  // The gallery's button lies under the veil.
  EXPECT_FALSE(eng::UiTest::ClickPath("Canvas/PlayButton"));
}

}  // namespace
