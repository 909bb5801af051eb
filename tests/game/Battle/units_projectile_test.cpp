// Projectiles and rain: the flight formula, arrivals, the three kinds of shot,
// the catapult fireball, the rain spawner and its drops.
#include <cmath>

#include "Game/RainObject.h"
#include "Game/RainSpawner.h"
#include "units_fixture.h"

namespace {

using BattleTemplates::kFieldScale;

// Carries no data. It tags the object built from a template registered in a test, so
// FindObjectOfType can tell whether, and where, a hit effect appeared.
struct Marker : eng::Component {};

// Gives the shots a parent scaled by kFieldScale, so tests can state positions in field pixels
// while the units stand in world units. Mixing the two is the easiest mistake to make here: one
// local unit under shotSpace is kFieldScale world units.
class ProjectileTest : public UnitsTest {
 protected:
  // The base set-up must run first, because shotSpace is created under the field object that it
  // makes.
  void SetUp() override {
    UnitsTest::SetUp();
    shotSpace = eng::GameObject::Create("ShotSpace", field);
    shotSpace->transform().SetLocalScale({kFieldScale, kFieldScale, 1});
  }

  // A copy of a shot template under `parent`, aimed and activated.
  Projectile* Fire(const std::string& key, eng::GameObject* parent, eng::GameObject* source, eng::GameObject* target,
                   bool isPlayer, int damage = 0) {
    eng::GameObject* obj = eng::Instantiate(key, parent);
    auto* p = obj->GetComponent<Projectile>();
    // The target is set before activation, since a shot that gets a frame without one is removed,
    // as ShotWithoutATargetIsRemoved checks.
    p->SetProjectile(source, target, isPlayer, damage);
    obj->SetActive(true);
    return p;
  }

  // False for NaN as well as for infinity, the two results a division by a zero span can give.
  static bool Finite(eng::Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

  eng::GameObject* shotSpace = nullptr;
};

// One arc class and the height factor h it must yield. In the formula checked below the top of the
// flight, halfway to the mark, is 20 * h local units high, so ARC peaks at 20 and VERY_ARC at 40.
struct ArcCase {
  Projectile::ArcType arc;
  float h;
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one ProjectileTest already has.
class ArcTest : public ProjectileTest, public ::testing::WithParamInterface<ArcCase> {};

// The mark shares the shot's parent and lies 100 local units along x, so x0 = 0, x1 = 100 and dist
// = 100. For ARC after one frame: 12 * 20 * 1 * -88 / (10000 * -0.25) = 8.448. STRAIGHT has h = 0
// and stays at y = 0.
TEST_P(ArcTest, ShotsFollowTheParabolaOfTheirArcClass) {
  eng::GameObject* mark = eng::GameObject::Create("Mark", shotSpace);
  mark->transform().SetLocalPosition({100, 0, 0});
  eng::GameObject* obj = eng::Instantiate(BattleTemplates::kArrow, shotSpace);
  auto* p = obj->GetComponent<Projectile>();
  p->arcHeight = GetParam().arc;
  p->SetProjectile(nullptr, mark, true, 0);
  StepFrames(1);  // start, then one frame of flight: 12 local units along x
  EXPECT_FLOAT_EQ(p->currentArcHeight, GetParam().h);
  EXPECT_NEAR(obj->transform().localPosition().x, 12, 1e-3f);
  // arc = (x - x0) * 20 h * (x - x1) / (dist * dist * -0.25)
  EXPECT_NEAR(obj->transform().localPosition().y, 12.f * 20.f * GetParam().h * -88.f / (100.f * 100.f * -0.25f), 1e-3f);
  // The Ref turns false once the object is destroyed, whereas the plain pointer would dangle. The
  // tests here detect a landing this way.
  eng::Ref<eng::GameObject> shot = obj;
  EXPECT_TRUE(StepUntil([&] { return !shot; }, 1.0));  // it lands on the mark
}

using R = Projectile::ArcType;
INSTANTIATE_TEST_SUITE_P(Classes, ArcTest,
                         ::testing::Values(ArcCase{R::STRAIGHT, 0}, ArcCase{R::ARC, 1}, ArcCase{R::VERY_ARC, 2},
                                           ArcCase{R::VERY_VERY_ARC, 4}, ArcCase{R::SLIGHTLY_ARC, 0.5f},
                                           ArcCase{R::VERY_SLIGHTLY_ARC, 0.25f}));

// The flight formula divides by the squared horizontal span, which is zero here, so a plain
// evaluation would give NaN or infinity. The test checks that the position stays finite on each
// frame and that the shot still lands and deals its damage.
TEST_F(ProjectileTest, ShotStraightAboveItsStartStillArrives) {
  DisplayUnit* shooter = Spawn(MakeUnit("Archer", "ranged", 80, 18, 3, 0), true, 0, 0, false);
  DisplayUnit* target = Spawn(MakeUnit("Flyer", "melee", 500, 1, 3, 0), false, 0, 0, false);
  target->EnableUnit();
  shooter->EnableUnit();
  // Put the target's arrival point exactly above the throw point: no horizontal span.
  const eng::Vector3 from = shooter->projectileThrowPoint->transform().position();
  const eng::Vector3 aim = target->projectileArrivalPoint->transform().position();
  eng::Vector3 t = target->transform().position();
  // Shifting the unit by from.x - aim.x moves its arrival point by the same amount, straight over
  // the throw point. Adding 3 to y leaves a vertical distance to fly.
  target->transform().SetPosition({t.x + (from.x - aim.x), t.y + 3, t.z});
  ASSERT_FLOAT_EQ(target->projectileArrivalPoint->transform().position().x, from.x);
  Projectile* p = Fire(BattleTemplates::kArrow, shooter->projectileThrowPoint.get(), shooter->gameObject(),
                       target->projectileArrivalPoint.get(), true);
  eng::Ref<eng::GameObject> shot = p->gameObject();
  for (int i = 0; i < 30 && shot; ++i) {
    StepFrames(1);
    if (shot) {
      EXPECT_TRUE(Finite(shot->transform().localPosition()));
    }
  }
  EXPECT_FALSE(shot);
  // No damage is passed to Fire, so the loss comes from the shooter's stats: attack 18 less
  // defense 3 is 15.
  EXPECT_FLOAT_EQ(target->runtimeHealth, 500 - 15);
}

// The target's arrival point sits one local unit from the throw point, under the limit of 1.5, so
// the shot must land within its first frame and still deal 18 - 3 = 15.
TEST_F(ProjectileTest, ShotFromCloserThanOneAndAHalfArrivesAtStart) {
  DisplayUnit* shooter = Spawn(MakeUnit("Archer", "ranged", 80, 18, 3, 0), true, 0);
  DisplayUnit* target = Spawn(MakeUnit("Close", "melee", 500, 1, 3, 0), false, 0, 0, false);
  const eng::Vector3 from = shooter->projectileThrowPoint->transform().position();
  const eng::Vector3 aim = target->projectileArrivalPoint->transform().position();
  const eng::Vector3 t = target->transform().position();
  // Adding from - aim would put the arrival point exactly on the throw point, and the extra
  // kFieldScale then moves it one local unit along x. The target is enabled only after this move.
  target->transform().SetPosition(t + (from - aim) + eng::Vector3{kFieldScale, 0, 0});  // 1 local unit away
  target->EnableUnit();
  eng::Ref<eng::GameObject> shot = Fire(BattleTemplates::kArrow, shooter->projectileThrowPoint.get(),
                                        shooter->gameObject(), target->projectileArrivalPoint.get(), true)
                                       ->gameObject();
  StepFrames(1);
  EXPECT_FALSE(shot);
  EXPECT_FLOAT_EQ(target->runtimeHealth, 500 - 15);
}

// Both units have speed 0 and stand 8 world units apart, so five frames leave the arrow in mid-air
// when its target is destroyed. The shot must then drop the lost target without failing and
// without harming its own shooter.
TEST_F(ProjectileTest, TargetThatDiesInFlightIsNotHitButTheShotLands) {
  DisplayUnit* target = Spawn(MakeUnit("Doomed", "melee", 500, 1, 3, 0), false, 6);
  DisplayUnit* shooter = Spawn(MakeUnit("Archer", "ranged", 80, 18, 3, 0), true, -2);
  Projectile* p = Fire(BattleTemplates::kArrow, shooter->projectileThrowPoint.get(), shooter->gameObject(),
                       target->projectileArrivalPoint.get(), true);
  eng::Ref<eng::GameObject> shot = p->gameObject();
  StepFrames(5);
  ASSERT_TRUE(shot);
  // Copied while the target still exists, because the projectile refreshes targetPosRT during
  // flight and the check needs the last value from before the loss.
  const eng::Vector3 lastAim = p->targetPosRT;
  eng::DestroyImmediate(target->gameObject());
  StepFrames(1);
  ASSERT_TRUE(shot);
  EXPECT_EQ(p->targetPosRT, lastAim);  // it flies on to the last known point
  EXPECT_TRUE(StepUntil([&] { return !shot; }, 2.0));
  EXPECT_FLOAT_EQ(shooter->runtimeHealth, shooter->totalHealth);
}

// The index given to SetProjectileShotGun picks one entry of shotgunOffsetPositionsRT, which is
// added to the mark's position. Mark and pellets share a parent, so both sides of the comparison
// are in its local units.
TEST_F(ProjectileTest, ShotgunPelletsAimAtTheOffsetPoints) {
  eng::GameObject* mark = eng::GameObject::Create("Mark", shotSpace);
  mark->transform().SetLocalPosition({200, 10, 0});
  for (int i = 0; i < 5; ++i) {
    eng::GameObject* obj = eng::Instantiate(BattleTemplates::kPellet, shotSpace);
    auto* p = obj->GetComponent<Projectile>();
    p->SetProjectileShotGun(nullptr, mark, true, i);
    StepFrames(1);
    const eng::Vector3 expect = eng::Vector3{200, 10, 0} + Projectile::shotgunOffsetPositionsRT[size_t(i)];
    EXPECT_NEAR(p->prevTargetPosRT.x, expect.x, 1e-3f) << i;
    EXPECT_NEAR(p->prevTargetPosRT.y, expect.y, 1e-3f) << i;
  }
}

// The mark is 60 local units away, far beyond the 1e-4 tolerance, so an effect shown at the target
// instead of at the start would fail the check.
TEST_F(ProjectileTest, VeryShortShotShowsItsHitEffectWhereItStarted) {
  eng::Templates::Register("test/hitfx", [](eng::GameObject& root) { root.AddComponent<Marker>(); });
  eng::GameObject* mark = eng::GameObject::Create("Mark", shotSpace);
  mark->transform().SetLocalPosition({60, 0, 0});
  eng::GameObject* obj = eng::Instantiate(BattleTemplates::kArrow, shotSpace);
  auto* p = obj->GetComponent<Projectile>();
  p->attackDistance = Projectile::AttackDistanceType::VERYSHORT;
  p->projectileHitVFX = "test/hitfx";
  p->SetProjectile(nullptr, mark, true, 0);
  ASSERT_TRUE(StepUntil([&] { return eng::FindObjectOfType<Marker>() != nullptr; }, 1.0));
  const eng::Vector3 at = eng::FindObjectOfType<Marker>()->transform().position();
  EXPECT_NEAR(at.x, shotSpace->transform().position().x, 1e-4f);
}

// The ball is aimed at the first enemy, but the second, 0.6 away, must burn too. The own unit
// stands between them at 2.3 to show that side decides and not distance, and the last enemy at 6
// is out of reach. The 50 passed to Fire is lost in full: defense 5 is not taken off.
TEST_F(ProjectileTest, CatapultFireballBurnsEveryEnemyInItsArea) {
  // Defense 5 against attack 1: their own scuffles deal nothing.
  DisplayUnit* first = Spawn(MakeUnit("First", "melee", 500, 1, 5, 0), false, 2);
  DisplayUnit* second = Spawn(MakeUnit("Second", "melee", 500, 1, 5, 0), false, 2.6f);
  DisplayUnit* own = Spawn(MakeUnit("Own", "melee", 500, 1, 5, 0), true, 2.3f);
  DisplayUnit* away = Spawn(MakeUnit("Away", "melee", 500, 1, 5, 0), false, 6);
  shotSpace->transform().SetPosition({-6, 0, 0});
  Projectile* p = Fire(BattleTemplates::kCatapultFireball, shotSpace, nullptr, first->projectileArrivalPoint.get(),
                       true, 50);
  eng::Ref<eng::GameObject> ball = p->gameObject();
  ASSERT_TRUE(StepUntil([&] { return p->objetiveReached; }, 3.0));
  // The collider has to be on at arrival, as the area damage depends on it finding the units
  // around. The 0.2 s that follow give physics time to report them and the ball time to go.
  EXPECT_TRUE(p->Collider()->enabled());
  Step(0.2);
  EXPECT_FALSE(ball);
  EXPECT_FLOAT_EQ(first->runtimeHealth, 450);
  EXPECT_FLOAT_EQ(second->runtimeHealth, 450);
  EXPECT_FLOAT_EQ(own->runtimeHealth, 500);
  EXPECT_FLOAT_EQ(away->runtimeHealth, 500);
}

// Fired from a point in world units, the ball must leave that parent and take on the field's pixel
// scale, or its 8 units a frame would be world units. The enemy's ball has a negative x scale,
// which mirrors its flight towards the player's side.
TEST_F(ProjectileTest, FireballFromAWorldScaledPointFliesInFieldPixelsTowardsTheEnemy) {
  // The summoning points of the battle scene are in world units and not mirrored.
  for (bool player : {true, false}) {
    DisplayUnit* target = Spawn(MakeUnit("Target", "melee", 500, 1, 5, 0), !player, player ? 3.f : -3.f);
    eng::GameObject* point = player ? playerPoint : enemyPoint;
    point->transform().SetPosition({player ? -7.f : 7.f, 0, 0});
    Projectile* p = Fire(BattleTemplates::kCatapultFireball, point, nullptr, target->projectileArrivalPoint.get(),
                         player, 40);
    StepFrames(1);
    ASSERT_TRUE(p->gameObject()->parent() != point);
    EXPECT_NEAR(p->gameObject()->transform().lossyScale().x, player ? 1 / 60.f : -1 / 60.f, 1e-6f);
    eng::Ref<eng::GameObject> ball = p->gameObject();
    StepFrames(10);  // SLOW: 8 field pixels a frame
    ASSERT_TRUE(ball);
    // One frame before and ten in the loop's second step make 11 frames of 8 pixels, and 88 / 60
    // is about 1.47 world units from the point.
    EXPECT_NEAR(std::fabs(ball->transform().position().x - point->transform().position().x), 11 * 8 / 60.f, 0.05f);
    ASSERT_TRUE(StepUntil([&] { return !ball; }, 4.0));
    EXPECT_FLOAT_EQ(target->runtimeHealth, 460) << (player ? "player's fireball" : "enemy's fireball");
    // Removed before the next pass, so the first target cannot take part in the second shot.
    eng::DestroyImmediate(target->gameObject());
  }
}

// The fireball is created without SetProjectile, so it has neither source nor target and must
// remove itself in its first frame.
TEST_F(ProjectileTest, ShotWithoutATargetIsRemoved) {
  eng::GameObject* obj = eng::Instantiate(BattleTemplates::kCatapultFireball, shotSpace);
  eng::Ref<eng::GameObject> ball = obj;
  StepFrames(1);
  EXPECT_FALSE(ball);
}

// The bolt starts at x = -0.9 and flies 2 world units, to about 1.1. That takes it past the
// enemies at 0.2 and 0.7 but not the one at 3.5. Each enemy passed loses attack 21 less defense 1,
// so 20, and only once.
TEST_F(ProjectileTest, StraightShotHitsEveryEnemyOnItsWayAndFliesLevel) {
  DisplayUnit* shooter = Spawn(MakeUnit("Caster", "melee", 80, 21, 0, 0), true, -3, 0, false);
  DisplayUnit* a = Spawn(MakeUnit("A", "melee", 500, 1, 1, 0), false, 0.2f);
  DisplayUnit* b = Spawn(MakeUnit("B", "melee", 500, 1, 1, 0), false, 0.7f);
  DisplayUnit* c = Spawn(MakeUnit("C", "melee", 500, 1, 1, 0), false, 3.5f);
  shooter->EnableUnit();
  shotSpace->transform().SetPosition({-0.9f, 0.8f, 0});  // above the arrival points (0.5)
  eng::GameObject* obj = eng::GameObject::Create("Bolt", shotSpace);
  // Kept inactive until its fields, collider and target are set, so the projectile does not start
  // with default values.
  obj->SetActive(false);
  auto* p = obj->AddComponent<Projectile>();
  p->affectedType = Projectile::AffectedType::ENEMIES_ON_THE_WAY;
  p->attackDistance = Projectile::AttackDistanceType::SHORT;  // flies 2 world units
  p->speed = Projectile::SpeedType::FAST;
  p->arcHeight = Projectile::ArcType::STRAIGHT;
  auto* col = obj->AddComponent<eng::CircleCollider2D>();
  col->isTrigger = true;
  col->radius = 3;
  p->SetProjectile(shooter->gameObject(), a->projectileArrivalPoint.get(), true, 0);
  obj->SetActive(true);
  eng::Ref<eng::GameObject> shot = obj;
  float y = 0;
  for (int i = 0; i < 60 && shot; ++i) {
    StepFrames(1);
    // The first frame only records a height to compare with. A shot that sank from 0.8 towards the
    // arrival points at 0.5 would show up in the frames after it.
    if (shot && i > 0) {
      EXPECT_NEAR(shot->transform().localPosition().y, y, 1e-4f);
    }
    if (shot) y = shot->transform().localPosition().y;
  }
  EXPECT_FALSE(shot);
  EXPECT_FLOAT_EQ(a->runtimeHealth, 480);
  EXPECT_FLOAT_EQ(b->runtimeHealth, 480);
  EXPECT_FLOAT_EQ(c->runtimeHealth, 500);
}

// At least 18 drops must fall in two seconds while the sound is heard nine times, which shows the
// limit applies to the sound and not to the drops. Both fortress fields are set before activation
// because the spawner works out its offset then.
TEST_F(ProjectileTest, RainSpawnerSoundsTheFirstNineDropsOnly) {
  eng::GameObject* left = eng::GameObject::Create("Left", field);
  left->transform().SetPosition({-8, 0, 0});
  eng::GameObject* right = eng::GameObject::Create("Right", field);
  right->transform().SetPosition({8, 0, 0});
  eng::GameObject* obj = eng::GameObject::Create("Spawner", field);
  obj->SetActive(false);
  auto* spawner = obj->AddComponent<RainSpawner>();
  spawner->rainPrefab = BattleTemplates::kArrowRainDrop;
  spawner->projectileSound = "rain";
  spawner->playerFortress = left;
  spawner->enemyFortress = right;
  spawner->SetValues(12, true);
  obj->SetActive(true);
  EXPECT_FLOAT_EQ(spawner->offset, -5);
  Step(2.0);
  int rainSounds = 0;
  for (const auto& s : sounds) rainSounds += s.first == "rain";
  EXPECT_EQ(rainSounds, 9);
  EXPECT_GE(spawner->dropsSpawned(), 18);
  for (RainObject* r : eng::FindObjectsOfType<RainObject>()) {
    EXPECT_EQ(r->damage, 12);
    EXPECT_TRUE(r->isPlayer);
  }
  // Switching the spawner off stops new drops but leaves those in the air, so the count may only
  // stay or fall. The 4.5 s stepped in total outlast the 4 s life of the last drop.
  obj->SetActive(false);
  const size_t drops = eng::FindObjectsOfType<RainObject>().size();
  Step(0.5);
  EXPECT_LE(eng::FindObjectsOfType<RainObject>().size(), drops);
  Step(4.0);  // every drop times out after 4 s
  EXPECT_TRUE(eng::FindObjectsOfType<RainObject>().empty());
}

// An expectedLoss of 0 also means that the drop must still exist afterwards, since DropTest uses
// it for both checks.
struct DropCase {
  const char* key;
  bool dropIsPlayer;
  bool targetIsPlayer;
  float expectedLoss;  // defense 2, fire defense 3, damage 12
};

class DropTest : public ProjectileTest, public ::testing::WithParamInterface<DropCase> {};

// The drop is placed on the unit, so three frames are enough for the contact. An arrow drop is
// reduced by plain defense, 12 - 2 = 10, and a fire drop by fire defense, 12 - 3 = 9. A drop of
// the unit's own side passes through and lives on.
TEST_P(DropTest, DropsHurtEnemyUnitsAndVanish) {
  const DropCase& c = GetParam();
  Unit u = MakeUnit("Wet", "melee", 500, 1, 2, 0);
  u.fireDefense = 3;
  DisplayUnit* du = Spawn(u, c.targetIsPlayer, 0);
  eng::GameObject* drop = eng::Instantiate(c.key, field);
  auto* r = drop->GetComponent<RainObject>();
  r->damage = 12;
  r->isPlayer = c.dropIsPlayer;
  drop->transform().SetPosition({0, 0.5f, 0});
  eng::Ref<eng::GameObject> ref = drop;
  StepFrames(3);
  EXPECT_FLOAT_EQ(du->runtimeHealth, 500 - c.expectedLoss);
  EXPECT_EQ(bool(ref), c.expectedLoss == 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, DropTest,
                         ::testing::Values(DropCase{BattleTemplates::kArrowRainDrop, true, false, 10},
                                           DropCase{BattleTemplates::kFireStormDrop, true, false, 9},
                                           DropCase{BattleTemplates::kArrowRainDrop, false, true, 10},
                                           DropCase{BattleTemplates::kArrowRainDrop, true, true, 0}));

// Turning (0.06, -0.06) by 40 degrees gives a step of about (0.085, -0.007), so 50 steps cover
// about 4.23 along x and -0.37 along y. The enemy's drop mirrors only x.
TEST_F(ProjectileTest, DropsSweepTowardsTheEnemyAlongTheirTurnedAxes) {
  for (bool player : {true, false}) {
    eng::GameObject* drop = eng::Instantiate(BattleTemplates::kArrowRainDrop, field);
    auto* r = drop->GetComponent<RainObject>();
    r->isPlayer = player;
    drop->transform().SetPosition({0, 6, 0});
    // One frame runs before the start is read, so the drop's own set-up is not counted as travel.
    StepFrames(1);
    const eng::Vector3 start = drop->transform().position();
    Step(1.0);  // 50 physics steps of (0.06, -0.06) turned by 40 degrees
    const eng::Vector3 d = drop->transform().position() - start;
    const float rad = 40.f * 3.14159265f / 180.f;
    EXPECT_NEAR(std::fabs(d.x), 50 * 0.06f * (std::cos(rad) + std::sin(rad)), 0.1f);
    EXPECT_NEAR(d.y, 50 * 0.06f * (std::sin(rad) - std::cos(rad)), 0.05f);
    EXPECT_EQ(d.x > 0, player);
    eng::DestroyImmediate(drop);
  }
}

// A drop keeps the cosine and sine of its turn between steps: turned again in
// flight, it must sweep along its new axes from the next step on.
TEST_F(ProjectileTest, ADropTurnedInFlightSweepsAlongItsNewAxes) {
  eng::GameObject* drop = eng::Instantiate(BattleTemplates::kArrowRainDrop, field);
  drop->GetComponent<RainObject>()->isPlayer = true;
  drop->transform().SetPosition({0, 6, 0});
  Step(0.5);  // flying turned by 40 degrees
  // With the old cosine and sine still in use, the next second would cover about (4.23, -0.37)
  // instead of (3, -3), well outside the 0.1 tolerance.
  drop->transform().SetEulerZ(0);
  StepFrames(1);
  const eng::Vector3 start = drop->transform().position();
  Step(1.0);  // 50 physics steps of (0.06, -0.06), not turned
  const eng::Vector3 d = drop->transform().position() - start;
  EXPECT_NEAR(d.x, 50 * 0.06f, 0.1f);
  EXPECT_NEAR(d.y, -50 * 0.06f, 0.1f);
  eng::DestroyImmediate(drop);
}

}  // namespace
