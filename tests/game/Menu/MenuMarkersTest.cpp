// The menu's red markers only ever point at a built screen: with every
// marker's reason true, each marker that shows opens a real screen from its
// entry, and each one whose screen is still a stand-in stays hidden.

#include "Managers/NotificationCenter.h"
#include "MenuFixture.h"
#include "scenes/Placeholders.h"

namespace {

const DateTime kNow = DateTime::Utc(2026, 3, 4, 10, 0, 0);

class MenuMarkersTest : public MenuTest {
 protected:
  // Every marker has its reason.
  EstadoJuego* Everything() {
    EstadoJuego* s = State();
    s->serverTime = kNow;
    s->realtimeSinceGetDate = 0;
    s->unitAttributes[1].collectedCards = 100000;
    s->cardAttributes[1].collectedCards = 100000;
    s->trainingRooms[0].idUnit = -1;
    s->dailyRewards.obtained.fill(false);
    s->bank.partialCollectionDate = kNow;
    s->bank.lastCollectionDate = kNow;
    s->bank.partialAccumulated = s->bank.GetCapacity();
    s->battlePass.actualLevel = 1;
    s->adShop.availableAds = 2;
    s->numDailyGamesOracles = 0;
    Challenge& challenge = s->challenges.challenges.front();
    challenge.Active = true;
    challenge.CurrentAmount = challenge.targetAmount;
    challenge.Obtained = false;
    return s;
  }
};

TEST_F(MenuMarkersTest, EachShownMarkerOpensABuiltScreenAndAStandInsMarkerStaysHidden) {
  Everything();
  ManageMainScene* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  struct Case {
    const char* marker;
    eng::Ref<eng::GameObject> ico;
    const char* zone;   // the bottom bar's zone of the entry; "" for the top bar
    const char* entry;  // the entry's path
    const char* scene;
  };
  const Case cases[] = {
      {"units", menu->adviceIcoUnits, "Equipo", "ZoneEquipo/ButtonWarriors", ManageMainScene::kUnitsScene},
      {"spells", menu->adviceIcoSpells, "Equipo", "ZoneEquipo/ButtonCards", ManageMainScene::kSpellsScene},
      {"training", menu->adviceIcoTraining, "Equipo", "ZoneEquipo/ButtonTraining", ManageMainScene::kTrainingScene},
      {"dailyRewards", menu->adviceIcoDailyRewards, "Tesoros", "ZoneTesoros/ButtonRewards",
       ManageMainScene::kDailyRewardsScene},
      {"treasure", menu->adviceIcoTreasure, "Tesoros", "ZoneTesoros/ButtonTreasure", ManageMainScene::kTreasureScene},
      {"challenges", menu->adviceIcoChallenges, "Tesoros", "ZoneTesoros/ButtonChallenges",
       ManageMainScene::kChallengesScene},
      {"oracles", menu->adviceIcoOracles, "Tesoros", "ZoneTesoros/ButtonOracles", ManageMainScene::kOraclesScene},
      {"adShop", menu->adviceIcoAdShop, "Tienda", "ZoneTienda/ButtonAdShop", ManageMainScene::kAdShopScene},
      {"battlePass", menu->adviceIcoBattlePass, "", "CanvasUI/BattlePass", ManageMainScene::kBattlePassScene},
  };
  int shown = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marker);
    ASSERT_TRUE(c.ico);
    const bool standIn = scenes::IsPlaceholder(c.scene);
    EXPECT_EQ(Active(c.ico), !standIn);
    if (standIn) continue;
    ++shown;
    if (*c.zone) {
      ASSERT_TRUE(GoTo(c.zone));
    }
    ASSERT_TRUE(eng::UiTest::ClickPath(c.entry));
    Frames(2, kFrame);
    EXPECT_TRUE(eng::SceneManager::IsSceneLoaded(c.scene));
    eng::SceneManager::UnloadSceneAsync(c.scene);
    Frames(2, kFrame);
    ASSERT_FALSE(menu->sceneLoadedActive);
  }
  // The screens built so far: the army, spells, training, daily rewards and treasure.
  EXPECT_GE(shown, 5);
  // The Oracles game is still a stand-in: its marker, and the treasures zone's
  // light it would give, depend on the screens that are built.
  if (scenes::IsPlaceholder(ManageMainScene::kOraclesScene)) {
    EXPECT_FALSE(Active(menu->adviceIcoOracles));
  }
  EXPECT_TRUE(Active(menu->adviceIcoTreasureZone));
}

TEST_F(MenuMarkersTest, AStandInsMarkerStaysHiddenWhenItsReasonComesLater) {
  EstadoJuego* s = Everything();
  s->numDailyGamesOracles = 5;
  s->dailyRewards.obtained.fill(true);
  s->bank.partialAccumulated = 0;
  s->challenges.challenges.front().Active = false;
  ManageMainScene* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_FALSE(Active(menu->adviceIcoOracles));
  s->numDailyGamesOracles = 0;
  s->dailyRewards.obtained[0] = false;
  NotificationCenter::DefaultCenter()->PostNotification(nullptr, "RefreshMainInfo");
  // The redraw happened: the daily rewards marker now shows.
  EXPECT_TRUE(Active(menu->adviceIcoDailyRewards));
  EXPECT_EQ(Active(menu->adviceIcoOracles), !scenes::IsPlaceholder(ManageMainScene::kOraclesScene));
}

}  // namespace
