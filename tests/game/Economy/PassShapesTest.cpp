// Whatever the window's shape, the battle pass and challenges screens keep
// their pieces apart and every button a player sees lies on the screen and
// is the first thing under its centre, so a tap there reaches it.
#include <string>
#include <utility>
#include <vector>

#include "PassFixture.h"

namespace {

struct ScreenCase {
  const char* name;
  const char* entry;  // the menu path that opens it
  const char* canvas;
  std::vector<const char*> pieces;  // paths under the canvas that never overlap one another
  std::size_t buttons;              // shown buttons at least, the track's slots in view included
};

const ScreenCase kScreens[] = {
    {"BattlePass", "CanvasUI/BattlePass", "CanvasBattlePass",
     {"Title", "ButtonClose", "BaseBattlePass", "BaseSliderBattlePass", "TimeLeft", "FreeHeader", "PremiumHeader",
      "RewardsContainer"},
     1 + 2 * 6},
    {"DailyChallenges", "ZoneTesoros/ButtonChallenges", "CanvasChallenges",
     {"DailyTitle", "ButtonWeekly", "ButtonClose", "DailyTimeLeft/Label", "DailyTimeLeft/Value", "Lists"},
     2 + 2},
};

// 16:9, 16:9 small, 21:9, 5:4, 4:3.
const eng::Vector2 kWindows[] = {{1920, 1080}, {1280, 720}, {2560, 1080}, {1280, 1024}, {1024, 768}};

bool Inside(const eng::Rect& r, eng::Vector2 p) {
  return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}

// The shown buttons under `go`; inside the scrolled track only the slots whose
// centre lies in its view (it shows some of its slots at a time by design).
void ShownButtons(eng::GameObject* go, std::vector<eng::GameObject*>& out, const eng::Rect* view = nullptr) {
  if (!go->activeInHierarchy()) return;
  if (auto* scroll = go->GetComponent<eng::ScrollRect>()) {
    if (view || !scroll->viewport) return;
    const eng::Rect shown = scroll->viewport->screenRect();
    for (int i = 0; i < go->childCount(); ++i) ShownButtons(go->GetChild(i), out, &shown);
    return;
  }
  if (go->GetComponent<eng::Button>() &&
      (!view || Inside(*view, eng::RectTransform::Of(go)->screenRect().center())))
    out.push_back(go);
  for (int i = 0; i < go->childCount(); ++i) ShownButtons(go->GetChild(i), out, view);
}

class PassShapesTest : public PassTest, public testing::WithParamInterface<ScreenCase> {};

TEST_P(PassShapesTest, PiecesStayApartAndEveryShownButtonIsOnScreenAndUncovered) {
  const ScreenCase& c = GetParam();
  Player();
  EstadoJuego* s = state;
  // Two claimable rows, so their buttons show too.
  int claimable = 0;
  for (Challenge& challenge : s->challenges.challenges)
    if (challenge.Active && challenge.Daily && claimable++ < 2) challenge.CurrentAmount = challenge.targetAmount;
  if (std::string(c.entry).rfind("Zone", 0) == 0) {
    ASSERT_TRUE(GoTo("Tesoros"));
  }
  ASSERT_TRUE(Tap(c.entry));
  eng::GameObject* canvas = Find(c.canvas);
  ASSERT_NE(canvas, nullptr);
  for (eng::Vector2 window : kWindows) {
    SCOPED_TRACE(std::to_string(int(window.x)) + "x" + std::to_string(int(window.y)));
    eng::Screen::SetSize(int(window.x), int(window.y));
    Frames(2, kFrame);
    for (std::size_t i = 0; i < c.pieces.size(); ++i)
      for (std::size_t j = i + 1; j < c.pieces.size(); ++j) {
        eng::GameObject* a = Find(std::string(c.canvas) + "/" + c.pieces[i]);
        eng::GameObject* b = Find(std::string(c.canvas) + "/" + c.pieces[j]);
        ASSERT_TRUE(a && b) << c.pieces[i] << " / " << c.pieces[j];
        const eng::Rect p = eng::RectTransform::Of(a)->screenRect();
        const eng::Rect q = eng::RectTransform::Of(b)->screenRect();
        const bool overlap = p.x < q.x + q.width - 1 && q.x < p.x + p.width - 1 && p.y < q.y + q.height - 1 &&
                             q.y < p.y + p.height - 1;
        EXPECT_FALSE(overlap) << c.pieces[i] << " overlaps " << c.pieces[j];
      }
    std::vector<eng::GameObject*> buttons;
    ShownButtons(canvas, buttons);
    EXPECT_GE(buttons.size(), c.buttons);
    for (eng::GameObject* button : buttons) {
      const eng::Rect r = eng::RectTransform::Of(button)->screenRect();
      // A slot cut by the track's edge is only partly on screen, by design.
      const bool inTrack = button->GetComponentInParent<eng::ScrollRect>() != nullptr;
      EXPECT_TRUE(inTrack ||
                  (r.x >= -1 && r.y >= -1 && r.x + r.width <= window.x + 1 && r.y + r.height <= window.y + 1))
          << button->name << " at " << r.x << "," << r.y << " size " << r.width << "x" << r.height;
      const eng::RaycastResult hit = eng::UiTest::TopGraphicAt(r.center());
      EXPECT_TRUE(hit && (hit.gameObject == button || hit.gameObject->IsChildOf(button)))
          << button->name << " is covered by " << (hit ? hit.gameObject->name : std::string("nothing"));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, PassShapesTest, testing::ValuesIn(kScreens),
                         [](const testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

}  // namespace
