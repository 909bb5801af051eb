// Escape on the map: the level panel or a notice closes first, as its own
// button closes it; with nothing open the map goes back to the menu.
#include <SDL.h>

#include <string>

#include "map_fixture.h"
#include "support/window_events.h"

namespace {

void Escape() { testsupport::PressEscape(); }

// The map position of level `p` (0..25) of a world.
int StopOfLevel(int p) {
  const Levels& l = Content::Current()->levels;
  for (int i = 0, seen = 0; i < Levels::MAP_STOPS_PER_WORLD; ++i) {
    if (l.IsSpinWheelButton(i) || l.IsKnivesButton(i)) continue;
    if (seen++ == p) return i;
  }
  return -1;
}

TEST_F(MapTest, OneEscapeClosesThePanelOnTopOrLeavesTheMap) {
  struct Case {
    const char* open;  // the panel shown first ("" for none)
  };
  for (const Case& c : {Case{"InfoLevelPanel"}, Case{"MotivationPanel"}, Case{"PanelReview"}, Case{""}}) {
    SCOPED_TRACE(c.open);
    NewState();
    Open(3);
    const std::string panel = std::string("Canvas/") + c.open;
    if (*c.open == '\0') {
      Escape();
      EXPECT_TRUE(eng::SceneManager::IsSceneLoaded("MainScene"));
      EXPECT_FALSE(eng::SceneManager::IsSceneLoaded(scenes::kStageSelectScene));
      continue;
    }
    if (panel == "Canvas/InfoLevelPanel") {
      ASSERT_TRUE(eng::UiTest::ClickPath(StopPath(StopOfLevel(3))));
    } else {
      eng::UiTest::FindPath(panel)->SetActive(true);
    }
    ASSERT_TRUE(Active(panel));
    Escape();
    EXPECT_FALSE(Active(panel));
    EXPECT_TRUE(eng::SceneManager::IsSceneLoaded(scenes::kStageSelectScene));  // one Escape, one close
    Escape();
    EXPECT_TRUE(eng::SceneManager::IsSceneLoaded("MainScene"));
  }
}

}  // namespace
