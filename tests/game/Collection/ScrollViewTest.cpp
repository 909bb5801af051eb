// The scroll views the list screens build: the content grows along the list
// to hold its rows, spans the viewport across it, and the view scrolls along
// the list only.
#include "../Menu/MenuFixture.h"
#include "UI/UiKit.h"

namespace {

class ScrollViewTest : public MenuTest {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    canvas = ui::OverlayCanvas("Canvas", 0);
  }
  eng::GameObject* canvas = nullptr;
};

TEST_F(ScrollViewTest, TheContentHoldsItsRowsAlongTheListAndSpansTheViewportAcross) {
  constexpr eng::Vector2 kView{400, 300};
  constexpr eng::Vector2 kRow{100, 60};
  struct Case {
    const char* what;
    ui::ScrollAxis axis;
    // Margin on every side between the view and its viewport, so the viewport loses twice this
    // much in each direction.
    float inset;
    int rows;
    bool fillAcross;
    float length;  // padding 10 at each end, 5 between rows
    // A row keeps its own size across the list (60 or 100) unless fillAcross is set. Then it takes
    // the viewport less the padding: 400 - 2 x 8 - 2 x 10 = 364.
    float rowAcross;
  };
  const Case cases[] = {
      {"horizontal", ui::ScrollAxis::Horizontal, 0, 3, false, 10 + 3 * 100 + 2 * 5 + 10, 60},
      {"vertical, inset", ui::ScrollAxis::Vertical, 8, 4, false, 10 + 4 * 60 + 3 * 5 + 10, 100},
      {"vertical, rows filling it", ui::ScrollAxis::Vertical, 8, 2, true, 10 + 2 * 60 + 5 + 10, 400 - 16 - 20},
      {"empty", ui::ScrollAxis::Horizontal, 0, 0, false, 20, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool horizontal = c.axis == ui::ScrollAxis::Horizontal;
    eng::GameObject* view = ui::Node(c.what, canvas, {}, kView);
    const ui::ScrollView list = ui::MakeScrollView(view, c.axis, c.inset);
    ui::StackContent(list, {.padding = {10, 10, 10, 10}, .spacing = 5, .fillAcross = c.fillAcross});
    eng::GameObject* last = nullptr;
    for (int i = 0; i < c.rows; ++i) {
      last = ui::Node("Row", list.content, {}, kRow);
      // The layout element states a height only; a horizontal row's length of 100 comes from the
      // size given to its node.
      last->AddComponent<eng::LayoutElement>()->preferredHeight = kRow.y;
    }
    // Sizes are read only after a frame has passed, which gives the layout its chance to run.
    Frames(1, kFrame);

    EXPECT_EQ(list.scroll->horizontal, horizontal);
    EXPECT_EQ(list.scroll->vertical, !horizontal);
    ASSERT_EQ(list.content->parent()->name, "Viewport");
    EXPECT_NE(list.content->parent()->GetComponent<eng::Mask>(), nullptr);
    const eng::RectTransform* content = eng::RectTransform::Of(list.content);
    EXPECT_FLOAT_EQ(horizontal ? content->width() : content->height(), c.length);
    // With an inset of 8 a vertical list's viewport is 400 - 16 = 384 wide; the horizontal cases
    // have no inset and expect the full height of 300.
    const eng::Vector2 viewport = kView - eng::Vector2{2 * c.inset, 2 * c.inset};
    EXPECT_FLOAT_EQ(horizontal ? content->height() : content->width(), horizontal ? viewport.y : viewport.x);
    // The empty case has no row to measure, but its content must still be 10 + 10 = 20 long from
    // the padding alone.
    if (last) {
      const eng::RectTransform* row = eng::RectTransform::Of(last);
      EXPECT_FLOAT_EQ(horizontal ? row->height() : row->width(), c.rowAcross);
    }
  }
}

}  // namespace
