// A test click is a tap a player could make: never outside the screen.
#include "ui_fixture.h"

namespace uitest {
namespace {

class OffscreenClick : public UiFixture {};

TEST_F(OffscreenClick, AButtonMovedOffTheScreenIsNotClicked) {
  GameObject* canvas = MakeCanvas();
  int clicks = 0;
  Button* b = MakeButton("Button", canvas, {0, 0}, {100, 60}, &clicks);
  struct Case {
    Vector2 at;  // from the screen's centre (the screen is 1000x500)
    bool clicked;
  };
  const Case cases[] = {{{0, 0}, true},     {{449, 0}, true},  {{-700, 0}, false},
                        {{600, 0}, false},  {{0, 300}, false}, {{0, -260}, false}};
  for (const Case& c : cases) {
    b->GetComponent<RectTransform>()->SetAnchoredPosition(c.at);
    const int before = clicks;
    EXPECT_EQ(UiTest::ClickPath("Canvas/Button"), c.clicked) << c.at.x << "," << c.at.y;
    EXPECT_EQ(clicks - before, c.clicked ? 1 : 0);
  }
}

}  // namespace
}  // namespace uitest
