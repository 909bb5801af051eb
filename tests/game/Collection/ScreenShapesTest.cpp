// Whatever the window's shape, every button a player sees on a collection
// screen lies on the screen and is the first thing under its centre, so a
// tap there reaches it (nothing drawn over it, nothing cut off).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "CollectionFixture.h"

namespace {

struct ScreenCase {
  const char* entry;   // the team zone's button that opens it
  const char* scene;
  const char* canvas;  // the screen's canvas object
  const char* detail;  // a card tapped first so its detail panel shows too ("" for none)
};

const ScreenCase kScreens[] = {
    {"ButtonWarriors", "CanvasWarriorsScene", "CanvasWarriors", "UnitCard_0"},
    {"ButtonCards", "CanvasCardsScene", "CanvasCards", "CardButton_0"},
    {"ButtonFortress", "CanvasFortressScene", "CanvasFortress", ""},
    {"ButtonTraining", "CanvasTrainingScene", "CanvasTraining", ""},
};

// Pieces of one screen that must never overlap.
const std::pair<const char*, const char*> kApart[] = {
    {"UnitLists", "ArmySlots"}, {"UnitLists", "PropsPanel"}, {"ArmySlots", "PropsPanel"},
    {"CardList", "CardPanel"},  {"CardList", "SlotsArea"},   {"SlotsArea", "CardPanel"},
};

// 16:9, 16:9 small, 21:9, 5:4, 4:3.
const eng::Vector2 kWindows[] = {{1920, 1080}, {1280, 720}, {2560, 1080}, {1280, 1024}, {1024, 768}};

// The shown buttons under `go`, leaving out those inside scrolled lists
// (a list shows some of its cards at a time by design).
void ShownButtons(eng::GameObject* go, std::vector<eng::GameObject*>& out) {
  if (!go->activeInHierarchy() || go->GetComponent<eng::ScrollRect>()) return;
  if (go->GetComponent<eng::Button>()) out.push_back(go);
  for (int i = 0; i < go->childCount(); ++i) ShownButtons(go->GetChild(i), out);
}

eng::GameObject* FindBelow(eng::GameObject* go, const std::string& name) {
  if (go->name == name) return go;
  for (int i = 0; i < go->childCount(); ++i)
    if (eng::GameObject* found = FindBelow(go->GetChild(i), name)) return found;
  return nullptr;
}

class ScreenShapesTest : public CollectionTest, public testing::WithParamInterface<ScreenCase> {};

TEST_P(ScreenShapesTest, EveryShownButtonIsOnScreenAndUncovered) {
  const ScreenCase& c = GetParam();
  OpenTeamZone();
  state->isFirstTimeTraining = false;  // the trainer's first-visit dialog covers the rooms by design
  state->unitAttributes[0].collectedCards = 10;  // so the first unit's card can be opened
  ASSERT_TRUE(OpenScreen(c.entry, c.scene));
  eng::GameObject* canvas = Find(c.canvas);
  ASSERT_NE(canvas, nullptr);
  if (*c.detail) {
    eng::GameObject* card = FindBelow(canvas, c.detail);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(eng::UiTest::Click(card));
    Frames(2, kFrame);
  }
  int piecesChecked = 0;
  for (eng::Vector2 window : kWindows) {
    SCOPED_TRACE(std::to_string(int(window.x)) + "x" + std::to_string(int(window.y)));
    eng::Screen::SetSize(int(window.x), int(window.y));
    Frames(2, kFrame);
    std::vector<eng::GameObject*> buttons;
    ShownButtons(canvas, buttons);
    ASSERT_GE(buttons.size(), 3u);
    // The screen's big pieces sit side by side, never one over another.
    for (const auto& [a, b] : kApart) {
      eng::GameObject* first = FindBelow(canvas, a);
      eng::GameObject* second = FindBelow(canvas, b);
      if (!first || !second || !first->activeInHierarchy() || !second->activeInHierarchy()) continue;
      const eng::Rect p = eng::RectTransform::Of(first)->screenRect();
      const eng::Rect q = eng::RectTransform::Of(second)->screenRect();
      const bool overlap = p.x < q.x + q.width - 1 && q.x < p.x + p.width - 1 && p.y < q.y + q.height - 1 &&
                           q.y < p.y + p.height - 1;
      EXPECT_FALSE(overlap) << a << " overlaps " << b;
      ++piecesChecked;
    }
    for (eng::GameObject* button : buttons) {
      const eng::Rect r = eng::RectTransform::Of(button)->screenRect();
      EXPECT_TRUE(r.x >= -1 && r.y >= -1 && r.x + r.width <= window.x + 1 && r.y + r.height <= window.y + 1)
          << button->name << " at " << r.x << "," << r.y << " size " << r.width << "x" << r.height;
      const eng::RaycastResult hit = eng::UiTest::TopGraphicAt(r.center());
      EXPECT_TRUE(hit && (hit.gameObject == button || hit.gameObject->IsChildOf(button)))
          << button->name << " is covered by " << (hit ? hit.gameObject->name : std::string("nothing"));
    }
  }
  if (*c.detail) {
    EXPECT_GT(piecesChecked, 0);  // the list screens' pieces were found and compared
  }
  EXPECT_TRUE(errors.empty()) << errors.front();
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenShapesTest, testing::ValuesIn(kScreens),
                         [](const testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.canvas); });

}  // namespace
