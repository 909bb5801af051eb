// A battle nobody draws lays out only what its rules read: no canvas is laid
// out on a frame where nothing reads one, whatever the battle sets on its canvases
// meanwhile; a new canvas is placed once, as it appears.
#include <eng/ui.h>

#include <cstdint>
#include <set>

#include "battle_fixture.h"

namespace {

class BattleLayout : public BattleFixture {};

TEST_F(BattleLayout, AHeadlessBattleLaysOutOnlyEachNewCanvasOnce) {
  ASSERT_NE(BuildCampaignBattle(100), nullptr);
  StepFrames(2);
  // The battlefield's scroll view takes no drags during these frames (it would read its canvas).
  const eng::ScrollRect* scroll = eng::FindObjectOfType<eng::ScrollRect>(true);
  ASSERT_NE(scroll, nullptr);
  std::set<std::uint64_t> canvases;
  auto seeCanvases = [&] {
    for (eng::Canvas* c : eng::Canvas::All()) canvases.insert(c->GetInstanceID());
  };
  seeCanvases();
  const std::size_t atStart = canvases.size();
  const long long before = eng::Ui::LayoutPasses();
  constexpr int kFrames = 1800;
  for (int i = 0; i < kFrames; ++i) {
    StepFrames(1);
    seeCanvases();
  }
  const long long appeared = static_cast<long long>(canvases.size() - atStart);
  ASSERT_GT(appeared, 0) << "units with canvases of their own came onto the field";
  ASSERT_FALSE(scroll->enabled());
  // Nothing in the battle's rules reads a canvas meanwhile: each one is laid
  // out once, as it appears.
  EXPECT_EQ(eng::Ui::LayoutPasses() - before, appeared);

  // A forced refresh, as a drawn frame does, lays out every active root canvas.
  int roots = 0;
  for (eng::Canvas* c : eng::Canvas::All())
    if (c->gameObject()->activeInHierarchy() && c->isRootCanvas()) ++roots;
  ASSERT_GT(roots, 1);
  const long long beforeFull = eng::Ui::LayoutPasses();
  eng::Canvas::ForceUpdateCanvases();
  EXPECT_EQ(eng::Ui::LayoutPasses() - beforeFull, roots);
}

}  // namespace
