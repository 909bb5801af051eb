// The greyed-out look of buttons and its "MAX" form.
#include "PresentationFixture.h"
#include "Utils/Utils.h"

namespace {

// Checks how Utils::DisableButton and Utils::EnableButton change a button's interactable flag, its
// child label and its child icon. SetUp builds one button with an image of its own, a text child
// and an image child, plus a click listener that counts into clicks. The tests disable first and
// enable second on the same widgets, so the later checks build on the state the first call left
// behind.
class ButtonHelpersTest : public PresentationTest {
 protected:
  void SetUp() override {
    // The base resets the engine, so it has to run before the canvas and button are created.
    PresentationTest::SetUp();
    eng::Screen::SetSize(1000, 500);
    auto* canvas = eng::GameObject::Create("Canvas");
    canvas->AddComponent<eng::Canvas>();
    auto* go = eng::CreateUiObject("UpgradeButton", canvas);
    eng::RectTransform::Of(go)->SetSizeDelta({300, 100});
    // A distinct tint, so that a helper recolouring the button's own image would be noticed.
    go->AddComponent<eng::Image>()->color = {0.2f, 0.8f, 0.3f, 1};
    button = go->AddComponent<eng::Button>();
    button->onClick.AddListener([this] { ++clicks; });
    label = eng::CreateUiObject("Price", go)->AddComponent<eng::Text>();
    label->text = "250";
    label->alignment = eng::TextAnchor::MiddleCenter;
    auto* iconGo = eng::CreateUiObject("Coin", go);
    eng::RectTransform::Of(iconGo)->SetSizeDelta({40, 40});
    icon = iconGo->AddComponent<eng::Image>();
  }
  eng::Button* button = nullptr;
  eng::Text* label = nullptr;
  eng::Image* icon = nullptr;
  int clicks = 0;
};

TEST_F(ButtonHelpersTest, DisableGreysTheButtonOutAndEnableBringsItBack) {
  Utils::DisableButton(button, false);
  EXPECT_FALSE(button->interactable);
  EXPECT_EQ(label->color, eng::Color::FromBytes(200, 200, 200, 160));
  // The icon fades to half the label's alpha, 80 against 160 out of 255.
  EXPECT_EQ(icon->color, eng::Color::FromBytes(200, 200, 200, 80));
  EXPECT_EQ(label->text, "250");
  EXPECT_TRUE(icon->enabled());
  EXPECT_EQ(button->GetComponent<eng::Image>()->color, (eng::Color{0.2f, 0.8f, 0.3f, 1}));  // its own image stays
  eng::UiTest::Click(button->gameObject());
  EXPECT_EQ(clicks, 0);

  Utils::EnableButton(button, false);
  EXPECT_TRUE(button->interactable);
  EXPECT_EQ(label->color, (eng::Color{1, 1, 1, 1}));
  EXPECT_EQ(icon->color, (eng::Color{1, 1, 1, 1}));
  EXPECT_TRUE(eng::UiTest::Click(button->gameObject()));
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonHelpersTest, MaxThenEnableKeepsTheLabelCentredWithTheIconShown) {
  Utils::DisableButton(button, true);
  EXPECT_EQ(label->text, "MAX");
  EXPECT_EQ(label->alignment, eng::TextAnchor::MiddleRight);
  EXPECT_FALSE(icon->enabled());
  Utils::EnableButton(button, true);
  EXPECT_EQ(label->text, "MAX");  // the caller writes the text
  EXPECT_EQ(label->alignment, eng::TextAnchor::MiddleCenter);
  EXPECT_TRUE(icon->enabled());
  EXPECT_EQ(icon->color, (eng::Color{1, 1, 1, 1}));
  EXPECT_TRUE(button->interactable);
}

TEST_F(ButtonHelpersTest, AButtonWithoutLabelOrIconIsOnlyStopped) {
  auto* plain = eng::CreateUiObject("Plain")->AddComponent<eng::Image>();
  plain->color = {0.5f, 0.5f, 0.5f, 1};
  auto* b = plain->gameObject()->AddComponent<eng::Button>();
  // Asks for the MAX form although there is no label to write it on and no icon to hide.
  Utils::DisableButton(b, true);
  EXPECT_FALSE(b->interactable);
  EXPECT_EQ(plain->color, (eng::Color{0.5f, 0.5f, 0.5f, 1}));
  Utils::EnableButton(b, true);
  EXPECT_TRUE(b->interactable);
  // Both helpers must accept a null button; getting past these two calls is the whole check.
  Utils::DisableButton(nullptr, true);
  Utils::EnableButton(nullptr, false);
}

}  // namespace
