// Damage model and statuses of units: defense, criticals, elements,
// reflection, stun, the four statuses and their timings, spirits, health bar,
// floating numbers, regeneration and death.
#include <algorithm>

#include "Managers/Messages.h"
#include "units_fixture.h"

namespace {

using UC = ManageGameUsedCards;

// The colour of a floating number tells the kind of damage: white for basic, yellow for critical,
// red for fire, cyan for frozen and the green for poison. Red is also the health bar's warning
// colour.
constexpr eng::Color kWhite{1, 1, 1, 1};
constexpr eng::Color kYellow{1, 235.f / 255.f, 4.f / 255.f, 1};
constexpr eng::Color kRed{1, 0, 0, 1};
constexpr eng::Color kCyan{0, 1, 1, 1};
constexpr eng::Color kPoison{0, 0.65f, 0.1f, 1};

// A defender (player side) and an attacker (enemy side) that stand still far apart.
class DamageTest : public UnitsTest {
 protected:
  // Speed 0 and 12 units between them keep the two melee units from meeting, so damage comes only
  // from the calls a test makes. With 100000 health they survive those calls, and the raw pointers
  // stay valid.
  void SetUp() override {
    UnitsTest::SetUp();
    defender = Spawn(MakeUnit("Defender", "melee", 100000, 10, 10, 0), true, -6);
    attacker = Spawn(MakeUnit("Attacker", "melee", 100000, 30, 0, 0), false, 6);
    // Tests count texts and index them from 0, so anything shown during spawning has to go first.
    texts.clear();
  }
  DisplayUnit* defender = nullptr;
  DisplayUnit* attacker = nullptr;
};

struct BasicCase {
  const char* label;
  int attack;
  // A percentage. The cases use 0 or 100 in total, so the outcome does not depend on chance.
  float critProb;
  float otherExtraCrit;         // attacker side: Demon Rage
  // Iron Defense is a percentage of the defense: 50 lifts 10 to 15, so an attack of 30 deals 15.
  float ownExtraDefense;        // defender side: Iron Defense
  float ownReduceEnemyDamage;   // defender side: Drunk Blacksmith
  // Also a percentage, taken off the defender's defense: 33 brings 10 down to 6.7, which leaves
  // 23.3 of an attack of 30, and 24 is dealt.
  float otherReduceEnemyDefense;  // attacker side: Broken Armor
  // Never negative: an attack of 4 against defense 10 deals 0. A critical fits one and a half
  // times the attack before defense: 25 becomes 37.5, less 10 is 27.5, dealt as 28.
  int dealt;
  bool critical;
};

class BasicDamageTest : public DamageTest, public ::testing::WithParamInterface<BasicCase> {};

TEST_P(BasicDamageTest, DefenseCriticalsAndModifiers) {
  const BasicCase& c = GetParam();
  // The defender is the player's unit, so its own bonuses are read from cardsPlayer and the
  // attacker's from cardsEnemy. Swapping the two would leave the modifiers without effect.
  UC::cardsEnemy.extraCritProb = c.otherExtraCrit;
  UC::cardsPlayer.extraDefense = c.ownExtraDefense;
  UC::cardsPlayer.extraReduceEnemyDamage = c.ownReduceEnemyDamage;
  UC::cardsEnemy.extraReduceEnemyDefense = c.otherReduceEnemyDefense;
  const float before = defender->runtimeHealth;
  // The returned value, the health lost and the number shown must all agree, which this and the
  // next checks compare one by one.
  EXPECT_EQ(defender->TakeBasicDamage(c.attack, c.critProb), c.dealt);
  EXPECT_FLOAT_EQ(defender->runtimeHealth, before - float(c.dealt));
  ASSERT_EQ(texts.size(), 1u);  // shown also when 0
  EXPECT_EQ(texts[0].text, std::to_string(c.dealt));
  EXPECT_TRUE(SameColor(texts[0].color, c.critical ? kYellow : kWhite));
}

// Defender defense 10 throughout.
INSTANTIATE_TEST_SUITE_P(
    Cases, BasicDamageTest,
    ::testing::Values(BasicCase{"plain", 30, 0, 0, 0, 0, 0, 20, false},
                      BasicCase{"defense_absorbs_all", 10, 0, 0, 0, 0, 0, 0, false},
                      BasicCase{"defense_above_attack", 4, 0, 0, 0, 0, 0, 0, false},
                      BasicCase{"critical_rounds_up", 25, 100, 0, 0, 0, 0, 28, true},
                      BasicCase{"critical_from_demon_rage", 25, 0, 100, 0, 0, 0, 28, true},
                      BasicCase{"critical_absorbed_still_yellow", 6, 100, 0, 0, 0, 0, 0, true},
                      BasicCase{"iron_defense", 30, 0, 0, 50, 0, 0, 15, false},
                      BasicCase{"drunk_blacksmith", 30, 0, 0, 0, 25, 0, 12, false},
                      BasicCase{"broken_armor", 30, 0, 0, 0, 0, 33, 24, false},
                      BasicCase{"all_together", 25, 100, 0, 25, 10, 50, 28, true}),
    [](const auto& info) { return std::string(info.param.label); });

enum class Element { Fire, Frozen, Poison };

struct ElementCase {
  const char* label;
  Element element;
  float damage;
  float defense;       // the defender's runtime defense of that element
  // Elemental modifiers are points, not percentages as for basic damage. Fire 10 against defense 3
  // with 4 extra deals 10 - (3 + 4) = 3.
  float ownExtraDefense;   // defender side: Fire / Poison Defense
  // Added to the damage before defense, so it works even when the attacker has no fire of its own:
  // 0 + 6 - 2 = 4.
  float otherExtraAttack;  // attacker side: Flaming Blade / Snake Blade
  int dealt;
  // Differs from a dealt value of 0: fire 5 against defense 8 is absorbed and still shows "0",
  // while a hit with no fire at all shows nothing.
  bool shown;
};

class ElementDamageTest : public DamageTest, public ::testing::WithParamInterface<ElementCase> {};

TEST_P(ElementDamageTest, ElementalDamageAfterDefense) {
  const ElementCase& c = GetParam();
  int dealt = 0;
  eng::Color colour{};
  switch (c.element) {
    case Element::Fire:
      // Written to the runtime value after the spawn, so it replaces whatever the unit started
      // with.
      defender->runtimeFireDefense = c.defense;
      UC::cardsPlayer.extraFireDefense = c.ownExtraDefense;
      UC::cardsEnemy.extraFireAttack = c.otherExtraAttack;
      dealt = defender->TakeFireDamage(c.damage);
      colour = kRed;
      break;
    case Element::Frozen:
      defender->runtimeFrozenDefense = c.defense;
      dealt = defender->TakeFrozenDamage(c.damage);
      colour = kCyan;
      break;
    case Element::Poison:
      defender->runtimePoisonDefense = c.defense;
      UC::cardsPlayer.extraPoisonDefense = c.ownExtraDefense;
      UC::cardsEnemy.extraPoisonAttack = c.otherExtraAttack;
      dealt = defender->TakePoisonDamage(c.damage);
      colour = kPoison;
      break;
  }
  EXPECT_EQ(dealt, c.dealt);
  ASSERT_EQ(texts.size(), c.shown ? 1u : 0u);
  if (c.shown) {
    EXPECT_EQ(texts[0].text, std::to_string(c.dealt));
    EXPECT_TRUE(SameColor(texts[0].color, colour));
  }
  // When damage was dealt, the status is rolled by chance, so those cases leave it unchecked.
  if (c.dealt == 0) {  // a chance of 0 rolls no status
    EXPECT_FALSE(defender->isBurning || defender->isFrozen || defender->isPoisoned);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ElementDamageTest,
    ::testing::Values(ElementCase{"fire_none", Element::Fire, 0, 2, 0, 0, 0, false},
                      ElementCase{"fire_plain", Element::Fire, 12, 2, 0, 0, 10, true},
                      ElementCase{"fire_rounds_up", Element::Fire, 3.2f, 0, 0, 0, 4, true},
                      ElementCase{"fire_absorbed", Element::Fire, 5, 8, 0, 0, 0, true},
                      ElementCase{"fire_defense_spell", Element::Fire, 10, 3, 4, 0, 3, true},
                      ElementCase{"fire_flaming_blade_alone", Element::Fire, 0, 2, 0, 6, 4, true},
                      ElementCase{"frozen_none", Element::Frozen, 0, 2, 0, 0, 0, false},
                      ElementCase{"frozen_plain", Element::Frozen, 7, 2, 0, 0, 5, true},
                      ElementCase{"poison_none", Element::Poison, 0, 0, 0, 0, 0, false},
                      ElementCase{"poison_plain", Element::Poison, 9, 1, 0, 0, 8, true},
                      ElementCase{"poison_snake_blade", Element::Poison, 9, 1, 3, 2, 7, true},
                      ElementCase{"poison_absorbed", Element::Poison, 2, 5, 0, 0, 0, true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(DamageTest, FullHitRunsEveryStepAndReflectsWhatWasDealt) {
  defender->unit.damageReflectPercentage = 50;
  UC::cardsPlayer.extraReflexPercentage = 25;  // 75 % in all
  attacker->runtimeFireDamage = 12;            // defender fire defense 0: 12 dealt
  attacker->runtimeFrozenDamage = 3;
  const float attackerBefore = attacker->runtimeHealth;
  // TakeDamage reads the attacker's runtime values, so they have to be set before the call.
  defender->TakeDamage(attacker);
  // Basic 30 - 10 = 20, fire 12, frozen 3; reflected ceil(15), ceil(9), ceil(2.25) = 3.
  EXPECT_FLOAT_EQ(defender->runtimeHealth, 100000 - 35);
  // The attacker loses all three reflected parts at once, although their numbers appear one after
  // another. Health is thus not tied to the queue of texts.
  EXPECT_FLOAT_EQ(attacker->runtimeHealth, attackerBefore - 15 - 9 - 3);
  const auto back = TextsOf(attacker);
  ASSERT_FALSE(back.empty());
  EXPECT_EQ(back[0].text, "15");  // the first reflected number shows at once; the rest wait their turn
  EXPECT_TRUE(SameColor(back[0].color, kWhite));
}

// Both sides reflect 100 %, so a reflected hit that was reflected again would bounce back and cost
// the defender more than 20. Each side losing exactly 30 - 10 = 20 shows that it stops after one
// return.
TEST_F(DamageTest, ReflectionIsNotReflectedAgainAndFullReflectionReturnsEverything) {
  defender->unit.damageReflectPercentage = 100;
  attacker->unit.damageReflectPercentage = 100;
  const float attackerBefore = attacker->runtimeHealth;
  defender->TakeDamage(attacker);
  EXPECT_FLOAT_EQ(defender->runtimeHealth, 100000 - 20);
  EXPECT_FLOAT_EQ(attacker->runtimeHealth, attackerBefore - 20);
}

struct StunCase {
  float stuntProb, stuntDefense;
  bool stunned;
};

class StunTest : public DamageTest, public ::testing::WithParamInterface<StunCase> {};

TEST_P(StunTest, StunChanceIsProbabilityMinusDefense) {
  const StunCase& c = GetParam();
  attacker->runtimeStuntProb = c.stuntProb;
  defender->runtimeStuntDefense = c.stuntDefense;
  defender->TakeDamage(attacker);
  EXPECT_EQ(defender->isStunned, c.stunned);
  if (!c.stunned) return;
  EXPECT_TRUE(defender->stunnedStatus->activeSelf());
  EXPECT_FALSE(defender->anim->enabled());
  // The waits of 4.9 and 0.2 seconds bracket the end of the stun, so one that is clearly too short
  // or too long fails.
  Step(4.9);
  EXPECT_TRUE(defender->isStunned);
  Step(0.2);  // 5 s after the hit
  EXPECT_FALSE(defender->isStunned);
  EXPECT_FALSE(defender->stunnedStatus->activeSelf());
  EXPECT_TRUE(defender->anim->enabled());
}

// The differences are 130, 100, 0, -10 and 0, so each chance is either certain or impossible and
// no case depends on a random roll. Values outside 0 to 100 must behave like the nearest limit.
INSTANTIATE_TEST_SUITE_P(Cases, StunTest,
                         ::testing::Values(StunCase{150, 20, true}, StunCase{100, 0, true}, StunCase{50, 50, false},
                                           StunCase{10, 20, false}, StunCase{0, 0, false}));

TEST_F(DamageTest, BurningFromAHitTicksFiveTimesOncePerSecond) {
  attacker->runtimeFireDamage = 1002;  // 1000 dealt after defense 2: a certain burn of 200 per tick
  defender->runtimeFireDefense = 2;
  // With no basic damage the hit costs only its fire part, and the later hit with the fire removed
  // costs nothing. Each change after afterHit is then a tick.
  attacker->runtimeAttack = 0;
  defender->TakeDamage(attacker);
  ASSERT_TRUE(defender->isBurning);
  EXPECT_EQ(defender->burningInjury, 200);
  EXPECT_TRUE(defender->burningStatus->activeSelf());
  const float afterHit = defender->runtimeHealth;
  Step(0.5);
  // The first tick comes a full second after the hit, so nothing is lost at 0.5 s and exactly one
  // tick at 1.5 s.
  EXPECT_FLOAT_EQ(defender->runtimeHealth, afterHit);
  Step(1.0);
  EXPECT_FLOAT_EQ(defender->runtimeHealth, afterHit - 200);
  // A second hit while burning rolls nothing new and does not extend it.
  attacker->runtimeFireDamage = 0;
  defender->TakeDamage(attacker);
  // Brings the time since the hit to 5.5 s, past the fifth tick. A burn restarted by the second
  // hit at 1.5 s would still be active here.
  Step(4.0);
  EXPECT_FLOAT_EQ(defender->runtimeHealth, afterHit - 1000);
  EXPECT_FALSE(defender->isBurning);
  EXPECT_FALSE(defender->burningStatus->activeSelf());
  std::vector<double> ticks;
  // Only ticks show "200"; the hit itself shows its basic 0 and its fire 1000. Filtering on the
  // text therefore picks out the five ticks and their times.
  for (const auto& t : TextsOf(defender))
    if (t.text == "200") ticks.push_back(t.time);
  ASSERT_EQ(ticks.size(), 5u);
  for (size_t i = 1; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i] - ticks[i - 1], 1.0, 0.02);
}

TEST_F(DamageTest, FrozenStopsTheAnimatorAndTheWalk) {
  // The fixture spawns the defender with speed 0. Without this it would stand still anyway, and
  // the check of its position would prove nothing.
  defender->runtimeSpeed = 30;
  attacker->runtimeFrozenDamage = 1000;
  attacker->runtimeAttack = 0;
  defender->TakeDamage(attacker);
  ASSERT_TRUE(defender->isFrozen);
  EXPECT_EQ(defender->frozenInjury, 200);
  // Lets the unit's update run before the animator and the position are read, so x is where the
  // frozen unit came to rest.
  StepFrames(2);
  EXPECT_FALSE(defender->anim->enabled());
  const float x = defender->transform().position().x;
  Step(2.0);
  EXPECT_FLOAT_EQ(defender->transform().position().x, x);
  // Together with the earlier steps this passes 5 seconds, after which the animator runs again and
  // the unit walks on.
  Step(3.1);
  EXPECT_FALSE(defender->isFrozen);
  EXPECT_TRUE(defender->anim->enabled());
  Step(0.5);
  EXPECT_GT(defender->transform().position().x, x);
}

struct SpiritCase {
  const char* label;
  const char* message;
  float defense;
  bool statusSet;
};

class SpiritTest : public DamageTest, public ::testing::WithParamInterface<SpiritCase> {};

TEST_P(SpiritTest, SpiritChanceIsHundredMinusDefenseOverTen) {
  const SpiritCase& c = GetParam();
  // Kept as a std::string so that the comparisons in the lambda compare characters and not
  // pointers.
  const std::string msg = c.message;
  // The enemy casts against the player's defender: 7 per tick for 3.9 s (3 whole ticks).
  UC::cardsEnemy.burningSpiritDamage = UC::cardsEnemy.toxicAtmosphereDamage = UC::cardsEnemy.frozenSpiritDamage = 7;
  UC::cardsEnemy.burningSpiritDuration = UC::cardsEnemy.toxicAtmosphereDuration =
      UC::cardsEnemy.frozenSpiritDuration = 3.9f;
  defender->runtimeFireDefense = defender->runtimePoisonDefense = defender->runtimeFrozenDefense = c.defense;
  // The damage and duration have to be in place before the message is posted, since the units
  // react to it at once: the flag is checked without a step in between.
  Post(msg.c_str(), false);
  auto flag = [&] {
    if (msg == Msg::UseCard_BurningSpirit) return defender->isBurning;
    if (msg == Msg::UseCard_ToxicAtmosphere) return defender->isPoisoned;
    return defender->isFrozen;
  };
  EXPECT_EQ(flag(), c.statusSet);
  EXPECT_FALSE(attacker->isBurning || attacker->isPoisoned || attacker->isFrozen);  // the caster's side is spared
  // Read after the cast and before the first tick, so the loss below is the ticks alone: 3 times 7
  // = 21.
  const float before = defender->runtimeHealth;
  Step(4.2);
  EXPECT_FLOAT_EQ(defender->runtimeHealth, before - (c.statusSet ? 21.f : 0.f));
  EXPECT_FALSE(flag());
}

// The chance is 100 - defense / 10 percent: 100 for defense 0, 0 for 1000 and -50 for 1500. These
// limits keep the random roll out of the result, and the negative one must act as 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpiritTest,
    ::testing::Values(SpiritCase{"burning_no_defense", Msg::UseCard_BurningSpirit, 0, true},
                      SpiritCase{"burning_defense_1000", Msg::UseCard_BurningSpirit, 1000, false},
                      SpiritCase{"toxic_no_defense", Msg::UseCard_ToxicAtmosphere, 0, true},
                      SpiritCase{"toxic_defense_1500", Msg::UseCard_ToxicAtmosphere, 1500, false},
                      SpiritCase{"frozen_no_defense", Msg::UseCard_FrozenSpirit, 0, true},
                      SpiritCase{"frozen_defense_1000", Msg::UseCard_FrozenSpirit, 1000, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(UnitsTest, UnitSummonedDuringASpiritGetsItForTheFullDuration) {
  // No message is posted here. The newcomer picks the spirit up from the caster's card values when
  // it spawns, which is why setting them is enough.
  UC::cardsPlayer.burningSpiritDamage = 9;
  UC::cardsPlayer.burningSpiritDuration = 4;
  Step(1.0);  // the spell has been going for a while: the newcomer still burns 4 s from its arrival
  DisplayUnit* late = Spawn(MakeUnit("Late", "melee", 1000, 10, 0, 0), false, 5);
  EXPECT_TRUE(late->isBurning);
  EXPECT_EQ(late->burningInjury, 9);
  Step(4.1);
  // Four ticks of 9 in the 4 seconds after arrival. Counting from the start of the spell would
  // leave about 3 seconds and fewer ticks.
  EXPECT_FLOAT_EQ(late->runtimeHealth, 1000 - 36);
  EXPECT_FALSE(late->isBurning);
  DisplayUnit* own = Spawn(MakeUnit("Own", "melee", 1000, 10, 0, 0), true, -5);
  EXPECT_FALSE(own->isBurning);  // the player's own spirit spares the player's units
}

TEST_F(DamageTest, FloatingNumbersAreSpacedByAFifthOfASecond) {
  // All five are requested in the same frame, so they have to queue. They must come out in the
  // order of the calls, the last about 0.8 s after the first, well within the wait.
  for (int i = 1; i <= 5; ++i) defender->UpdateHealthAndShowText(i, kWhite);
  Step(1.5);
  const auto shown = TextsOf(defender);
  ASSERT_EQ(shown.size(), 5u);
  for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].text, std::to_string(i + 1));
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_NEAR(shown[i].time - shown[i - 1].time, 0.2, 0.02);
}

TEST_F(UnitsTest, HealthBarStaysRedAtAThirdUntilRegenerationLiftsIt) {
  DisplayUnit* du = Spawn(MakeUnit("Bar", "melee", 90, 10, 0, 0), true, 0);
  auto* bar = du->healthBarImage.get();
  ASSERT_NE(bar, nullptr);
  const eng::Color normal = du->healthBarColor;
  du->UpdateHealthAndShowText(9, kWhite);
  // Any loss turns the bar red at once, even with 81 of 90 left. Above a third it returns to its
  // normal colour shortly after, as the next step shows.
  EXPECT_TRUE(SameColor(bar->color, kRed));
  Step(0.1);
  EXPECT_TRUE(SameColor(bar->color, normal));
  EXPECT_NEAR(bar->fillAmount, 0.9f, 1e-5f);
  // 90 - 9 - 51 = 30. The limit itself counts as low, so the bar stays red instead of returning.
  du->UpdateHealthAndShowText(51, kWhite);  // 30 left: exactly a third
  Step(0.1);
  EXPECT_TRUE(SameColor(bar->color, kRed));
  UC::cardsPlayer.extraHealthBySecond = 5;
  // Long enough for one regeneration tick of 5 but not for two, so health is exactly 35, just
  // above the third.
  Step(1.05);
  EXPECT_FLOAT_EQ(du->runtimeHealth, 35);
  EXPECT_TRUE(SameColor(bar->color, normal));
  EXPECT_TRUE(du->beenHealed);
}

TEST_F(DamageTest, RegenerationNeverPassesTheTotal) {
  UC::cardsPlayer.extraHealthBySecond = 70;
  // The defender lacks 100 and regains 70 per second. The first tick leaves 30 missing, so the
  // second must be cut short; three full ticks would add 210.
  defender->UpdateHealthAndShowText(100, kWhite);
  Step(3.1);
  EXPECT_FLOAT_EQ(defender->runtimeHealth, defender->totalHealth);
}

struct DeathCase {
  const char* label;
  bool player;
  int id;
  // For an enemy with id 63 this value decides: with 6 it counts as a kill, with 0 it is a minion
  // and does not. The id alone is not enough.
  int minWorldToReward;
  int kills;
};

class DeathTest : public UnitsTest, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(DeathTest, OnlyRealEnemiesCountAsKills) {
  const DeathCase& c = GetParam();
  Unit u = MakeUnit("Doomed", "melee", 50, 10, 0, 0, c.id);
  u.minWorldToReward = c.minWorldToReward;
  DisplayUnit* du = Spawn(u, c.player, 0);
  // The unit is destroyed at the end of its death, so du may be used only before the step of 0.6
  // s. After it the test relies on this Ref and on the game's counter.
  eng::Ref<eng::GameObject> obj = du->gameObject();
  du->DieByExternalCauses();
  EXPECT_TRUE(du->isDead);
  EXPECT_TRUE(game->objectsOnScene.empty());  // left the registry at once
  du->UpdateHealthAndShowText(5, kWhite);      // more damage starts no second death
  EXPECT_EQ(du->deathSequencesStarted(), 1);
  Step(0.6);  // the death animation lasts 0.5 s; a melee unit is removed at once after it
  EXPECT_FALSE(obj);
  EXPECT_EQ(game->totalUnitsKilled, c.kills);
}

INSTANTIATE_TEST_SUITE_P(Cases, DeathTest,
                         ::testing::Values(DeathCase{"enemy", false, 5, 1, 1}, DeathCase{"enemy_sorcerer", false, 63, 6, 1},
                                           DeathCase{"enemy_minion", false, 63, 0, 0},
                                           DeathCase{"player_unit", true, 5, 1, 0}),
                         [](const auto& info) { return std::string(info.param.label); });

// The death sound: every unit's, either side's, minions too, at volume 0.3,
// but never in survival. It sounds when the death animation has played.
struct DeathSoundCase {
  const char* label;
  bool survival;
  bool player;
  bool minion;
  bool heard;
};

class DeathSoundTest : public UnitsTest, public ::testing::WithParamInterface<DeathSoundCase> {};

TEST_P(DeathSoundTest, HeardOutsideSurvivalForEveryUnit) {
  const DeathSoundCase& c = GetParam();
  state->survivalMode = c.survival;
  Unit u = MakeUnit("Doomed", "melee", 50, 10, 0, 0, c.minion ? 63 : 5);
  if (c.minion) u.minWorldToReward = 0;
  DisplayUnit* du = Spawn(u, c.player, 0);
  eng::Ref<eng::GameObject> obj = du->gameObject();
  du->deadSFX = "battle/test_death";
  // Leaves out what spawning may have played, so the check for silence halfway through the
  // animation covers only the death.
  sounds.clear();
  du->DieByExternalCauses();
  Step(0.3);  // halfway through the 0.5 s death animation: not yet
  EXPECT_TRUE(sounds.empty());
  Step(0.3);
  // Matters most for the survival cases: silence proves something only if the death really ran to
  // its end.
  EXPECT_FALSE(obj) << "the unit did die";
  const auto death = std::find_if(sounds.begin(), sounds.end(), [](const auto& s) { return s.first == "battle/test_death"; });
  // An assert, because the lines below dereference the iterator, which must not happen when the
  // sound was not found.
  ASSERT_EQ(death != sounds.end(), c.heard);
  if (c.heard) {
    EXPECT_FLOAT_EQ(death->second, 0.3f);
    // Compares name and volume together, so a death sound played twice at the same volume would be
    // caught.
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), *death), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DeathSoundTest,
                         ::testing::Values(DeathSoundCase{"campaign_enemy", false, false, false, true},
                                           DeathSoundCase{"campaign_player_unit", false, true, false, true},
                                           DeathSoundCase{"campaign_minion", false, false, true, true},
                                           DeathSoundCase{"survival_enemy", true, false, false, false},
                                           DeathSoundCase{"survival_player_unit", true, true, false, false}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(UnitsTest, DyingRangedUnitLingersThreeSecondsForItsShots) {
  DisplayUnit* du = Spawn(MakeUnit("Archerish", "ranged", 50, 10, 0, 0), true, 0);
  eng::Ref<eng::GameObject> obj = du->gameObject();
  du->DieByExternalCauses();
  Step(0.6);
  // Unlike a melee unit, this one still exists after its death animation. The assert also guards
  // the uses of obj and du that follow.
  ASSERT_TRUE(obj);
  EXPECT_EQ(obj->tag, "Finish");
  // The body takes no further part in contacts while it lingers, and its canvas is hidden, but the
  // throw point stays active.
  EXPECT_FALSE(du->GetComponent<eng::Collider2D>()->enabled());
  EXPECT_TRUE(du->projectileThrowPoint->activeSelf());
  EXPECT_FALSE(obj->FindChild("Canvas")->activeSelf());
  // Brings the total to 3.6 s, just past the 0.5 s animation and the 3 s of lingering.
  Step(3.0);
  EXPECT_FALSE(obj);
}

}  // namespace
