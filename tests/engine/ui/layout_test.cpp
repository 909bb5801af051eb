/*
 * Checks where the layout groups put their children and how sizes pass between nested groups. Each
 * test builds a container centred on the 1000x500 screen, gives the children preferred sizes and
 * compares the resulting screen rectangles with values worked out by hand. Rectangles have their
 * origin at the bottom left with y up, while groups fill from the top, so later rows have smaller
 * y values. Many checks read a rectangle straight after building, without stepping a frame, and so
 * also need the read to settle a pending layout.
 */
#include "ui_fixture.h"

namespace uitest {
namespace {

// Gives a child the size its group should aim for. Padding, spacing and forced expansion remain
// the group's business.
LayoutElement* Prefer(GameObject* go, float w, float h) {
  auto* le = go->AddComponent<LayoutElement>();
  le->preferredWidth = w;
  le->preferredHeight = h;
  return le;
}

Rect ScreenOf(GameObject* go) { return go->GetComponent<RectTransform>()->screenRect(); }

// xs and widths have one entry per child, left to right; y and height are shared by the whole row.
struct RowCase {
  const char* name;
  TextAnchor alignment;
  bool expandWidth, expandHeight;
  std::vector<float> xs, widths;
  float y, height;
};

class HorizontalLayout : public UiFixture, public ::testing::WithParamInterface<RowCase> {};

// A 300x100 row in the screen's middle (bottom-left (350, 200)), padding
// left/right 10, top/bottom 5, spacing 5; children prefer 50, 60, 70 x 40.
TEST_P(HorizontalLayout, PlacesChildren) {
  const RowCase& c = GetParam();
  GameObject* canvas = MakeCanvas();
  GameObject* row = MakeRect("Row", canvas, {0, 0}, {300, 100});
  auto* g = row->AddComponent<HorizontalLayoutGroup>();
  g->padding = {10, 10, 5, 5};
  g->spacing = 5;
  g->childAlignment = c.alignment;
  g->childForceExpandWidth = c.expandWidth;
  g->childForceExpandHeight = c.expandHeight;
  std::vector<GameObject*> kids;
  for (float w : {50.f, 60.f, 70.f}) {
    kids.push_back(CreateUiObject("Item", row));
    Prefer(kids.back(), w, 40);
  }
  // The children need 50 + 60 + 70 plus two gaps of 5, 190 in all, out of 300 - 20 = 280. The 90
  // left over is what alignment or expansion hands out.
  for (size_t i = 0; i < kids.size(); ++i) {
    const Rect r = ScreenOf(kids[i]);
    EXPECT_NEAR(r.x, c.xs[i], 1e-3) << i;
    EXPECT_NEAR(r.width, c.widths[i], 1e-3) << i;
    EXPECT_NEAR(r.y, c.y, 1e-3) << i;
    EXPECT_NEAR(r.height, c.height, 1e-3) << i;
  }
}

// Centred, the row starts at 360 + 90 / 2 = 405; on the right at 360 + 90 = 450. Expanding widths
// gives each child 90 / 3 = 30 more. Vertically the inside runs from 205 to 295, so a height of 40
// sits at 255, 230 or 205, and expanding fills all 90.
INSTANTIATE_TEST_SUITE_P(
    Cases, HorizontalLayout,
    ::testing::Values(RowCase{"UpperLeft", TextAnchor::UpperLeft, false, false, {360, 415, 480}, {50, 60, 70}, 255, 40},
                      RowCase{"MiddleCenter", TextAnchor::MiddleCenter, false, false, {405, 460, 525}, {50, 60, 70}, 230, 40},
                      RowCase{"LowerRight", TextAnchor::LowerRight, false, false, {450, 505, 570}, {50, 60, 70}, 205, 40},
                      RowCase{"ForceExpandWidth", TextAnchor::UpperLeft, true, false, {360, 445, 540}, {80, 90, 100}, 255, 40},
                      RowCase{"ForceExpandHeight", TextAnchor::UpperLeft, false, true, {360, 415, 480}, {50, 60, 70}, 205, 90}),
    [](const auto& info) { return std::string(info.param.name); });

using LayoutTest = UiFixture;

TEST_F(LayoutTest, VerticalGroupStacksFromTheTop) {
  GameObject* canvas = MakeCanvas();
  GameObject* col = MakeRect("Column", canvas, {0, 0}, {100, 300});  // bottom-left (450, 100)
  auto* g = col->AddComponent<VerticalLayoutGroup>();
  // The order is left, right, top, bottom.
  g->padding = {5, 5, 20, 0};
  g->spacing = 10;
  g->childForceExpandWidth = true;
  g->childForceExpandHeight = false;
  GameObject* a = CreateUiObject("A", col);
  Prefer(a, 30, 50);
  GameObject* b = CreateUiObject("B", col);
  Prefer(b, 30, 60);
  // From the top edge at 400: 400 - 20 - 50 = 330 for A, then 330 - 10 - 60 = 260 for B. Expansion
  // overrides the preferred width of 30 with 100 - 5 - 5 = 90.
  EXPECT_EQ(ScreenOf(a), (Rect{455, 330, 90, 50}));
  EXPECT_EQ(ScreenOf(b), (Rect{455, 260, 90, 60}));
}

TEST_F(LayoutTest, GridFillsRowsWithPaddingAndSpacing) {
  GameObject* canvas = MakeCanvas();
  GameObject* grid = MakeRect("Grid", canvas, {0, 0}, {320, 220});  // bottom-left (340, 140), top 360
  auto* g = grid->AddComponent<GridLayoutGroup>();
  g->padding = {10, 10, 10, 10};
  g->cellSize = {90, 90};
  g->spacing = {10, 10};
  std::vector<GameObject*> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(CreateUiObject("Cell", grid));
  // The inner width of 300 holds three cells (3 x 90 + 2 x 10 = 290), so cell 3 starts the second
  // row. The first row's y is 360 - 10 - 90 = 260, the second's 100 lower.
  EXPECT_EQ(ScreenOf(cells[0]), (Rect{350, 260, 90, 90}));
  EXPECT_EQ(ScreenOf(cells[2]), (Rect{550, 260, 90, 90}));
  EXPECT_EQ(ScreenOf(cells[3]), (Rect{350, 160, 90, 90}));
  EXPECT_EQ(ScreenOf(cells[4]), (Rect{450, 160, 90, 90}));

  // Two fixed columns filled from the upper right.
  g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  g->constraintCount = 2;
  g->startCorner = GridLayoutGroup::Corner::UpperRight;
  LayoutRebuilder::ForceRebuildLayoutImmediate(grid->GetComponent<RectTransform>());
  // The two columns keep their places at 350 and 450; just the filling order is reversed. Cell 4
  // falls into a third row at 260 - 200 = 60.
  EXPECT_EQ(ScreenOf(cells[0]), (Rect{450, 260, 90, 90}));
  EXPECT_EQ(ScreenOf(cells[1]), (Rect{350, 260, 90, 90}));
  EXPECT_EQ(ScreenOf(cells[4]), (Rect{450, 60, 90, 90}));

  // A content size fitter sizes the grid to its preferred size.
  auto* fit = grid->AddComponent<ContentSizeFitter>();
  fit->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
  fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  const Rect r = grid->GetComponent<RectTransform>()->rect();
  EXPECT_FLOAT_EQ(r.width, 210);  // 10 + 90 + 10 + 90 + 10
  // Five cells in two columns make three rows: 10 + 3 x 90 + 2 x 10 + 10 = 310.
  EXPECT_FLOAT_EQ(r.height, 310);
}

TEST_F(LayoutTest, IgnoredAndInactiveChildrenAreSkipped) {
  GameObject* canvas = MakeCanvas();
  GameObject* row = MakeRect("Row", canvas, {0, 0}, {300, 100});
  auto* g = row->AddComponent<HorizontalLayoutGroup>();
  g->childForceExpandWidth = false;
  GameObject* a = CreateUiObject("A", row);
  Prefer(a, 50, 10);
  GameObject* free = MakeRect("Free", row, {100, 0}, {20, 20});
  // Leaves this child out of the row, so it keeps the position and size given above.
  free->AddComponent<LayoutElement>()->ignoreLayout = true;
  GameObject* hidden = CreateUiObject("Hidden", row);
  Prefer(hidden, 50, 10);
  hidden->SetActive(false);
  GameObject* d = CreateUiObject("D", row);
  Prefer(d, 50, 10);
  EXPECT_FLOAT_EQ(ScreenOf(d).x, 400);  // right after A
  // Its own offset still applies: the centre is at x 600, so it spans 590..610, whatever the row
  // does with the others.
  EXPECT_EQ(ScreenOf(free), (Rect{590, 240, 20, 20}));

  hidden->SetActive(true);
  // Once active, Hidden takes its 50 between A and D and pushes D from 400 to 450.
  EXPECT_FLOAT_EQ(ScreenOf(d).x, 450);
}

TEST_F(LayoutTest, NestedGroupsSizeBottomUpAndTextMeasures) {
  GameObject* canvas = MakeCanvas();
  GameObject* col = MakeRect("Column", canvas, {0, 0}, {400, 400});
  auto* v = col->AddComponent<VerticalLayoutGroup>();
  v->childForceExpandWidth = false;
  v->childForceExpandHeight = false;
  GameObject* row = CreateUiObject("Row", col);
  auto* h = row->AddComponent<HorizontalLayoutGroup>();
  h->spacing = 4;
  h->childForceExpandWidth = false;
  Prefer(CreateUiObject("Icon", row), 30, 30);
  auto* label = CreateUiObject("Label", row)->AddComponent<Text>();
  label->fontSize = 20;
  label->text = "abcd";  // measured 0.55 x 20 x 4 = 44 wide without a renderer
  // The row has no size of its own set; its width is the sum of icon, spacing and measured label.
  EXPECT_FLOAT_EQ(row->GetComponent<RectTransform>()->width(), 30 + 4 + 44);
  EXPECT_FLOAT_EQ(label->rectTransform()->width(), 44);

  label->text = "abcdefgh";
  // The new text reaches the label and then the row's width within one frame: 0.55 x 20 x 8 = 88.
  Engine::Step(1.0 / 60);
  EXPECT_FLOAT_EQ(label->rectTransform()->width(), 88);
  EXPECT_FLOAT_EQ(row->GetComponent<RectTransform>()->width(), 30 + 4 + 88);
}

TEST_F(LayoutTest, MovingALaidOutChildStaysUntilTheLayoutChanges) {
  GameObject* canvas = MakeCanvas();
  GameObject* row = MakeRect("Row", canvas, {0, 0}, {300, 100});
  auto* g = row->AddComponent<HorizontalLayoutGroup>();
  g->childForceExpandWidth = false;
  GameObject* a = CreateUiObject("A", row);
  Prefer(a, 50, 10);
  auto* rt = a->GetComponent<RectTransform>();
  Engine::Step(1.0 / 60);
  // Taken after a frame, so this is the place the group chose.
  const Vector2 placed = rt->anchoredPosition();

  rt->SetAnchoredPosition(placed + Vector2{0, -30});  // a tween moving it down
  Engine::RunFrames(3);
  // Frames alone must not put the child back; otherwise a tween on a laid-out child would be
  // undone while it runs.
  EXPECT_EQ(rt->anchoredPosition(), (placed + Vector2{0, -30}));

  g->padding.left = 20;
  Engine::Step(1.0 / 60);
  // The changed padding triggers a new layout, which moves the child 20 to the right and also
  // drops the manual offset of -30.
  EXPECT_EQ(rt->anchoredPosition(), (placed + Vector2{20, 0}));
}

}  // namespace
}  // namespace uitest
