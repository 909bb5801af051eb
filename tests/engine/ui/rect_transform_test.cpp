/*
 * Checks how a RectTransform turns anchors, pivot, anchored position and size delta into a
 * rectangle on the screen, and how the root canvas and its scaler feed into that. The placement
 * and scaler tests are tables: a test sets the inputs, reads the result back and compares it with
 * numbers worked out by hand. The other tests carry state through a series of writes, so their
 * later numbers depend on the earlier lines. Reads matter as much as writes, because without
 * drawing a canvas takes a new screen size only when something reads it.
 */
#include <cmath>

#include "ui_fixture.h"

namespace uitest {
namespace {

// One row of inputs and the screen rectangle they must give. With split anchors the size delta is
// added to the anchored span: PartialAnchors spans x 450 to 550, so it is 100 + 10 = 110 wide; its
// pivot sits at 500 + 5 = 505 and its left edge at 505 - 55 = 450.
struct PlacementCase {
  const char* name;
  Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Rect expectedScreen;  // bottom-left corner and size on the screen
};

class Placement : public UiFixture, public ::testing::WithParamInterface<PlacementCase> {};

// The parent is a 200x100 panel in the middle of the 1000x500 screen: its
// bottom-left corner is at (400, 200).
TEST_P(Placement, AnchorsPivotAndSizeGiveTheRectangle) {
  const PlacementCase& c = GetParam();
  GameObject* canvas = MakeCanvas();
  GameObject* parent = MakeRect("Parent", canvas, {0, 0}, {200, 100});
  auto* rt = CreateUiObject("Child", parent)->GetComponent<RectTransform>();
  rt->SetAnchors(c.anchorMin, c.anchorMax);
  rt->SetPivot(c.pivot);
  rt->SetSizeDelta(c.sizeDelta);
  rt->SetAnchoredPosition(c.anchoredPosition);

  // The local rectangle is measured from the pivot, so its corner is minus the pivot's share of
  // the size: TopRight, with pivot (1, 1) and size 20x20, starts at (-20, -20).
  const Rect local = rt->rect();
  EXPECT_FLOAT_EQ(local.width, c.expectedScreen.width);
  EXPECT_FLOAT_EQ(local.height, c.expectedScreen.height);
  EXPECT_FLOAT_EQ(local.x, -c.pivot.x * local.width);
  EXPECT_FLOAT_EQ(local.y, -c.pivot.y * local.height);
  const Rect s = rt->screenRect();
  EXPECT_NEAR(s.x, c.expectedScreen.x, 1e-3);
  EXPECT_NEAR(s.y, c.expectedScreen.y, 1e-3);
  EXPECT_NEAR(s.width, c.expectedScreen.width, 1e-3);
  EXPECT_NEAR(s.height, c.expectedScreen.height, 1e-3);
  // The core transform sits at the pivot.
  const Vector3 p = rt->transform().position();
  // For TopRight this is 575 + 1 * 20 = 595: the parent's right edge at 600, moved by the anchored
  // -5.
  EXPECT_NEAR(p.x, s.x + c.pivot.x * s.width, 1e-3);
  EXPECT_NEAR(p.y, s.y + c.pivot.y * s.height, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Placement,
    ::testing::Values(
        PlacementCase{"Centered", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {50, 20}, {475, 240, 50, 20}},
        PlacementCase{"BottomLeft", {0, 0}, {0, 0}, {0, 0}, {10, 5}, {30, 20}, {410, 205, 30, 20}},
        PlacementCase{"StretchFull", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {400, 200, 200, 100}},
        PlacementCase{"StretchInset", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -10}, {410, 205, 180, 90}},
        PlacementCase{"StretchHorizontalTopPivot", {0, .5f}, {1, .5f}, {.5f, 1}, {0, 0}, {0, 40}, {400, 210, 200, 40}},
        PlacementCase{"TopRight", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {20, 20}, {575, 275, 20, 20}},
        PlacementCase{"PivotBottomRight", {.5f, .5f}, {.5f, .5f}, {1, 0}, {0, 0}, {40, 20}, {460, 250, 40, 20}},
        PlacementCase{"PartialAnchors", {.25f, 0}, {.75f, 1}, {.5f, .5f}, {5, 0}, {10, 0}, {450, 200, 110, 100}}),
    [](const auto& info) { return std::string(info.param.name); });

using RectTransformTest = UiFixture;

// The offsets are another view of size delta and anchored position, so writing one pair changes
// the other. The size delta is offsetMax - offsetMin, here -10 - 10 = -20 across, and with a
// centred pivot the anchored position is 10 + 0.5 * -20 = 0.
TEST_F(RectTransformTest, OffsetsAreEdgesRelativeToTheAnchors) {
  GameObject* canvas = MakeCanvas();
  GameObject* parent = MakeRect("Parent", canvas, {0, 0}, {200, 100});
  auto* rt = CreateUiObject("Child", parent)->GetComponent<RectTransform>();
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetOffsetMin({10, 5});
  rt->SetOffsetMax({-10, -5});
  EXPECT_EQ(rt->sizeDelta(), (Vector2{-20, -10}));
  EXPECT_EQ(rt->anchoredPosition(), (Vector2{0, 0}));
  EXPECT_EQ(rt->offsetMin(), (Vector2{10, 5}));
  EXPECT_EQ(rt->offsetMax(), (Vector2{-10, -5}));
  EXPECT_FLOAT_EQ(rt->width(), 180);

  // The final width is asked for while the anchors stay, so the size delta makes up the difference
  // to the 200 wide anchored span: 50 - 200 = -150.
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 50);
  EXPECT_FLOAT_EQ(rt->width(), 50);
  EXPECT_FLOAT_EQ(rt->sizeDelta().x, -150);
  EXPECT_EQ(rt->anchorMin(), (Vector2{0, 0}));

  rt->SetInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 10, 30);
  const Rect s = rt->screenRect();
  EXPECT_NEAR(s.y + s.height, 290, 1e-3);  // 10 below the parent's top edge (300)
  EXPECT_NEAR(s.height, 30, 1e-3);
}

TEST_F(RectTransformTest, WritingTheTransformMovesTheAnchoredPosition) {
  GameObject* canvas = MakeCanvas();
  GameObject* parent = MakeRect("Parent", canvas, {0, 0}, {200, 100});
  auto* rt = CreateUiObject("Child", parent)->GetComponent<RectTransform>();
  rt->SetAnchors({0, 0}, {0, 0});
  rt->SetPivot({0, 0});
  rt->SetSizeDelta({10, 10});

  // The anchor is the parent's bottom-left corner at (400, 200), so a world position of (450, 230)
  // reads back as (50, 30).
  rt->transform().SetPosition({450, 230, 0});
  EXPECT_EQ(rt->anchoredPosition(), (Vector2{50, 30}));
  // The parent growing keeps the anchored position, so the child follows its anchor.
  parent->GetComponent<RectTransform>()->SetSizeDelta({400, 100});
  // The parent grows about its centred pivot, so its left edge goes from 400 to 300 and the child
  // lands at 300 + 50 = 350; the height did not change, so y stays.
  const Vector3 p = rt->transform().position();
  EXPECT_NEAR(p.x, 350, 1e-3);
  EXPECT_NEAR(p.y, 230, 1e-3);
}

// Counts the size announcements its object receives.
class SizeProbe : public Component {
 public:
  int calls = 0;
  void OnRectTransformDimensionsChange() override { ++calls; }
};

// The child is stretched over the parent, so it changes size with the parent although its own size
// delta is never touched again. The counts are checked right after each setter, with no frame
// between.
TEST_F(RectTransformTest, SizeChangesAreAnnouncedPositionChangesAreNot) {
  GameObject* canvas = MakeCanvas();
  GameObject* parent = MakeRect("Parent", canvas, {0, 0}, {200, 100});
  GameObject* child = CreateUiObject("Child", parent);
  child->GetComponent<RectTransform>()->SetAnchors({0, 0}, {1, 1});
  child->GetComponent<RectTransform>()->SetSizeDelta({0, 0});
  auto* probe = child->AddComponent<SizeProbe>();
  Engine::Step(1.0 / 60);  // starts the probe
  ASSERT_EQ(probe->calls, 0);

  parent->GetComponent<RectTransform>()->SetAnchoredPosition({30, 0});
  EXPECT_EQ(probe->calls, 0);
  parent->GetComponent<RectTransform>()->SetSizeDelta({300, 100});
  EXPECT_EQ(probe->calls, 1);
  // Writing the size it already has is no change, so nothing is announced.
  parent->GetComponent<RectTransform>()->SetSizeDelta({300, 100});
  EXPECT_EQ(probe->calls, 1);
}

// The reference is half the 1000x500 screen in both directions, so the scale is 2 and the canvas
// measures 500x250 in its own units.
TEST_F(RectTransformTest, RootCanvasFollowsTheScreenAndItsScaler) {
  GameObject* canvas = MakeCanvas();
  auto* scaler = canvas->AddComponent<CanvasScaler>();
  scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = {500, 250};
  GameObject* full = CreateUiObject("Full", canvas);
  auto* rt = full->GetComponent<RectTransform>();
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetSizeDelta({0, 0});
  auto* probe = full->AddComponent<SizeProbe>();
  Engine::Step(1.0 / 60);

  EXPECT_FLOAT_EQ(canvas->GetComponent<RectTransform>()->width(), 500);
  EXPECT_FLOAT_EQ(canvas->transform().localScale().x, 2);
  EXPECT_EQ(rt->screenRect(), (Rect{0, 0, 1000, 500}));

  // The count so far is the baseline, so calls made while the tree was set up do not matter.
  const int before = probe->calls;
  Screen::SetSize(2000, 500);  // scale by width: 4, canvas 500 x 125
  Engine::Step(1.0 / 60);
  // Headless, the new size is taken when the canvas is next read.
  EXPECT_EQ(probe->calls, before);
  // This read brings the canvas up to date; the two reads together must announce the new size just
  // once.
  EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->scaleFactor(), 4);
  EXPECT_EQ(rt->screenRect(), (Rect{0, 0, 2000, 500}));
  EXPECT_EQ(probe->calls, before + 1);

  // A drawn frame takes it when the frame ends.
  UiServicesHook().drawsFrames = true;
  Screen::SetSize(1000, 500);
  Engine::Step(1.0 / 60);
  // Switched back by hand, since the fixture's TearDown only calls Engine::Reset. The count is
  // checked before the next read of the rectangle, so the announcement must come from the frame.
  UiServicesHook().drawsFrames = false;
  EXPECT_EQ(probe->calls, before + 2);
  EXPECT_EQ(rt->screenRect(), (Rect{0, 0, 1000, 500}));
}

struct ScalerCase {
  CanvasScaler::ScaleMode mode;
  CanvasScaler::ScreenMatchMode match;
  float matchWidthOrHeight;
  Vector2 reference, screen;
  float expected;
};

class ScalerFactor : public ::testing::TestWithParam<ScalerCase> {};

// Needs no engine or canvas: the factor is worked out from the scaler's fields and the size passed
// in. The fixed scaleFactor of 2 is set in each case but counts only for ConstantPixelSize; with
// ScaleWithScreenSize a screen equal to its reference still gives 1.
TEST_P(ScalerFactor, ForScreenSize) {
  const ScalerCase& c = GetParam();
  CanvasScaler s;
  s.uiScaleMode = c.mode;
  s.scaleFactor = 2;
  s.screenMatchMode = c.match;
  s.matchWidthOrHeight = c.matchWidthOrHeight;
  s.referenceResolution = c.reference;
  EXPECT_NEAR(s.ScaleFactorFor(c.screen), c.expected, 1e-4);
}

using SM = CanvasScaler::ScaleMode;
using MM = CanvasScaler::ScreenMatchMode;
// An 800x600 reference on a 1600x600 screen has ratios 2 across and 1 up. Match 0 takes the
// width's 2, match 1 the height's 1, and 0.5 blends them geometrically into sqrt(2 * 1) = 1.41421,
// not 1.5. Expand takes the smaller ratio and Shrink the larger. A zero in the reference or the
// screen falls back to 1.
INSTANTIATE_TEST_SUITE_P(Cases, ScalerFactor,
                         ::testing::Values(ScalerCase{SM::ConstantPixelSize, MM::MatchWidthOrHeight, 0, {800, 600}, {1, 1}, 2},
                                           ScalerCase{SM::ScaleWithScreenSize, MM::MatchWidthOrHeight, 0, {1920, 1080}, {1920, 1080}, 1},
                                           ScalerCase{SM::ScaleWithScreenSize, MM::MatchWidthOrHeight, 0.3f, {1920, 1080}, {960, 540}, 0.5f},
                                           ScalerCase{SM::ScaleWithScreenSize, MM::MatchWidthOrHeight, 0, {800, 600}, {1600, 600}, 2},
                                           ScalerCase{SM::ScaleWithScreenSize, MM::MatchWidthOrHeight, 1, {800, 600}, {1600, 600}, 1},
                                           ScalerCase{SM::ScaleWithScreenSize, MM::MatchWidthOrHeight, 0.5f, {800, 600}, {1600, 600}, 1.41421f},
                                           ScalerCase{SM::ScaleWithScreenSize, MM::Expand, 0, {800, 600}, {1600, 600}, 1},
                                           ScalerCase{SM::ScaleWithScreenSize, MM::Shrink, 0, {800, 600}, {1600, 600}, 2},
                                           ScalerCase{SM::ScaleWithScreenSize, MM::MatchWidthOrHeight, 0, {0, 600}, {1600, 600}, 1},
                                           ScalerCase{SM::ScaleWithScreenSize, MM::MatchWidthOrHeight, 0, {800, 600}, {0, 0}, 1}));

// Until one is set, the safe area is the whole screen.
TEST_F(RectTransformTest, ScreenKeepsSafeAreaAndOrientation) {
  EXPECT_EQ(Screen::safeArea(), (Rect{0, 0, 1000, 500}));
  Screen::SetSafeArea({40, 0, 920, 500});
  Screen::SetOrientation(ScreenOrientation::LandscapeRight);
  EXPECT_EQ(Screen::safeArea(), (Rect{40, 0, 920, 500}));
  // Pins the enumerator's numeric value as well as its name.
  EXPECT_EQ(int(Screen::orientation()), 4);
  Screen::Reset();
  EXPECT_EQ(Screen::width(), 1920);  // the renderer's size again
  EXPECT_EQ(Screen::orientation(), ScreenOrientation::LandscapeLeft);
}

}  // namespace
}  // namespace uitest
