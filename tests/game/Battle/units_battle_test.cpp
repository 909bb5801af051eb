// Small scripted battles: units placed by the test walk, find each other,
// fight and die by the rules; ranged units find targets by their range class.
#include "Game/RedirectorUnitAttack.h"
#include "units_fixture.h"

namespace {

// Shots in flight (a shooter's own range settings are no shot).
int CountShots() {
  int n = 0;
  // A shooter carries a Projectile beside its DisplayUnit, as the range tests below use through
  // shooter->projectile. Skipping those leaves the launched ones, so the count returns to 0 once
  // the shots in flight are gone.
  for (Projectile* p : eng::FindObjectsOfType<Projectile>())
    if (!p->GetComponent<DisplayUnit>()) ++n;
  return n;
}

TEST_F(UnitsTest, MeleeDuelEndsWithTheStrongerStanding) {
  // Each blow: 30 - 5 = 25 on the enemy (dies at the 4th), 20 - 5 = 15 back.
  DisplayUnit* hero = Spawn(MakeUnit("Hero", "melee", 100, 30, 5, 30), true, -2);
  DisplayUnit* foe = Spawn(MakeUnit("Foe", "melee", 100, 20, 5, 30), false, 2);
  // The foe's object is destroyed when it dies, which leaves the raw foe pointer dangling. The Ref
  // turns false at that moment, so the wait below tests it and foe is not touched afterwards.
  eng::Ref<eng::GameObject> foeObject = foe->gameObject();
  ASSERT_TRUE(StepUntil([&] { return hero->HasDirectEnemy(); }, 3.0));
  EXPECT_EQ(hero->directEnemy.get(), foe->gameObject());
  EXPECT_FALSE(hero->initialStatus);
  const float contactX = hero->transform().position().x;
  ASSERT_TRUE(StepUntil([&] { return !foeObject; }, 20.0));
  int blowsTaken = 0;
  // Adds 1 for each floating number "15" over the hero, the comparison counting as 0 or 1. The
  // health check below then ties the numbers shown to the health lost: 3 blows leave 55, 4 leave
  // 40.
  for (const auto& t : TextsOf(hero)) blowsTaken += t.text == "15";
  // Both strike at once on contact and then every 100 / 30 s (+ up to 0.5 s):
  // the foe lands 3 or 4 blows before it falls.
  EXPECT_TRUE(blowsTaken == 3 || blowsTaken == 4) << blowsTaken;
  EXPECT_FLOAT_EQ(hero->runtimeHealth, 100.f - 15.f * float(blowsTaken));
  EXPECT_FALSE(hero->isDead);
  EXPECT_EQ(game->totalUnitsKilled, 1);
  EXPECT_FLOAT_EQ(hero->transform().position().x, contactX);  // it stood while fighting
  // With its enemy gone the hero walks on.
  EXPECT_FALSE(hero->directEnemy);
  Step(1.0);
  EXPECT_GT(hero->transform().position().x, contactX + 1.f);
}

// Both enemies stand still with 100 health against an attack of 500, so one blow fells each. The
// second is spawned only after the hero has engaged the first, which fixes the order of contact.
TEST_F(UnitsTest, MeleeUnitFightsQueuedEnemiesInContactOrder) {
  DisplayUnit* hero = Spawn(MakeUnit("Hero", "melee", 10000, 500, 5, 0), true, 0);
  DisplayUnit* first = Spawn(MakeUnit("First", "melee", 100, 1, 0, 0), false, 0.5f);
  ASSERT_TRUE(StepUntil([&] { return hero->HasDirectEnemy(); }, 1.0));
  DisplayUnit* second = Spawn(MakeUnit("Second", "melee", 100, 1, 0, 0), false, 0.55f);
  eng::Ref<eng::GameObject> firstObject = first->gameObject(), secondObject = second->gameObject();
  Step(0.1);
  // The queue holds only those waiting: the enemy being fought sits in directEnemy and is not
  // counted here, so two enemies in contact give a size of 1.
  ASSERT_EQ(hero->allNearbyEnemies.size(), 1u);
  ASSERT_TRUE(StepUntil([&] { return !firstObject; }, 5.0));
  // When the first falls, the waiting enemy moves from the queue into directEnemy, so the queue
  // must be empty again.
  EXPECT_EQ(hero->directEnemy.get(), secondObject.get());
  EXPECT_TRUE(hero->allNearbyEnemies.empty());
  ASSERT_TRUE(StepUntil([&] { return !secondObject; }, 10.0));
  EXPECT_EQ(game->totalUnitsKilled, 2);
}

TEST_F(UnitsTest, MeleeUnitAtTheFortressHitsUnitsFirst) {
  DisplayFortress* fort = PlaceFortress(false, 1.5f);
  DisplayUnit* hero = Spawn(MakeUnit("Sieger", "melee", 10000, 50, 5, 30), true, 0);
  ASSERT_TRUE(StepUntil([&] { return bool(hero->fortressEnemy); }, 1.0));
  ASSERT_TRUE(StepUntil([&] { return fort->runtimeHealth < fort->totalHealth; }, 1.0));  // it strikes at once
  // Placed relative to where the hero stopped, so the guard touches it at once. With 1000 health
  // against blows of 50 the guard outlives the 8 seconds below, which keeps its pointer valid and
  // the hero busy.
  DisplayUnit* guard = Spawn(MakeUnit("Guard", "melee", 1000, 1, 0, 0), false, hero->transform().position().x + 0.3f);
  ASSERT_TRUE(StepUntil([&] { return hero->HasDirectEnemy(); }, 1.0));
  // Read only after the hero has engaged the guard, because the fortress has already been hit by
  // then. An exact match after 8 seconds shows that no further blow went to it.
  const float fortressBefore = fort->runtimeHealth;
  Step(8.0);
  EXPECT_LT(guard->runtimeHealth, guard->totalHealth);
  EXPECT_FLOAT_EQ(fort->runtimeHealth, fortressBefore);
}

TEST_F(UnitsTest, RangedUnitStopsShootsAndHits) {
  Unit archer = MakeUnit("Archer", "ranged", 80, 18, 3, 25);
  // The target is spawned before the shooter, because the shooter looks for a target as soon as it
  // is enabled. In the reverse order the checks right after the spawn would find none.
  DisplayUnit* target = Spawn(MakeUnit("Dummy", "melee", 500, 1, 3, 0), false, 4);
  DisplayUnit* shooter = Spawn(archer, true, -4);
  // MIDDLE class: squared distance below 100; 8 units away it has its target at once.
  EXPECT_TRUE(shooter->hasNearestEnemy);
  // A ranged unit aims at the target's arrival point, not at the unit itself, so nearestEnemy has
  // to be compared with that object.
  EXPECT_EQ(shooter->nearestEnemy.get(), target->projectileArrivalPoint.get());
  const float x = shooter->transform().position().x;
  ASSERT_TRUE(StepUntil([] { return CountShots() > 0; }, 1.0));
  ASSERT_TRUE(StepUntil([&] { return target->runtimeHealth < target->totalHealth; }, 2.0));
  EXPECT_FLOAT_EQ(target->runtimeHealth, 500 - 15);  // 18 - 3, a full hit of the shooter
  Step(0.1);
  EXPECT_EQ(CountShots(), 0);
  EXPECT_FLOAT_EQ(shooter->transform().position().x, x);  // a ranged unit with a target stands
}

TEST_F(UnitsTest, ShotgunReleasesFivePelletsEachAFullHit) {
  Unit gunner = MakeUnit("Blunderbuss", "shotgun", 110, 11, 5, 21);
  DisplayUnit* target = Spawn(MakeUnit("Dummy", "melee", 500, 1, 1, 0), false, 1.5f);
  DisplayUnit* shooter = Spawn(gunner, true, -1.5f);
  ASSERT_TRUE(shooter->hasNearestEnemy);  // 3 units: within SHORT (squared 20)
  // Waits for a moment when all five pellets are in flight together. The next wait needs all of
  // them gone, so that the health check covers the whole volley.
  ASSERT_TRUE(StepUntil([] { return CountShots() == 5; }, 1.0));
  ASSERT_TRUE(StepUntil([] { return CountShots() == 0; }, 2.0));
  // Defense is taken off each pellet separately: 11 - 1 = 10, five times, leaves 450. Taken once
  // from the sum it would leave 500 - 54 = 446.
  EXPECT_FLOAT_EQ(target->runtimeHealth, 500 - 5 * 10);
}

TEST_F(UnitsTest, SuicideUnitThrowsItsBarrelAndEnds) {
  Unit bomb = MakeUnit("SkullBombBarrel", "kamikaze", 75, 68, 2, 45);
  DisplayUnit* bomber = Spawn(bomb, true, -2);
  DisplayUnit* target = Spawn(MakeUnit("Dummy", "melee", 500, 1, 8, 0), false, 1);
  ASSERT_TRUE(StepUntil([&] { return bomber->isDead; }, 5.0));
  // A separate wait, since the bomber's death and the barrel's hit need not fall in the same
  // frame. The hit deals 68 - 8 = 60.
  ASSERT_TRUE(StepUntil([&] { return target->runtimeHealth < target->totalHealth; }, 3.0));
  EXPECT_FLOAT_EQ(target->runtimeHealth, 500 - 60);
  EXPECT_EQ(game->totalUnitsKilled, 0);  // the bomber was the player's
}

struct RangeCase {
  // Becomes the suffix of the test's name through the lambda at the end of the suite, so it must
  // be unique and hold only letters, digits and underscores.
  const char* label;
  Projectile::AttackDistanceType range;
  float distance;  // signed: negative is behind the shooter
  bool flyingTarget;
  bool found;
};

class RangeClassTest : public UnitsTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RangeClassTest, RangedUnitTargetsWithinItsClass) {
  const RangeCase& c = GetParam();
  // The last argument leaves the unit disabled. Its range class has to be set before EnableUnit,
  // which runs the first query; a change made later would miss that query.
  DisplayUnit* shooter = Spawn(MakeUnit("Shooter", "ranged", 80, 10, 0, 20), true, 0, 0, false);
  shooter->projectile->attackDistance = c.range;
  Unit t = MakeUnit("Target", "melee", 100, 1, 0, 0);
  t.flyingUnit = c.flyingTarget;
  DisplayUnit* target = Spawn(t, false, c.distance);
  shooter->EnableUnit();  // the first query runs at once
  EXPECT_EQ(shooter->hasNearestEnemy, c.found);
  EXPECT_EQ(shooter->nearestEnemy.get(), c.found ? target->projectileArrivalPoint.get() : nullptr);
}

using D = Projectile::AttackDistanceType;
// The pairs straddle each squared limit: 9.9 gives 98.01 and 10.01 gives 100.2 around 100, while
// 4.4 gives 19.36 and 4.5 gives 20.25 around 20. For LONG, 12.2 gives 148.84 and 12.3 gives
// 151.29.
INSTANTIATE_TEST_SUITE_P(
    Classes, RangeClassTest,
    ::testing::Values(RangeCase{"middle_in", D::MIDDLE, 9.9f, false, true},
                      RangeCase{"middle_out", D::MIDDLE, 10.01f, false, false},
                      RangeCase{"long_in", D::LONG, 12.2f, false, true},
                      RangeCase{"long_out", D::LONG, 12.3f, false, false},
                      RangeCase{"short_in", D::SHORT, 4.4f, false, true},
                      RangeCase{"short_out", D::SHORT, 4.5f, false, false},
                      RangeCase{"veryshort_ground", D::VERYSHORT, 3.f, false, true},
                      RangeCase{"veryshort_never_flying", D::VERYSHORT, 2.f, true, false},
                      RangeCase{"middle_flying", D::MIDDLE, 5.f, true, true},
                      RangeCase{"any_far", D::ANY_DISTANCE, 60.f, false, true},
                      RangeCase{"any_not_behind", D::ANY_DISTANCE, -3.f, false, false}),
    [](const auto& info) { return std::string(info.param.label); });

// The targets are 6 and 9.5 units away, squared 36 and 90.25, so both are in range from the start
// and nearness decides. An attack of 200 against 50 health kills each with one hit.
TEST_F(UnitsTest, RangedUnitRetargetsAndWalksOnWhenItsTargetFalls) {
  DisplayUnit* nearTarget = Spawn(MakeUnit("Near", "melee", 50, 1, 0, 0), false, 2);
  DisplayUnit* farTarget = Spawn(MakeUnit("Far", "melee", 50, 1, 0, 0), false, 5.5f);
  DisplayUnit* shooter = Spawn(MakeUnit("Archer", "ranged", 80, 200, 3, 25), true, -4);
  EXPECT_EQ(shooter->nearestEnemy.get(), nearTarget->projectileArrivalPoint.get());
  ASSERT_TRUE(StepUntil([&] { return nearTarget->isDead; }, 3.0));
  ASSERT_TRUE(StepUntil([&] { return shooter->nearestEnemy.get() == farTarget->projectileArrivalPoint.get(); }, 2.0));
  ASSERT_TRUE(StepUntil([&] { return farTarget->isDead; }, 6.0));
  // Gives the shooter time to drop the dead target before the check. Its position is read only
  // after that, so the last comparison measures walking without a target.
  Step(1.0);
  EXPECT_FALSE(shooter->hasNearestEnemy);
  const float x = shooter->transform().position().x;
  Step(1.0);
  EXPECT_GT(shooter->transform().position().x, x);
}

TEST_F(UnitsTest, SorcererPairCounterAdvancesOnTheSecondMinion) {
  DisplayUnit* sorcerer = Spawn(MakeUnit("BillySorcerer", "sorcerer", 70, 13, 3, 22, 63), true, 0);
  // The relay sits on the animator's object, where the animation events arrive, and not on the
  // unit's own object.
  auto* relay = sorcerer->anim->gameObject()->GetComponent<RedirectorUnitAttack>();
  ASSERT_NE(relay, nullptr);
  EXPECT_EQ(relay->displayUnit.get(), sorcerer);
  relay->InstantiateSorcererMinions(1);
  // The argument says which minion of the pair is being summoned. Only 2 moves the counter, so it
  // counts finished pairs.
  EXPECT_EQ(relay->numMinionsInstaciados, 0);
  relay->InstantiateSorcererMinions(2);
  EXPECT_EQ(relay->numMinionsInstaciados, 1);
  // The animation event reaches the relay by name with its int argument.
  sorcerer->anim->gameObject()->SendMessage("InstantiateSorcererMinions", std::any(2));
  EXPECT_EQ(relay->numMinionsInstaciados, 2);
}

TEST_F(UnitsTest, RelayWithoutAUnitIgnoresItsEvents) {
  eng::GameObject* root = eng::GameObject::Create("Prop", field);
  eng::GameObject* body = eng::GameObject::Create("Body", root);
  eng::GameObject* animated = eng::GameObject::Create("Animator", body);
  auto* relay = animated->AddComponent<RedirectorUnitAttack>();
  EXPECT_FALSE(relay->displayUnit);
  // The returned 1 shows that the event did reach the relay. What is tested is therefore the relay
  // doing nothing without a unit, not a lost message.
  for (const char* event : {"DoDamage", "KamikazeWarrior"}) EXPECT_EQ(animated->SendMessage(event), 1);
  // std::any keeps the exact type it is given, so the template name is wrapped as a std::string
  // explicitly.
  EXPECT_EQ(animated->SendMessage("ThrowProjectile2", std::any(std::string(BattleTemplates::kArrow))), 1);
  EXPECT_EQ(animated->SendMessage("InstantiateSorcererMinions", std::any(1)), 1);
  EXPECT_EQ(relay->numMinionsInstaciados, 0);
}

TEST_F(UnitsTest, BlowAfterTheEndDealsNothingButSounds) {
  Unit u = MakeUnit("Late", "melee", 100, 30, 5, 0);
  DisplayUnit* hero = Spawn(u, true, 0);
  hero->hitSfx = "blow";
  DisplayUnit* foe = Spawn(MakeUnit("Foe", "melee", 100, 1, 0, 0), false, 0.3f);
  ASSERT_TRUE(StepUntil([&] { return hero->HasDirectEnemy(); }, 1.0));
  ManageGameUI::gameFinished = true;
  // Read after contact, because the hero may already have landed a blow. Otherwise the next one
  // would take 30 - 0 = 30.
  const float before = foe->runtimeHealth;
  // Drops the sounds of spawning and of earlier blows, so the single entry expected below comes
  // from the direct DoDamage call.
  sounds.clear();
  hero->DoDamage();
  EXPECT_FLOAT_EQ(foe->runtimeHealth, before);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].first, "blow");
}

}  // namespace
