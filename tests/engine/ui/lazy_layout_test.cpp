// Headless, layout is done only where something reads it: a frame where
// rectangles are set but nothing draws, hit-tests or reads one lays nothing
// out; a read brings its own canvas up to date and gives what a full refresh
// gives; a drawn frame lays every canvas out. Ui::LayoutPasses counts the
// canvases laid out.
#include "ui_fixture.h"

namespace uitest {
namespace {

class LazyLayoutTest : public UiFixture {
 protected:
  void TearDown() override {
    UiServicesHook().drawsFrames = false;
    UiFixture::TearDown();
  }

  // A canvas with a row laid out by a HorizontalLayoutGroup: a bar whose width
  // the game sets every frame, then a label after it.
  struct Tree {
    GameObject* canvas;
    RectTransform* bar;
    RectTransform* label;
  };
  static Tree MakeTree(const std::string& name) {
    GameObject* canvas = MakeCanvas(name);
    GameObject* row = MakeRect("Row", canvas, {0, 0}, {400, 100});
    auto* g = row->AddComponent<HorizontalLayoutGroup>();
    g->childForceExpandWidth = false;
    g->childControlWidth = false;
    g->spacing = 10;
    GameObject* bar = MakeRect("Bar", row, {0, 0}, {50, 20});
    GameObject* label = MakeRect("Label", row, {0, 0}, {80, 20});
    return {canvas, bar->GetComponent<RectTransform>(), label->GetComponent<RectTransform>()};
  }
  // What the game does every frame: the bar grows by one.
  static void GrowBar(const Tree& t) {
    const Rect r = t.bar->RawRect();
    t.bar->SetSizeDelta({r.width + 1, r.height});
  }
};

TEST_F(LazyLayoutTest, AFrameNobodyReadsLaysNothingOut) {
  const Tree a = MakeTree("A");
  const Tree b = MakeTree("B");
  Engine::Step(1.0 / 60);
  const long long before = Ui::LayoutPasses();
  for (int i = 0; i < 10; ++i) {
    GrowBar(a);
    GrowBar(b);
    Engine::Step(1.0 / 60);
  }
  EXPECT_EQ(Ui::LayoutPasses(), before);
  // The sizes were set all the same: the raw rectangles read without layout.
  EXPECT_FLOAT_EQ(a.bar->RawRect().width, 60);
  EXPECT_FLOAT_EQ(b.bar->RawRect().width, 60);
}

// Each read of a rectangle after frames of changes, against the same tree
// after a forced refresh of every canvas.
struct ReadCase {
  const char* name;
  Vector3 (*read)(const RectTransform* label);
};

class LazyRead : public LazyLayoutTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(LazyRead, GivesWhatAFullRefreshGivesAndLaysOutOnlyItsCanvas) {
  const ReadCase& c = GetParam();
  const Tree a = MakeTree("A");
  const Tree b = MakeTree("B");
  Engine::Step(1.0 / 60);
  for (int i = 0; i < 5; ++i) {
    GrowBar(a);
    GrowBar(b);
    Engine::Step(1.0 / 60);
  }
  const long long before = Ui::LayoutPasses();
  const Vector3 lazy = c.read(a.label);
  EXPECT_EQ(Ui::LayoutPasses(), before + 1) << c.name << ": only canvas A is laid out";
  const Vector3 again = c.read(a.label);
  EXPECT_EQ(Ui::LayoutPasses(), before + 1) << c.name << ": a second read in the frame is free";

  Canvas::ForceUpdateCanvases();
  EXPECT_EQ(Ui::LayoutPasses(), before + 3);
  const Vector3 full = c.read(a.label);
  EXPECT_EQ(lazy, full) << c.name;
  EXPECT_EQ(again, full) << c.name;
  // The label follows the bar: 55 wide bar, spacing 10.
  EXPECT_FLOAT_EQ(a.label->transform().localPosition().x - a.bar->transform().localPosition().x, 55.f / 2 + 10 + 40)
      << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Reads, LazyRead,
    ::testing::Values(
        ReadCase{"anchoredPosition",
                 [](const RectTransform* rt) {
                   const Vector2 p = rt->anchoredPosition();
                   return Vector3{p.x, p.y, 0};
                 }},
        ReadCase{"rect",
                 [](const RectTransform* rt) {
                   const Rect r = rt->rect();
                   return Vector3{r.x, r.width, 0};
                 }},
        ReadCase{"world corners",
                 [](const RectTransform* rt) {
                   Vector3 c[4];
                   rt->GetWorldCorners(c);
                   return c[0];
                 }},
        ReadCase{"screen rect",
                 [](const RectTransform* rt) {
                   const Rect r = rt->screenRect();
                   return Vector3{r.x, r.y, r.width};
                 }}),
    [](const auto& info) {
      std::string n = info.param.name;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

TEST_F(LazyLayoutTest, DrawnFramesLayEveryCanvasOut) {
  const Tree a = MakeTree("A");
  const Tree b = MakeTree("B");
  UiServicesHook().drawsFrames = true;
  Engine::Step(1.0 / 60);
  const long long before = Ui::LayoutPasses();
  GrowBar(a);
  Engine::Step(1.0 / 60);
  EXPECT_EQ(Ui::LayoutPasses(), before + 2);
  // Laid out when the frame ended: the label already moved with the bar.
  EXPECT_FLOAT_EQ(a.label->transform().localPosition().x - a.bar->transform().localPosition().x, 51.f / 2 + 10 + 40);

  // Building the draw list lays out every canvas.
  UiDrawList list;
  Ui::BuildDrawList(list);
  EXPECT_EQ(Ui::LayoutPasses(), before + 4);
  (void)b;
}

TEST_F(LazyLayoutTest, InactiveCanvasesAreNeverLaidOut) {
  const Tree a = MakeTree("A");
  const Tree hidden = MakeTree("Hidden");
  hidden.canvas->SetActive(false);
  Engine::Step(1.0 / 60);
  const long long before = Ui::LayoutPasses();
  GrowBar(hidden);
  EXPECT_FLOAT_EQ(hidden.label->rect().width, 80);
  Canvas::ForceUpdateCanvases();
  EXPECT_EQ(Ui::LayoutPasses(), before + 1) << "canvas A alone";
  (void)a;
}

TEST_F(LazyLayoutTest, TheCountStartsOverWithTheEngine) {
  MakeTree("A");
  Canvas::ForceUpdateCanvases();
  ASSERT_GT(Ui::LayoutPasses(), 0);
  Engine::Reset();
  EXPECT_EQ(Ui::LayoutPasses(), 0);
}

}  // namespace
}  // namespace uitest
