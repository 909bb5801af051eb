// Panels whose elements pop in one after another when shown.
#include "MenuFixture.h"
#include "UI/MenuJuicyIntro.h"
#include "UI/UiKit.h"

namespace {

// Checks how a panel's children grow to their sizes once it is shown, by stepping frames of 0.01 s
// and reading the scales. Panel() builds the panel hidden and keeps its component in `intro`, so
// it must run before a test uses `intro`. Child 0 is the background and children 1 to 4 are the
// elements; the tests count by child index.
class MenuIntroTest : public MenuTest {
 protected:
  // A panel with a background and four elements, built hidden.
  eng::GameObject* Panel() {
    eng::GameObject* canvas = ui::OverlayCanvas("Canvas");
    eng::GameObject* panel = ui::Node("Panel", canvas);
    // Hidden before the component is added, so a test can still set scales and exclusions before
    // SetActive(true) starts the growth.
    panel->SetActive(false);
    ui::Node("Background", panel);
    for (int i = 0; i < 4; ++i) ui::Node("Element" + std::to_string(i), panel);
    intro = panel->AddComponent<MenuJuicyIntro>();
    return panel;
  }
  static float ScaleX(eng::GameObject* panel, int child) { return panel->GetChild(child)->transform().localScale().x; }
  MenuJuicyIntro* intro = nullptr;
};

TEST(MenuIntroEase, BackOutCurve) {
  struct Case {
    float t, expected;
  };
  // The values fit 1 + 2.70158 (t-1)^3 + 1.70158 (t-1)^2: at t = 0.3 that is 1 - 0.9266 + 0.8338 =
  // 0.9071.
  const Case cases[] = {{0, 0}, {1, 1}, {0.58f, 1.0997f}, {0.3f, 0.9071f}};
  for (const Case& c : cases) EXPECT_NEAR(MenuJuicyIntro::EaseOutBack(c.t), c.expected, 0.001f) << c.t;
  float peak = 0;
  for (int i = 0; i <= 1000; ++i) peak = std::max(peak, MenuJuicyIntro::EaseOutBack(i / 1000.0f));
  EXPECT_NEAR(peak, 1.10f, 0.005f);
}

TEST_F(MenuIntroTest, ElementsPopInTurnAndTheBackgroundStays) {
  eng::GameObject* panel = Panel();
  const double dt = 0.01;
  panel->SetActive(true);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(ScaleX(panel, i), 0) << i;
  EXPECT_EQ(ScaleX(panel, 0), 1);
  // Element k starts growing on the first frame at or after 0.1 + 0.05 k s.
  std::vector<int> firstGrowFrame(5, -1);
  for (int frame = 1; frame <= 120; ++frame) {
    Frames(1, dt);
    for (int i = 1; i <= 4; ++i)
      if (firstGrowFrame[std::size_t(i)] < 0 && ScaleX(panel, i) > 0) firstGrowFrame[std::size_t(i)] = frame;
    EXPECT_EQ(ScaleX(panel, 0), 1);
  }
  // Slot 0 is the background's and is never filled, hence -1. Child 1 is k = 0 above: 0.10 s is
  // frame 10. Child 4 is k = 3: 0.25 s is frame 25.
  EXPECT_EQ(firstGrowFrame, (std::vector<int>{-1, 10, 15, 20, 25}));
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(ScaleX(panel, i), 1) << i;
}

TEST_F(MenuIntroTest, AnElementOvershootsAndSettlesOnItsOwnScale) {
  eng::GameObject* panel = Panel();
  intro->excluirDeAnimacion.emplace_back(panel->GetChild(2));
  panel->GetChild(1)->transform().SetLocalScale({0.8f, 0.8f, 1});
  panel->SetActive(true);
  EXPECT_EQ(ScaleX(panel, 2), 1);  // left out
  eng::Vector3 peak{};
  for (int frame = 0; frame < 150; ++frame) {
    Frames(1, 0.01);
    const eng::Vector3 s = panel->GetChild(1)->transform().localScale();
    if (s.x > peak.x) peak = s;
  }
  // The curve multiplies the element's own scale on each axis: 0.8 * 1.10 = 0.88 in x, 1 * 1.10 in
  // z.
  EXPECT_NEAR(peak.x, 0.88f, 0.005f);
  EXPECT_NEAR(peak.z, 1.10f, 0.005f);
  const eng::Vector3 s = panel->GetChild(1)->transform().localScale();
  EXPECT_FLOAT_EQ(s.x, 0.8f);
  EXPECT_FLOAT_EQ(s.z, 1);
}

TEST_F(MenuIntroTest, HidingMidwayDoesNotLoseTheElementsNextTime) {
  eng::GameObject* panel = Panel();
  panel->GetChild(3)->transform().SetLocalScale({0.5f, 0.5f, 1});
  panel->SetActive(true);
  Frames(20, 0.01);  // element 1 is growing, element 4 still at 0
  ASSERT_GT(ScaleX(panel, 1), 0);
  ASSERT_EQ(ScaleX(panel, 4), 0);
  panel->SetActive(false);
  // Hiding must put back each element's own scale, or the next showing could take 0 or a
  // half-grown size as the full one. Child 3's 0.5 tells this from a plain reset to 1.
  for (int i = 1; i <= 4; ++i) EXPECT_FLOAT_EQ(ScaleX(panel, i), i == 3 ? 0.5f : 1) << i;
  panel->SetActive(true);
  Frames(150, 0.01);
  for (int i = 1; i <= 4; ++i) EXPECT_FLOAT_EQ(ScaleX(panel, i), i == 3 ? 0.5f : 1) << i;
}

}  // namespace
