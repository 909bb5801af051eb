// The fortress in battle: stats, the damage of blows and projectiles, the
// fall that ends the battle, the attack signal, elixir and revive.
#include <cmath>

#include "Game/DisplayFortress.h"
#include "Game/DisplayUnit.h"
#include "Game/ManageGameUsedCards.h"
#include "Game/Projectile.h"
#include "Managers/Messages.h"
#include "Scriptables/Fortress.h"
#include "battle_fixture.h"

namespace {

// Gives each test a fresh battle with both fortresses and one player unit. The tests call the
// damage methods directly with that unit, so the numbers do not depend on movement or on who meets
// whom.
class FortressTest : public BattleFixture {
 protected:
  void SetUp() override {
    BattleFixture::SetUp();
    ASSERT_NE(BuildCampaignBattle(0), nullptr);
    StepFrames(1);
    own = fortress()->PlayerFortressObject()->GetComponent<DisplayFortress>();
    enemy = fortress()->EnemyFortressObject()->GetComponent<DisplayFortress>();
    ASSERT_TRUE(own && enemy);
    // A player unit to strike with, kept out of the fight.
    eng::GameObject* obj = units()->InstantiateUnit_Player(0);
    ASSERT_NE(obj, nullptr);
    attacker = obj->GetComponent<DisplayUnit>();
    obj->transform().SetPosition({-100, -2, 0});
  }

  DisplayFortress* own = nullptr;
  DisplayFortress* enemy = nullptr;
  // Belongs to the battle scene, like the fortresses; the fixture only points to it and must not
  // delete it.
  DisplayUnit* attacker = nullptr;
};

TEST_F(FortressTest, StatsComeFromTheCatalogForEachSide) {
  const Fortress* f = enemy->fortress;
  EXPECT_FLOAT_EQ(enemy->totalHealth, float(f->GetActualPropertyEnemyValue(FortressAttrTypes::HEALTH, 0)));
  EXPECT_EQ(enemy->runtimeDefense, f->GetActualPropertyEnemyValue(FortressAttrTypes::DEFENSE, 0));
  EXPECT_FLOAT_EQ(own->runtimeHealth, own->totalHealth);
  EXPECT_TRUE(own->IsFullHealth());
}

// One blow against the enemy fortress: what the attacker brings, which cards the defender has, and
// the expected result.
struct BlowCase {
  // Becomes the suffix of the test's name, so it must be unique and hold only letters and digits.
  const char* name;
  const char* unitName;
  int attack;
  // The critical chance is in percent. The cases use only 0 and 100, which keeps luck out of the
  // results.
  float crit, fire, frozen, poison;
  float reduceDamage;  // defending side's card
  bool ghostGuard;     // defending side's card
  int loss;            // with defense 2
  bool attackerDies;
};

class FortressBlowTest : public FortressTest, public ::testing::WithParamInterface<BlowCase> {};

TEST_P(FortressBlowTest, DamageOfABlow) {
  const BlowCase& c = GetParam();
  // Every expected loss is worked out with defense 2, so a change in the catalog stops the case
  // here rather than giving a confusing difference.
  ASSERT_EQ(enemy->runtimeDefense, 2);
  attacker->unit.name = c.unitName;
  attacker->unit.unitType = Unit::UnitType::Infantry;
  attacker->runtimeAttack = c.attack;
  // The fortress does not reduce this health in the ordinary cases, so a drop to zero shows the
  // ghost guard at work.
  attacker->runtimeHealth = 50;
  attacker->unit.critProb = c.crit;
  attacker->unit.fireDamage = c.fire;
  attacker->unit.frozenDamage = c.frozen;
  attacker->unit.poisonDamage = c.poison;
  // The enemy fortress is the one defending, so its side's cards count. They are static, so both
  // are written in each case and nothing carries over from the one before.
  ManageGameUsedCards::cardsEnemy.extraReduceEnemyDamage = c.reduceDamage;
  ManageGameUsedCards::cardsEnemy.ghostGuardEnabled = c.ghostGuard;
  const float before = enemy->runtimeHealth;
  enemy->TakeDamage(attacker);
  EXPECT_FLOAT_EQ(before - enemy->runtimeHealth, float(c.loss));
  EXPECT_EQ(attacker->runtimeHealth <= 0, c.attackerDies);
}

// Attack is scaled first and defense taken off last. Plain: 10 - 2 = 8. Critical: 10 x 1.5 - 2 =
// 13. Onager: 10 x 2 - 2 = 18, and critical 30 - 2 = 28. Halved by the card: 5 - 2 = 3. Elements
// each meet the defense on their own: the attack gives 2 - 2 = 0, fire ceil(3.5) = 4, frozen 0 and
// poison 1, in all 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, FortressBlowTest,
    ::testing::Values(BlowCase{"Plain", "Knight", 10, 0, 0, 0, 0, 0, false, 8, false},
                      BlowCase{"Critical", "Knight", 10, 100, 0, 0, 0, 0, false, 13, false},
                      BlowCase{"OnagerDoubles", "Onager", 10, 0, 0, 0, 0, 0, false, 18, false},
                      BlowCase{"OnagerCritical", "Onager", 10, 100, 0, 0, 0, 0, false, 28, false},
                      BlowCase{"BelowDefense", "Knight", 1, 0, 0, 0, 0, 0, false, 0, false},
                      BlowCase{"ReducedByHalf", "Knight", 10, 0, 0, 0, 0, 50, false, 3, false},
                      // Elemental damage: ceil(f - defense), never below 0.
                      BlowCase{"Elements", "Knight", 2, 0, 5.5f, 1.5f, 3, 0, false, 4 + 0 + 1, false},
                      BlowCase{"GhostGuardKillsAfterTheBlow", "Knight", 10, 0, 0, 0, 0, 0, true, 8, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The same blow as the ghost guard case above, but the Epic type exempts the attacker from the
// guard's kill.
TEST_F(FortressTest, EpicUnitsSurviveTheGhostGuard) {
  attacker->unit.unitType = Unit::UnitType::Epic;
  attacker->runtimeAttack = 10;
  attacker->runtimeHealth = 50;
  ManageGameUsedCards::cardsEnemy.ghostGuardEnabled = true;
  enemy->TakeDamage(attacker);
  EXPECT_GT(attacker->runtimeHealth, 0);
}

TEST_F(FortressTest, FireProjectileUsesItsOwnDamageOrTheShooters) {
  auto* shotObject = eng::GameObject::Create("CatapultFireball");
  auto* p = shotObject->AddComponent<Projectile>();
  // The component is switched off so it does not act by itself in a frame; the hit is delivered by
  // the direct call below.
  p->SetEnabled(false);
  p->isPlayer = true;
  p->damageType = Projectile::DamageType::FIRE;
  // The projectile's own 7 is used, less defense 2, which gives 5.
  p->damage = 7;
  float before = enemy->runtimeHealth;
  enemy->TakeDamageFromProjectile(p);
  EXPECT_FLOAT_EQ(before - enemy->runtimeHealth, 5);
  // With a damage of 0 the shooter's fire damage counts instead: 4 - 2 = 2.
  p->damage = 0;
  p->source = attacker;
  attacker->unit.fireDamage = 4;
  before = enemy->runtimeHealth;
  enemy->TakeDamageFromProjectile(p);
  EXPECT_FLOAT_EQ(before - enemy->runtimeHealth, 2);
}

// The end is reached inside TakeDamage itself, so the result is read without stepping a frame. A
// battleResult of 1 is a win and -1 a defeat.
TEST_F(FortressTest, EnemyFortressFallingAtZeroWinsOnceAndOnlyOnce) {
  enemy->runtimeHealth = 8;
  attacker->runtimeAttack = 10;  // exactly 8 after defense
  enemy->TakeDamage(attacker);
  EXPECT_FLOAT_EQ(enemy->runtimeHealth, 0);
  EXPECT_EQ(game->battleResult, 1);
  EXPECT_TRUE(ManageGameUI::gameFinished);
  EXPECT_FALSE(enemy->pictureShown);
  // After the end hits still lower health but post nothing and leave the bar.
  const float fill = enemy->healthBarImage->fillAmount;
  // Health goes from 0 to -8 here, while the bar and the result must stay as the first blow left
  // them.
  enemy->TakeDamage(attacker);
  EXPECT_LT(enemy->runtimeHealth, 0);
  EXPECT_FLOAT_EQ(enemy->healthBarImage->fillAmount, fill);
  EXPECT_EQ(game->battleResult, 1);
}

TEST_F(FortressTest, PlayerFortressFallingIsADefeatByFortress) {
  // The cast drops any fraction of the health, and the extra 5 makes sure the blow still takes it
  // below zero.
  own->UpdateHealthAndShowText(int(own->runtimeHealth) + 5, {1, 1, 1, 1});
  EXPECT_EQ(game->battleResult, -1);
  EXPECT_EQ(game->gameOverReason, Msg::GAME_OVER_FORTRESS_DESTROYED);
}

TEST_F(FortressTest, BarTurnsRedAndBackUnlessBelowAThird) {
  enemy->UpdateHealthAndShowText(10, {1, 1, 1, 1});
  EXPECT_EQ(enemy->healthBarImage->sprite, enemy->redHealthBar);
  StepFrames(3);
  EXPECT_EQ(enemy->healthBarImage->sprite, enemy->normalHealthBar);
  // One above a third, less the hit of 2, ends one below it: with 300 health, 101 becomes 99. The
  // same three frames that brought the normal bar back above must now leave it red.
  enemy->runtimeHealth = enemy->totalHealth / 3 + 1;
  enemy->UpdateHealthAndShowText(2, {1, 1, 1, 1});
  StepFrames(3);
  EXPECT_EQ(enemy->healthBarImage->sprite, enemy->redHealthBar);
}

// The signal is looked at 0.5 s and 1.1 s after the hit, on either side of its one second.
TEST_F(FortressTest, AttackSignalAtMostOncePerSecond) {
  enemy->UpdateHealthAndShowText(1, {1, 1, 1, 1});
  EXPECT_TRUE(enemy->isEnemyFortressAtacked);
  Step(0.5);
  EXPECT_TRUE(enemy->isEnemyFortressAtacked);
  Step(0.6);
  EXPECT_FALSE(enemy->isEnemyFortressAtacked);
  own->UpdateHealthAndShowText(1, {1, 1, 1, 1});
  EXPECT_FALSE(own->isEnemyFortressAtacked) << "only the enemy fortress signals";
}

// Both pictures come back, but only the player's health is refilled; the enemy's stays at 100.
TEST_F(FortressTest, ReviveRestoresThePlayersFortressOnly) {
  own->runtimeHealth = 0;
  own->DestroyFortress();
  enemy->runtimeHealth = 100;
  enemy->DestroyFortress();
  fortress()->Revive();
  EXPECT_TRUE(own->pictureShown);
  EXPECT_FLOAT_EQ(own->runtimeHealth, own->totalHealth);
  EXPECT_FLOAT_EQ(own->healthBarImage->fillAmount, 1);
  EXPECT_TRUE(enemy->pictureShown);
  EXPECT_FLOAT_EQ(enemy->runtimeHealth, 100);
}

// Both start at 10 so the heal has room below full health. With a total of 300 the player's
// fortress would reach 10 + 100 = 110. No frame is stepped, so the message must take effect within
// Post.
TEST_F(FortressTest, HealthElixirHealsOnlyThePlayersFortress) {
  own->runtimeHealth = 10;
  enemy->runtimeHealth = 10;
  Post(Msg::HealthElixirUsed);
  EXPECT_FLOAT_EQ(own->runtimeHealth, 10 + own->totalHealth / 3);
  EXPECT_FLOAT_EQ(enemy->runtimeHealth, 10);
}

}  // namespace
