// The two shops on every window shape: each shown button lies on the screen
// and nothing covers it (the rows of a scrolled list are left out: a list
// shows some of them at a time by design).

#include "MenuFixture.h"

namespace {

struct ShopCase {
  const char* entry;  // the shop zone's button that opens it
  // The scene name is what SceneManager is asked about after the click; the canvas is looked up
  // separately, by its object path.
  const char* scene;
  const char* canvas;
};

const ShopCase kShops[] = {
    {"ButtonAdShop", "CanvasAdCoinsShopScene", "CanvasAdShop"},
    {"ButtonAvatarShop", "CanvasAvatarShopScene", "CanvasAvatarShop"},
};

// 16:9, 16:9 small, 21:9, 5:4, 4:3.
const eng::Vector2 kWindows[] = {{1920, 1080}, {1280, 720}, {2560, 1080}, {1280, 1024}, {1024, 768}};

// Collects depth first into `out`. The early return drops the whole subtree of an inactive object
// or a scroll list, so its rows are not visited. The walk goes on below a button, so a button
// nested in another is collected too, and an object with both components is added once.
void ShownButtons(eng::GameObject* go, std::vector<eng::GameObject*>& out) {
  if (!go->activeInHierarchy() || go->GetComponent<eng::ScrollRect>()) return;
  if (go->GetComponent<eng::Button>() || go->GetComponent<eng::InputField>()) out.push_back(go);
  for (int i = 0; i < go->childCount(); ++i) ShownButtons(go->GetChild(i), out);
}

class ShopsShapesTest : public MenuTest, public testing::WithParamInterface<ShopCase> {};

TEST_P(ShopsShapesTest, EveryShownButtonIsOnScreenAndUncovered) {
  const ShopCase& c = GetParam();
  State();
  ASSERT_NE(OpenMenu(), nullptr);
  ASSERT_TRUE(GoTo("Tienda"));
  ASSERT_TRUE(eng::UiTest::ClickPath(std::string("ZoneTienda/") + c.entry));
  Frames(2, kFrame);
  ASSERT_TRUE(eng::SceneManager::IsSceneLoaded(c.scene));
  eng::GameObject* canvas = eng::UiTest::FindPath(c.canvas);
  ASSERT_NE(canvas, nullptr);
  for (eng::Vector2 window : kWindows) {
    SCOPED_TRACE(std::to_string(int(window.x)) + "x" + std::to_string(int(window.y)));
    eng::Screen::SetSize(int(window.x), int(window.y));
    Frames(2, kFrame);
    // The list is rebuilt for each window, after the resize and two frames, so that it holds what
    // is shown at this size.
    std::vector<eng::GameObject*> buttons;
    ShownButtons(canvas, buttons);
    // Without this floor an empty list would skip the loop below and the test would pass having
    // checked nothing.
    ASSERT_GE(buttons.size(), 3u);
    for (eng::GameObject* button : buttons) {
      const eng::Rect r = eng::RectTransform::Of(button)->screenRect();
      // One unit of slack is left on each side: in the 1280x720 window a button may reach from -1
      // to 1281 across and from -1 to 721 down.
      EXPECT_TRUE(r.x >= -1 && r.y >= -1 && r.x + r.width <= window.x + 1 && r.y + r.height <= window.y + 1)
          << button->name << " at " << r.x << "," << r.y << " size " << r.width << "x" << r.height;
      // Only the centre is probed. The topmost graphic there may be the button's own label or
      // icon, so a descendant counts as the button itself.
      const eng::RaycastResult hit = eng::UiTest::TopGraphicAt(r.center());
      EXPECT_TRUE(hit && (hit.gameObject == button || hit.gameObject->IsChildOf(button)))
          << button->name << " is covered by " << (hit ? hit.gameObject->name : std::string("nothing"));
    }
  }
  // The message is built only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// The canvas name becomes the suffix of the test's name, so it must be unique among the cases and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Shops, ShopsShapesTest, testing::ValuesIn(kShops),
                         [](const testing::TestParamInfo<ShopCase>& info) { return std::string(info.param.canvas); });

}  // namespace
