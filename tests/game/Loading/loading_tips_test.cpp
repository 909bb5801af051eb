// The tips of the battle loading screen: one shown at a time, in turn.
#include <eng/core.h>

#include "loading_fixture.h"
#include "UI/UiKit.h"
#include "scenes/LoadingScenes.h"

// One call of SetTip: the number of tips and the index it starts from, then the tip that must be
// visible and the index left for the next visit.
struct TipCase {
  int tips;
  int index;  // nextLoadingTip on entry
  int shown;
  int next;
};

class TipRotation : public LoadingFixture, public ::testing::WithParamInterface<TipCase> {};

TEST_P(TipRotation, ShowsOneTipAndMovesTheIndexOn) {
  const TipCase& c = GetParam();
  EstadoJuego* state = MakeState();
  state->nextLoadingTip = c.index;
  eng::GameObject* tips = eng::GameObject::Create("Tips");
  for (int i = 0; i < c.tips; ++i) eng::GameObject::Create("Tip" + std::to_string(i), tips);
  auto* manager = eng::GameObject::Create("Manager")->AddComponent<ManageLoadingGameScene>();
  manager->tips = tips;
  // The cases fit one rule: a negative index counts as 0, the shown tip is the index modulo the
  // number of tips, and the next index is one further, wrapped again. With 6 tips, 9 shows 9 % 6 =
  // 3 and leaves 4, while 5 shows 5 and leaves 0.
  manager->SetTip();
  // Checks the hidden tips too, so two visible at once would fail.
  for (int i = 0; i < c.tips; ++i) EXPECT_EQ(tips->GetChild(i)->activeSelf(), i == c.shown) << "tip " << i;
  EXPECT_EQ(state->nextLoadingTip, c.next);
}

INSTANTIATE_TEST_SUITE_P(Tips, TipRotation,
                         ::testing::Values(TipCase{6, 5, 5, 0},  // the last tip, then round again
                                           TipCase{6, 0, 0, 1},
                                           TipCase{6, 9, 3, 4},  // a saved index beyond the tips
                                           TipCase{6, -2, 0, 1},  // a damaged negative index
                                           TipCase{1, 0, 0, 0}));

TEST_F(LoadingFixture, TheBattleLoadingScreenShowsTheAuthoredTipsInTurn) {
  EstadoJuego* state = MakeState();
  state->isFirstTime = false;
  const int count = int(content().loadingTips.size());
  ASSERT_GE(count, 12);
  state->nextLoadingTip = count - 1;
  // The state lives through both visits, so the second starts from the index the first one left:
  // count - 1 wraps to 0, and 0 leaves 1.
  for (const int expected : {count - 1, 0}) {
    eng::SceneManager::LoadScene(scenes::kLoadingGameScene);
    StepFrames(1);
    eng::GameObject* tips = eng::GameObject::FindByName("CanvasLoading")->Find("Tips");
    ASSERT_NE(tips, nullptr);
    ASSERT_EQ(tips->childCount(), count);
    for (int i = 0; i < count; ++i) EXPECT_EQ(tips->GetChild(i)->activeSelf(), i == expected) << "tip " << i;
    EXPECT_EQ(ui::ShownText(tips->GetChild(expected)->Find("Text")), content().loadingTips[std::size_t(expected)].en);
  }
  EXPECT_EQ(state->nextLoadingTip, 1);
}
