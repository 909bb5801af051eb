// The battle controller's registry and its target query.
#include <gtest/gtest.h>

#include <eng/core.h>

#include <string>
#include <vector>

#include "Game/DisplayFortress.h"
#include "Game/DisplayUnit.h"
#include "Game/ManageGame.h"

namespace {

class TargetQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Engine::Reset();
    game = eng::GameObject::Create("ManageGame")->AddComponent<ManageGame>();
  }
  void TearDown() override { eng::Engine::Reset(); }

  // A switched-off unit at (x, y) with its arrival point as child.
  eng::GameObject* Unit(const std::string& name, bool player, float x, float y = 0, bool flying = false) {
    eng::GameObject* obj = eng::GameObject::Create(name);
    obj->transform().SetLocalPosition({x, y, 0});
    auto* du = obj->AddComponent<DisplayUnit>();
    du->SetEnabled(false);
    du->playerUnit = player;
    du->unit.flyingUnit = flying;
    eng::GameObject* point = eng::GameObject::Create("ArrivalPoint", obj);
    point->transform().SetLocalPosition({0, 0.5f, 0});
    du->projectileArrivalPoint = point;
    game->AddObjectToScene(obj);
    return obj;
  }
  eng::GameObject* Fortress(bool player, float x) {
    eng::GameObject* obj = eng::GameObject::Create(player ? "PlayerFortress" : "EnemyFortress");
    obj->transform().SetLocalPosition({x, 0, 0});
    obj->AddComponent<DisplayFortress>()->playerFortress = player;
    game->AddObjectToScene(obj);
    return obj;
  }
  static eng::GameObject* Arrival(eng::GameObject* unit) { return unit->GetChild(0); }

  ManageGame* game = nullptr;
};

TEST_F(TargetQueryTest, NearestEnemyAheadIsReturnedAsItsArrivalPoint) {
  eng::GameObject* source = Unit("Knight", true, 0);
  eng::GameObject* friendly = Unit("Friend", true, 1);  // own side
  Unit("Behind", false, -1);           // behind the source
  eng::GameObject* far = Unit("Far", false, 5);
  eng::GameObject* near = Unit("Near", false, 3);
  EXPECT_EQ(game->GetTheNearestEnemy(source, true, -1), Arrival(near));
  // An enemy source looks the other way.
  eng::GameObject* enemySource = Unit("Orc", false, 8);
  EXPECT_EQ(game->GetTheNearestEnemy(enemySource, false, -1), Arrival(friendly));
  eng::GameObject* player = Unit("Archer", true, 6);
  EXPECT_EQ(game->GetTheNearestEnemy(enemySource, false, -1), Arrival(player));
  eng::GameObject* ahead = Unit("Ahead", true, 9);  // behind an enemy source
  (void)ahead;
  EXPECT_EQ(game->GetTheNearestEnemy(enemySource, false, -1), Arrival(player));
  (void)far;
}

TEST_F(TargetQueryTest, FortressIsReturnedAsItselfAndTiesKeepRegistryOrder) {
  eng::GameObject* source = Unit("Knight", true, 0);
  eng::GameObject* fortress = Fortress(false, 4);
  eng::GameObject* tied = Unit("Tied", false, 0.f, 4.f);  // same squared distance, but not ahead
  (void)tied;
  EXPECT_EQ(game->GetTheNearestEnemy(source, true, -1), fortress);

  eng::GameObject* first = Unit("First", false, 2, 0);
  Unit("Second", false, 2, 0);
  EXPECT_EQ(game->GetTheNearestEnemy(source, true, -1), Arrival(first));
}

struct RangeCase {
  const char* name;
  const char* sourceName;
  float range;
  float x, y;
  bool flying;
  bool found;
};

class TargetRangeTest : public TargetQueryTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(TargetRangeTest, RangeAndNameRules) {
  const RangeCase& c = GetParam();
  eng::GameObject* source = Unit(c.sourceName, true, 0);
  eng::GameObject* target = Unit("Target", false, c.x, c.y, c.flying);
  eng::GameObject* got = game->GetTheNearestEnemy(source, true, c.range);
  EXPECT_EQ(got, c.found ? Arrival(target) : nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TargetRangeTest,
    ::testing::Values(
        // SHORT (20) compares the squared distance: reach about 4.47.
        RangeCase{"ShortInReach", "Knight", 20, 4.4f, 0, false, true},
        RangeCase{"ShortOutOfReach", "Knight", 20, 4.5f, 0, false, false},
        // VERYSHORT (10) never returns a flyer.
        RangeCase{"VeryShortGround", "Knight", 10, 3, 0, false, true},
        RangeCase{"VeryShortFlyer", "Knight", 10, 3, 0, true, false},
        RangeCase{"MiddleFlyer", "Archer", 100, 3, 0, true, true},
        // The sorcerer skips flyers within a range, not without one.
        RangeCase{"SorcererFlyerInRange", "BillySorcerer (Clone)", 100, 3, 0, true, false},
        RangeCase{"SorcererFlyerAnyDistance", "BillySorcerer (Clone)", -1, 3, 0, true, true},
        // The bomb barrel: a ground unit only within 0.4 in x, a flyer within 1.2 squared.
        RangeCase{"BarrelGroundClose", "SkullBombBarrel (Clone)", 12, 0.3f, 0, false, true},
        RangeCase{"BarrelGroundFar", "SkullBombBarrel (Clone)", 12, 0.5f, 0, false, false},
        RangeCase{"BarrelFlyerClose", "SkullBombBarrel (Clone)", 12, 1.0f, 0, true, true},
        RangeCase{"BarrelFlyerFar", "SkullBombBarrel (Clone)", 12, 1.2f, 0, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TargetQueryTest, BombBarrelReachesFortressesBelowThirteen) {
  eng::GameObject* source = Unit("SkullBombBarrel (Clone)", true, 0);
  eng::GameObject* fortress = Fortress(false, 3.5f);  // 12.25 < 13
  EXPECT_EQ(game->GetTheNearestEnemy(source, true, 100), fortress);
  fortress->transform().SetLocalPosition({3.7f, 0, 0});  // 13.69
  EXPECT_EQ(game->GetTheNearestEnemy(source, true, 100), nullptr);
}

TEST_F(TargetQueryTest, RegistryKeepsOrderAndRemovesFirstOccurrence) {
  eng::GameObject* a = Unit("A", false, 1);
  eng::GameObject* b = Unit("B", true, 2);
  game->AddObjectToScene(a);  // no duplicate test
  ASSERT_EQ(game->objectsOnScene.size(), 3u);
  game->RemoveObjectToScene(a);
  ASSERT_EQ(game->objectsOnScene.size(), 2u);
  EXPECT_EQ(game->objectsOnScene[0].get(), b);
  EXPECT_EQ(game->objectsOnScene[1].get(), a);
  EXPECT_EQ(game->GetUnitsInBattle(true), std::vector<eng::GameObject*>{b});
  EXPECT_EQ(game->GetUnitsInBattle(false), std::vector<eng::GameObject*>{a});
  EXPECT_EQ(game->CountUnitsInBattle(true), 1);
  Unit("C", false, 3);
  EXPECT_EQ(game->CountUnitsInBattle(false), 2);
  // A destroyed object is no candidate.
  eng::DestroyImmediate(a);
  EXPECT_EQ(game->GetUnitsInBattle(false).size(), 1u);
  EXPECT_EQ(game->CountUnitsInBattle(false), 1);
}

// The field keeps each object's unit part from when it entered: a unit part
// destroyed on an object that stays leaves a plain object, neither counted
// nor a target, and the object entering again is counted once more.
TEST_F(TargetQueryTest, AUnitPartDestroyedOnTheFieldStopsCountingAndTargeting) {
  eng::GameObject* source = Unit("Source", true, 0);
  eng::GameObject* foe = Unit("Foe", false, 1);
  ASSERT_EQ(game->GetTheNearestEnemy(source, true, 100), Arrival(foe));
  ASSERT_EQ(game->CountUnitsInBattle(false), 1);
  eng::DestroyImmediate(foe->GetComponent<DisplayUnit>());
  ASSERT_NE(eng::Ref<eng::GameObject>(foe).get(), nullptr) << "the object itself stays";
  EXPECT_EQ(game->CountUnitsInBattle(false), 0);
  EXPECT_EQ(game->GetTheNearestEnemy(source, true, 100), nullptr);
  EXPECT_TRUE(game->GetUnitsInBattle(false).empty());
  // Removed and entered again with a new unit part: one enemy unit.
  game->RemoveObjectToScene(foe);
  foe->AddComponent<DisplayUnit>()->playerUnit = false;
  game->AddObjectToScene(foe);
  EXPECT_EQ(game->CountUnitsInBattle(false), 1);
  EXPECT_EQ(game->GetTheNearestEnemy(source, true, 100), foe);
}

TEST_F(TargetQueryTest, CountersByUnitType) {
  game->UnitKilledEvent(Unit::UnitType::Infantry);
  game->UnitKilledEvent(Unit::UnitType::Epic);
  game->UnitKilledEvent(static_cast<Unit::UnitType>(7));  // only the total
  game->UnitInvokedEvent(Unit::UnitType::Ranged);
  EXPECT_EQ(game->totalUnitsKilled, 3);
  EXPECT_EQ(game->infantryUnitsKilled, 1);
  EXPECT_EQ(game->epicUnitsKilled, 1);
  EXPECT_EQ(game->rangedUnitsKilled, 0);
  EXPECT_EQ(game->totalUnitsInvoked, 1);
  EXPECT_EQ(game->rangedUnitsInvoked, 1);
  EXPECT_EQ(game->GetEnemyUnitsKilled(), 3);
}

}  // namespace
