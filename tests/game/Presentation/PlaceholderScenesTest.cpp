// Screens that are not built yet open as a placeholder that says so and closes.
#include <eng/render.h>

#include <algorithm>
#include <cmath>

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
  const std::string overlay = "CanvasShopSceneOnline";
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
  ASSERT_TRUE(eng::SceneManager::LoadScene("CanvasShopSceneOnline", eng::LoadSceneMode::Additive));
  Frames(2, 1.0 / 60);
  // The gallery's button lies under the veil.
  EXPECT_FALSE(eng::UiTest::ClickPath("Canvas/PlayButton"));
}

// The contrast ratio of two colours as the accessibility guidelines define
// it: 1 for the same colour, 21 for black on white.
double Contrast(eng::Color a, eng::Color b) {
  const auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  const auto luminance = [&](eng::Color c) {
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST_F(PlaceholderScenesTest, ItsTextsReadOnItsPanelInBothLanguages) {
  // The panel's face: the fill of its drawing, tinted by the image's colour.
  eng::ArtLibrary art;
  art.SetDataDirectory(VELLMORA_TEST_DATA_DIR);
  const eng::ArtDescription* panelArt = art.Find("ui/panel");
  ASSERT_NE(panelArt, nullptr);
  ASSERT_FALSE(panelArt->shapes.empty());
  ASSERT_TRUE(panelArt->shapes[0].fill.has_value());
  for (int language : {0, 1}) {
    SCOPED_TRACE(language);
    EstadoJuego::estadoJuego->languageDetected = language;
    ASSERT_TRUE(eng::SceneManager::LoadScene("CanvasShopSceneOnline"));
    Frames(2, 1.0 / 60);
    eng::GameObject* panel = eng::UiTest::FindPath("CanvasPlaceholder/Panel");
    ASSERT_NE(panel, nullptr);
    const eng::Color tint = panel->GetComponent<eng::Image>()->color;
    const eng::Color face = *panelArt->shapes[0].fill;
    const eng::Color shown{face.r * tint.r, face.g * tint.g, face.b * tint.b, 1};
    for (const char* name : {"Title", "SceneName", "Body"}) {
      SCOPED_TRACE(name);
      eng::GameObject* go = panel->FindChild(name);
      ASSERT_NE(go, nullptr);
      const eng::Text* text = go->GetComponent<eng::Text>();
      ASSERT_NE(text, nullptr);
      EXPECT_FALSE(text->text.empty());
      EXPECT_GE(Contrast(text->color, shown), 4.5);  // the guidelines' least for body text
    }
  }
}

}  // namespace
