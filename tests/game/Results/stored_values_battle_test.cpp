// A save holding hostile numbers, loaded and played through: the battle is set up from the
// mended records, won (its experience added to a purse at the 32-bit limit), and left for
// the campaign map; everything stays in range and the game's next save needs no mending.
#include <limits>

#include "../Save/SaveGraphEdit.h"
#include "../Save/SaveSample.h"
#include "Game/DisplayFortress.h"
#include "Managers/DatosAGuardar.h"
#include "Managers/SaveFile.h"
#include "results_fixture.h"
#include "scenes/StageSelectScene.h"

namespace {

using nrbf::Primitive;

constexpr int kIntMax = std::numeric_limits<int>::max();

struct PlayedCase {
  const char* path;
  nrbf::Value stored;
};

class StoredValuesBattleTest : public ResultsTest {
 protected:
  // The sample save with the case's value, read as the game reads its file, in the game state.
  void LoadInto(const PlayedCase& c) {
    nrbf::Graph g = SaveFile::ToGraph(save_test::Sample());
    save_test::SlotAt(g, c.path) = c.stored;
    auto loaded = SaveFile::Parse(save_test::Bytes(g));
    ASSERT_TRUE(loaded) << loaded.error;
    ASSERT_FALSE(loaded.value->repairs.empty()) << "the value is in range: nothing was tried";
    std::move(loaded.value->data).MoveInto(*state);
    Content::AttachTo(*state);
    state->speedIndex = 0;
  }
};

TEST_F(StoredValuesBattleTest, AMendedSaveSetsUpAndEndsABattleAndOpensTheMapInRange) {
  const PlayedCase cases[] = {
      {"trainingRooms[3].numRoom", Primitive::FromInt32(587202562)},
      {"fortressAttributes[9].currentManaLevel", Primitive::FromInt32(kIntMax)},
      {"levelsProgress.laps", Primitive::FromInt32(kIntMax)},
      {"equipment.actualLevel", Primitive::FromInt32(kIntMax)},
      {"equipment.army[1]", Primitive::FromInt32(kIntMax)},
      {"adShop.difTime", Primitive::FromTimeSpan(nrbf::TimeSpan{std::numeric_limits<std::int64_t>::min()})},
  };
  for (const PlayedCase& c : cases) {
    SCOPED_TRACE(c.path);
    NewRun();
    scenes::RegisterBattleScene();
    scenes::RegisterStageSelectScene();  // the campaign map for real, placeholders for the rest
    scenes::RegisterPlaceholders();
    state = eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
    LoadInto(c);
    if (HasFatalFailure()) return;
    // The purse of experience is full: the battle's experience must not wrap it round.
    state->equipment.currentExp = state->equipment.totalExp = kIntMax;
    StartClock();

    ASSERT_NE(BuildBattle(), nullptr);
    StepFrames(1);
    ui = eng::FindObjectOfType<ManageGameUI>(true);
    ASSERT_NE(ui, nullptr);
    Step(1);
    DisplayFortress* enemy = fortress()->EnemyFortressObject()->GetComponent<DisplayFortress>();
    ASSERT_NE(enemy, nullptr);
    enemy->runtimeHealth = 1;
    enemy->TakeBasicDamage(100000, 0);
    ASSERT_TRUE(StepUntil([&] { return Active(ui->canvasSuccess); }, 4));
    Step(kToVictoryEnd);
    EXPECT_GT(ui->expCollected, 0);
    EXPECT_EQ(state->equipment.totalExp, kIntMax);
    EXPECT_GE(state->equipment.currentExp, 0);
    EXPECT_GE(state->equipment.actualLevel, 1);

    eng::UiTest::ClickPath("CanvasPlaceholder/Panel/ButtonClose");
    StepFrames(1);
    eng::UiTest::ClickPath("CanvasSuccess/Panel/ButtonNext");
    EXPECT_TRUE(eng::SceneManager::IsSceneLoaded("StageSelectScene"));
    Step(1);

    // What the game would save now is a sound save.
    const auto saved = SaveFile::Parse(*SaveFile::Serialize(*state).value);
    ASSERT_TRUE(saved) << saved.error;
    EXPECT_TRUE(saved.value->repairs.empty()) << saved.value->repairs.front();
  }
}

}  // namespace
