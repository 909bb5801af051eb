// Unit set-up: stats per side and level, relics, speeds, walking.
#include <memory>

#include "Domain/Relic.h"
#include "units_fixture.h"

namespace {

// The level column has two meanings, chosen by player, so a row can't be read without that flag.
// The label becomes part of the test's name and must therefore be unique and hold only letters,
// digits and underscores.
struct StatsCase {
  const char* label;
  Unit::UnitType type;
  bool player;
  int level;          // enemy level, or the player's upgrade level of every attribute
  int trainingLevel;  // the player's training level of every attribute
  int health, attack, defense, speed;
};

class UnitStatsTest : public UnitsTest, public ::testing::WithParamInterface<StatsCase> {};

// Each row starts from 120 health, 22 attack, 6 defense and 30 speed. For player_trained the
// upgrade 2 and training 1 add up to 3 steps: 120 + 30, 22 + 15, 6 + 6 and 30 + 3. For enemy_epic
// at level 2 it is 120 + 360, 22 + 36, 6 + 8 and 30 + 2.
TEST_P(UnitStatsTest, RuntimeStatsFollowSideAndLevel) {
  const StatsCase& c = GetParam();
  Unit u = MakeUnit("Stats", "melee", 120, 22, 6, 30);
  u.unitType = c.type;
  UnitAttributes& a = state->unitAttributes[size_t(u.id)];
  // An enemy's level goes through Spawn instead, so the player's upgrades are set to 0 for it.
  // Training is written for both sides, which lets enemy_ignores_training prove that 4 levels of
  // it change nothing.
  a.currentHealthLevel = a.currentAttackLevel = a.currentDefenseLevel = a.currentSpeedLevel = c.player ? c.level : 0;
  a.currentTrainingHealthLevel = a.currentTrainingAttackLevel = a.currentTrainingDefenseLevel =
      a.currentTrainingSpeedLevel = c.trainingLevel;
  DisplayUnit* du = Spawn(u, c.player, 0, c.player ? 0 : c.level);
  EXPECT_EQ(du->runtimeHealth, float(c.health));
  EXPECT_EQ(du->totalHealth, float(c.health));
  EXPECT_EQ(du->runtimeAttack, c.attack);
  EXPECT_EQ(du->runtimeDefense, c.defense);
  EXPECT_EQ(du->runtimeSpeed, c.speed);
}

// Player: base + step x (upgrade + training), steps 10/5/2/1 (epic 100/10/2/1).
// Enemy: base + step x level, steps 15/8/4/1 (epic 180/18/4/1); training is the player's only.
INSTANTIATE_TEST_SUITE_P(
    Sides, UnitStatsTest,
    ::testing::Values(StatsCase{"player_new", Unit::UnitType::Infantry, true, 0, 0, 120, 22, 6, 30},
                      StatsCase{"player_upgraded", Unit::UnitType::Infantry, true, 3, 0, 150, 37, 12, 33},
                      StatsCase{"player_trained", Unit::UnitType::Infantry, true, 2, 1, 150, 37, 12, 33},
                      StatsCase{"player_epic", Unit::UnitType::Epic, true, 2, 0, 320, 42, 10, 32},
                      StatsCase{"enemy_level0", Unit::UnitType::Infantry, false, 0, 0, 120, 22, 6, 30},
                      StatsCase{"enemy_level3", Unit::UnitType::Infantry, false, 3, 0, 165, 46, 18, 33},
                      StatsCase{"enemy_ignores_training", Unit::UnitType::Infantry, false, 1, 4, 135, 30, 10, 31},
                      StatsCase{"enemy_epic", Unit::UnitType::Epic, false, 2, 0, 480, 58, 14, 32}),
    [](const auto& info) { return std::string(info.param.label); });

// Both units are built from the same Unit with the same id, so the relics match the enemy's id too
// and only its side keeps them out. The player's fire damage is 4 + 7 + 3 = 14, the enemy's stays
// 4.
TEST_F(UnitsTest, PlayerElementsAddBothRelicSlotsEnemyIgnoresThem) {
  Unit u = MakeUnit("Relics", "melee", 100, 10, 2, 30);
  u.fireDamage = 4;
  u.frozenDefense = 1;
  u.stuntProb = 5;
  // A relic counts through its unitID and slot, so both are filled in before it joins the saved
  // list. The relics have to be there before Spawn, which enables the unit.
  auto attach = [&](Relic::RelicType type, int amount, int slot) {
    auto r = std::make_shared<Relic>(type, amount);
    r->unitID = u.id;
    r->slot = slot;
    state->relics.push_back(r);
  };
  attach(Relic::RelicType::FIRE, 7, 0);
  attach(Relic::RelicType::FIRE, 3, 1);  // two of a kind both count
  attach(Relic::RelicType::FROZEN_DEFENSE, 2, 2);  // not in slot 0 or 1: ignored
  DisplayUnit* mine = Spawn(u, true, 0);
  EXPECT_FLOAT_EQ(mine->runtimeFireDamage, 14);
  EXPECT_FLOAT_EQ(mine->runtimeFrozenDefense, 1);
  EXPECT_FLOAT_EQ(mine->runtimeStuntProb, 5);
  DisplayUnit* theirs = Spawn(u, false, 3);
  EXPECT_FLOAT_EQ(theirs->runtimeFireDamage, 4);
  EXPECT_FLOAT_EQ(theirs->runtimeStuntProb, 5);
}

// The two percentages multiply rather than add: with 100 and 50, 30 * 2 * 0.5 = 30, where a plain
// sum would give 45. From a reduction of 100 up the product is zero or negative, and the floors
// take over, 0.01 for moving and 1 for attacking.
struct SpeedCase {
  float ownExtraSpeed;       // own side's Winged Boots, percent
  float otherReduceSpeed;    // other side's Swamp Ground, percent
  float move, attack;
};

class UnitSpeedTest : public UnitsTest, public ::testing::WithParamInterface<SpeedCase> {};

// The unit is the player's, so its boost is read from cardsPlayer and its slowdown from
// cardsEnemy. Both are set before Spawn.
TEST_P(UnitSpeedTest, SpellsScaleSpeedWithFloors) {
  const SpeedCase& c = GetParam();
  ManageGameUsedCards::cardsPlayer.extraSpeed = c.ownExtraSpeed;
  ManageGameUsedCards::cardsEnemy.extraReduceEnemySpeed = c.otherReduceSpeed;
  DisplayUnit* du = Spawn(MakeUnit("Speedy", "melee", 100, 10, 2, 30), true, 0);
  StepFrames(2);
  EXPECT_FLOAT_EQ(du->currentSpeedMove, c.move);
  EXPECT_FLOAT_EQ(du->currentSpeedAttack, c.attack);
}

INSTANTIATE_TEST_SUITE_P(Spells, UnitSpeedTest,
                         ::testing::Values(SpeedCase{0, 0, 30, 30}, SpeedCase{50, 0, 45, 45},
                                           SpeedCase{0, 50, 15, 15}, SpeedCase{100, 50, 30, 30},
                                           SpeedCase{0, 100, 0.01f, 1}, SpeedCase{0, 250, 0.01f, 1}));

// Each unit covers 50 * 0.03 = 1.5, which leaves them 7 apart, so no fight interrupts the walk.
// The tolerance of 0.05 allows for one physics step more or less.
TEST_F(UnitsTest, UnitsWalkTowardsTheEnemyEachPhysicsStep) {
  DisplayUnit* mine = Spawn(MakeUnit("Walker", "melee", 100, 10, 2, 30), true, -5);
  DisplayUnit* theirs = Spawn(MakeUnit("Walker", "melee", 100, 10, 2, 30), false, 5);
  EXPECT_EQ(mine->walkDirection, 1);
  EXPECT_EQ(theirs->walkDirection, -1);
  Step(1.0);  // 50 physics steps of 30 x 0.001
  EXPECT_NEAR(mine->transform().position().x, -5 + 1.5f, 0.05f);
  EXPECT_NEAR(theirs->transform().position().x, 5 - 1.5f, 0.05f);
  EXPECT_EQ(mine->anim->GetCurrentStateName(), "Walk");
}

// Two separate stops are checked: the first unit is switched off itself, the second by the end of
// the game.
TEST_F(UnitsTest, SwitchedOffOrFinishedUnitsStandStill) {
  DisplayUnit* a = Spawn(MakeUnit("Stander", "melee", 100, 10, 2, 30), true, 0);
  DisplayUnit* b = Spawn(MakeUnit("Stander", "melee", 100, 10, 2, 30), true, 3);
  a->SetEnabled(false);
  Step(0.5);
  EXPECT_FLOAT_EQ(a->transform().position().x, 0);
  ManageGameUI::gameFinished = true;
  // Read only now, because the second unit was still walking during the first half second.
  const float bx = b->transform().position().x;
  Step(0.5);
  EXPECT_FLOAT_EQ(b->transform().position().x, bx);
}

// The entrance is about 164 field pixels long, or 1.1 s at 150 per second. The collider is
// therefore checked at 0.9 s, when it must still be off, and at 1.2 s, when it must be on.
TEST_F(UnitsTest, FlyingUnitIsUntouchableUntilItsEntranceEnds) {
  Unit u = MakeUnit("Flyer", "melee", 100, 10, 2, 30);
  u.flyingUnit = true;
  // Left disabled so that its resting position can be read first: EnableUnit drops it by 25 pixels
  // at once.
  DisplayUnit* du = Spawn(u, true, 0, 0, false);
  const eng::Vector3 p = du->transform().localPosition();
  du->EnableUnit();
  auto* collider = du->GetComponent<eng::Collider2D>();
  EXPECT_FALSE(collider->enabled());
  constexpr float px = BattleTemplates::kFieldScale;  // the moves are in field pixels
  EXPECT_FLOAT_EQ(du->transform().localPosition().y, p.y - 25 * px);
  // (0,-25) -> (-20,+14) is 43.9 field pixels, then 120.4 more, at 150 per second.
  Step(0.9);
  EXPECT_FALSE(collider->enabled());
  Step(0.3);
  EXPECT_TRUE(collider->enabled());
  // It ends 120 + 14 pixels above its start; walking meanwhile only moved it along x.
  EXPECT_NEAR(du->transform().localPosition().y, p.y + 134 * px, 1e-4f);
}

TEST_F(UnitsTest, SuicideUnitHasNoAttackCycleAndMeleeNeverQueries) {
  Unit bomb = MakeUnit("SkullBombBarrel", "kamikaze", 75, 68, 2, 45);
  DisplayUnit* b = Spawn(bomb, true, 0);
  EXPECT_FALSE(b->checkAttackCoroutine.IsRunning());
  ASSERT_TRUE(b->projectile);
  EXPECT_EQ(b->projectile->attackDistance, Projectile::AttackDistanceType::SUICIDE);
  DisplayUnit* melee = Spawn(MakeUnit("Plain", "melee", 100, 10, 2, 30), true, -3);
  EXPECT_TRUE(melee->checkAttackCoroutine.IsRunning());
  // The foe stands 2 units off and the melee unit walks only about 0.45 in 0.3 s, so they don't
  // touch. A unit that searched by distance could have found it by then.
  Spawn(MakeUnit("Foe", "melee", 100, 10, 2, 0), false, -1);
  Step(0.3);
  EXPECT_FALSE(melee->nearestEnemy);  // melee units find enemies by contact only
}

}  // namespace
