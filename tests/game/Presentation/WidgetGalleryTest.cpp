// The demonstration scene: every widget kind, texts in the current language.
#include <eng/render.h>

#include "DMComponents/MultiLangText.h"
#include "PresentationFixture.h"
#include "scenes/Scenes.h"
#include "scenes/WidgetGallery.h"

namespace {

// Loads the gallery scene through the real scene manager and checks it by object path, so renaming
// or moving an object in the scene breaks these tests. Each test calls Open first, which makes the
// game state in a language (0 Spanish, 1 English), loads the scene and runs one frame. Find and
// TextOf then read the live objects. The tests cover the widgets and their layout, the translated
// texts, and the captions that change on input.
class WidgetGalleryTest : public PresentationTest {
 protected:
  void SetUp() override {
    PresentationTest::SetUp();
    scenes::RegisterAll();
  }
  void Open(int language) {
    MakeState(language);
    ASSERT_TRUE(eng::SceneManager::LoadScene(scenes::kWidgetGalleryScene));
    eng::Engine::Step(1.0 / 60);
  }
  static eng::GameObject* Find(const std::string& path) { return eng::UiTest::FindPath(path); }
  // A missing object gives a marker holding its path, so the failed comparison names it. An object
  // that is found must carry a Text.
  static std::string TextOf(const std::string& path) {
    eng::GameObject* go = Find(path);
    return go ? go->GetComponent<eng::Text>()->text : "<missing " + path + ">";
  }
};

TEST_F(WidgetGalleryTest, EveryWidgetKindIsThere) {
  Open(1);
  ASSERT_NE(eng::Camera::main(), nullptr);
  ASSERT_NE(Find("Canvas"), nullptr);
  EXPECT_NE(Find("Canvas/Swatch")->GetComponent<eng::Image>(), nullptr);
  EXPECT_NE(Find("Canvas/PlayButton")->GetComponent<eng::Button>(), nullptr);
  EXPECT_NE(Find("Canvas/MusicToggle")->GetComponent<eng::Toggle>(), nullptr);
  EXPECT_NE(Find("Canvas/VolumeSlider")->GetComponent<eng::Slider>(), nullptr);
  EXPECT_NE(Find("Canvas/NameField")->GetComponent<eng::InputField>(), nullptr);
  EXPECT_NE(Find("Canvas/MaskDemo")->GetComponent<eng::Mask>(), nullptr);
  EXPECT_NE(Find("Canvas/ScrollView")->GetComponent<eng::ScrollRect>(), nullptr);
  eng::GameObject* content = Find("Canvas/ScrollView/Viewport/Content");
  ASSERT_NE(content, nullptr);
  EXPECT_NE(content->GetComponent<eng::VerticalLayoutGroup>(), nullptr);
  EXPECT_EQ(content->childCount(), 12);

  // The swatch the screenshot test looks for.
  const eng::Rect swatch = Find("Canvas/Swatch")->GetComponent<eng::RectTransform>()->screenRect();
  // The prize overlay's picture test samples this same point, (300, 760), so the swatch can't move
  // without changing that test too.
  EXPECT_NEAR(swatch.center().x, 300, 0.5);
  EXPECT_NEAR(swatch.center().y, 760, 0.5);
  EXPECT_EQ(Find("Canvas/Swatch")->GetComponent<eng::Image>()->color, eng::Color::FromBytes(230, 80, 40));

  // The rows are laid out one under the other and clipped by the viewport.
  const float row1 =
      Find("Canvas/ScrollView/Viewport/Content/Row_1")->GetComponent<eng::RectTransform>()->screenRect().y;
  const float row2 =
      Find("Canvas/ScrollView/Viewport/Content/Row_2")->GetComponent<eng::RectTransform>()->screenRect().y;
  // The difference is positive because y grows upwards: Row_1 lies above Row_2, 72 units apart.
  EXPECT_NEAR(row1 - row2, 64 + 8, 0.5);
  eng::UiDrawList list;
  eng::Ui::BuildDrawList(list);
  EXPECT_GT(list.size(), 40u);
  bool clipped = false;
  // One clipped command is enough; which widget it belongs to is not checked.
  for (const eng::UiDrawCommand& c : list.commands) clipped = clipped || c.clip;
  EXPECT_TRUE(clipped);
}

TEST_F(WidgetGalleryTest, TextsFollowTheLanguage) {
  struct Case {
    int language;
    const char* title;
    const char* button;
    const char* row;
  };
  const Case cases[] = {
      {0, "Galería de controles", "¡Púlsame!", "Fila 2 · Misión 6"},
      {1, "Widget gallery", "Press me!", "Row 2 · Mission 6"},
  };
  for (const Case& c : cases) {
    // Every language gets a new run, as Open makes the state and loads the scene again.
    NewRun();
    Open(c.language);
    EXPECT_EQ(TextOf("Canvas/Title"), c.title);
    EXPECT_EQ(TextOf("Canvas/PlayButton/Label"), c.button);
    EXPECT_EQ(TextOf("Canvas/ScrollView/Viewport/Content/Row_2/Label"), c.row);
  }
}

TEST_F(WidgetGalleryTest, TheWidgetsAnswerToThePlayer) {
  Open(0);
  ASSERT_TRUE(eng::UiTest::ClickPath("Canvas/PlayButton"));
  ASSERT_TRUE(eng::UiTest::ClickPath("Canvas/PlayButton"));
  EXPECT_EQ(TextOf("Canvas/PressCount"), "Pulsaciones: 2");
  // A single click must give "no", so the toggle has to start switched on.
  ASSERT_TRUE(eng::UiTest::ClickPath("Canvas/MusicToggle"));
  EXPECT_EQ(TextOf("Canvas/ToggleLabel"), "Música: no");
  auto* slider = Find("Canvas/VolumeSlider")->GetComponent<eng::Slider>();
  // Setting the value from code must update the caption too, with no drag.
  slider->SetValue(80);
  EXPECT_EQ(TextOf("Canvas/SliderCaption"), "Volumen: 80 %");
  auto* field = Find("Canvas/NameField")->GetComponent<eng::InputField>();
  // The greeting is read only after the field is deactivated, once the edit has ended.
  field->ActivateInputField();
  field->ProcessText("Begoña");
  field->DeactivateInputField();
  EXPECT_EQ(TextOf("Canvas/Greeting"), "¡Hola, Begoña!");
  EXPECT_EQ(TextOf("Canvas/NameField/Text"), "Begoña");
}

}  // namespace
