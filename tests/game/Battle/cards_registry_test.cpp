// The used-card registry: amounts per level and side, running sums per side,
// absolute values, enemy card levels per lap and survival, fresh records per battle.
#include "Scriptables/SurvivalLevel.h"
#include "cards_fixture.h"

namespace {

using M = ManageGameUsedCards;

// One row of the running-sum table. The setter and getter are plain function pointers, so a single
// test body can put each modifier through the same start and end steps.
struct SumCase {
  const char* card;
  // Arguments are the card's slot, the card, the side (true for the player) and whether the card
  // starts (true) or ends (false).
  void (*set)(int, const Card*, bool, bool);
  float (*get)(bool);
  bool isPlayer;
  int level;
  float expected;  // the card's amount at that level for that side
};

// Converts the count to float so that the Soul Mate rows fit the float getter column of the table.
float UnitsToInstantiate(bool p) {
  return float(M::GetExtraUnitsToInstantiate(p));
}

// The amounts are worked out by hand from base and level. Winged Boots at level 3 gives 15 + 5 * 3
// = 30. Coins Of Charon at level 5 gives the player 10 + 2 * 5 = 20 but the enemy 10 + 5 * 5 = 35,
// so a row must name the right side.
const SumCase kSumCases[] = {
    // base + 5 per level, for both sides
    {"Winged Boots", &M::SetExtraSpeed, &M::GetExtraSpeed, true, 0, 15},
    {"Winged Boots", &M::SetExtraSpeed, &M::GetExtraSpeed, true, 3, 30},
    {"Winged Boots", &M::SetExtraSpeed, &M::GetExtraSpeed, false, 4, 35},
    {"Iron Defense", &M::SetExtraDefense, &M::GetExtraDefense, false, 10, 70},
    {"Demon Rage", &M::SetExtraCritProb, &M::GetExtraCritProb, true, 1, 15},
    {"Flaming Blade", &M::SetExtraFireAttack, &M::GetExtraFireAttack, false, 2, 20},
    {"Snake Blade", &M::SetExtraPoisonAttack, &M::GetExtraPoisonAttack, true, 2, 20},
    {"Breath of Life", &M::SetExtraHealthBySecond, &M::GetExtraHealthBySecond, true, 0, 5},
    {"Mirror Shield", &M::SetExtraReflexPercentage, &M::GetExtraReflexPercentage, false, 1, 20},
    {"Broken Armor", &M::SetExtraReduceEnemyDefense, &M::GetExtraReduceEnemyDefense, true, 2, 30},
    {"Drunk Blacksmith", &M::SetExtraReduceEnemyDamage, &M::GetExtraReduceEnemyDamage, false, 0, 15},
    {"Swamp Ground", &M::SetExtraReduceEnemySpeed, &M::GetExtraReduceEnemySpeed, true, 4, 40},
    {"Time Control", &M::SetExtraRegenerationSpeed, &M::GetExtraRegenerationSpeed, false, 1, 20},
    {"Fire Defense", &M::SetExtraFireDefense, &M::GetExtraFireDefense, true, 2, 20},
    {"Poison Defense", &M::SetExtraPoisonDefense, &M::GetExtraPoisonDefense, false, 2, 20},
    // the two slow-growth cards grow by 2 per level for the player only
    {"Coins Of Charon", &M::SetExtraProbEnemyDropCoin, &M::GetExtraProbEnemyDropCoin, true, 5, 20},
    {"Coins Of Charon", &M::SetExtraProbEnemyDropCoin, &M::GetExtraProbEnemyDropCoin, false, 5, 35},
    {"Lucky Clover", &M::SetExtraProbEnemyDropCard, &M::GetExtraProbEnemyDropCard, true, 3, 11},
    {"Source of Mana", &M::SetExtraManaSpeed, &M::GetExtraManaSpeed, true, 3, 25},
    // Soul Mate: one copy below level 10, two at 10
    {"Soul Mate", &M::SetExtraUnitsToInstantiate, &UnitsToInstantiate, true, 9, 1},
    {"Soul Mate", &M::SetExtraUnitsToInstantiate, &UnitsToInstantiate, true, 10, 2},
    {"Soul Mate", &M::SetExtraUnitsToInstantiate, &UnitsToInstantiate, false, 10, 2},
};

}  // namespace

TEST_F(CardsTest, RunningSumsAddPerSideAndEndAtZero) {
  for (const SumCase& c : kSumCases) {
    SCOPED_TRACE(std::string(c.card) + (c.isPlayer ? " player" : " enemy") + " level " + std::to_string(c.level));
    // The object is not used again: constructing it resets the static records that the M:: calls
    // read and write, so a row that fails halfway leaves no remainder for the next one.
    ManageGameUsedCards fresh(&level);
    const Card* card = CardNamed(c.card);
    SetPlayerLevel(card, c.level);
    // The enemy's level is looked up by slot, and this row plays from slots 1 and 2, so the four
    // entries are made equal. The player's level comes from SetPlayerLevel instead.
    level.enemyCardsLevels = {c.level, c.level, c.level, c.level};

    c.set(1, card, c.isPlayer, true);
    EXPECT_FLOAT_EQ(c.get(c.isPlayer), c.expected);
    EXPECT_FLOAT_EQ(c.get(!c.isPlayer), 0) << "the other side is untouched";
    c.set(2, card, c.isPlayer, true);  // a second card of the same kind adds up
    EXPECT_FLOAT_EQ(c.get(c.isPlayer), 2 * c.expected);
    // Boots at level 3 go through 30, 60, 30 and 0. A setter that cleared the sum when a card ends
    // would already show 0 here.
    c.set(1, card, c.isPlayer, false);  // ending one leaves the other's share
    EXPECT_FLOAT_EQ(c.get(c.isPlayer), c.expected);
    c.set(2, card, c.isPlayer, false);
    EXPECT_FLOAT_EQ(c.get(c.isPlayer), 0);
  }
}

TEST_F(CardsTest, TwoDifferentCardsOnOneModifierAddUp) {
  // Coins Of Charon and Lucky Clover both raise the coin chance.
  const Card* charon = CardNamed("Coins Of Charon");
  const Card* clover = CardNamed("Lucky Clover");
  SetPlayerLevel(charon, 0);
  SetPlayerLevel(clover, 0);
  M::SetExtraProbEnemyDropCoin(0, charon, true, true);
  M::SetExtraProbEnemyDropCoin(1, clover, true, true);
  // At level 0 Charon gives 10 and Clover 5. Ending Charon takes away its own 10 and leaves
  // Clover's 5.
  EXPECT_FLOAT_EQ(M::GetExtraProbEnemyDropCoin(true), 15);
  M::SetExtraProbEnemyDropCoin(0, charon, true, false);
  EXPECT_FLOAT_EQ(M::GetExtraProbEnemyDropCoin(true), 5);
}

// These setters take no start or end flag: a card overwrites the stored value and a null card
// clears it.
TEST_F(CardsTest, AbsoluteValuesReplaceAndNullStoresZero) {
  struct Case {
    const char* card;
    void (*set)(int, const Card*, bool);
    // Lambdas without captures convert to function pointers, which lets the damage getters share
    // this column with the duration getters after a cast to float.
    float (*get)(bool);
    bool isPlayer;
    int level;
    float expected;
  };
  // The spirit and toxic durations all fit 6 seconds plus one per level, for example 6 + 3 = 9.
  // The catapult starts from 150, so level 2 gives 150 + 25 * 2 = 200.
  const Case cases[] = {
      {"Burning Spirit", &M::SetBurningSpiritDamage, [](bool p) { return float(M::GetBurningSpiritDamage(p)); }, true,
       2, 18},
      {"Burning Spirit", &M::SetBurningSpiritDuration, &M::GetBurningSpiritDuration, true, 3, 9},
      {"Burning Spirit", &M::SetBurningSpiritDuration, &M::GetBurningSpiritDuration, false, 4, 10},
      {"Frozen Spirit", &M::SetFrozenSpiritDamage, [](bool p) { return float(M::GetFrozenSpiritDamage(p)); }, false, 1,
       11},
      {"Frozen Spirit", &M::SetFrozenSpiritDuration, &M::GetFrozenSpiritDuration, true, 0, 6},
      {"Toxic Atmosphere", &M::SetToxicAtmosphereDamage, [](bool p) { return float(M::GetToxicAtmosphereDamage(p)); },
       true, 1, 13},
      {"Toxic Atmosphere", &M::SetToxicAtmosphereDuration, &M::GetToxicAtmosphereDuration, false, 2, 8},
      // the catapult grows by 25 per level for both sides
      {"Fire Catapult", &M::SetFireCatapultDamage, [](bool p) { return float(M::GetFireCatapultDamage(p)); }, true, 2,
       200},
      {"Fire Catapult", &M::SetFireCatapultDamage, [](bool p) { return float(M::GetFireCatapultDamage(p)); }, false, 3,
       225},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.card) + (c.isPlayer ? " player" : " enemy"));
    const Card* card = CardNamed(c.card);
    SetPlayerLevel(card, c.level);
    level.enemyCardsLevels = {c.level, c.level, c.level, c.level};
    c.set(0, card, c.isPlayer);
    // A summing setter would give 400 here for the level 2 catapult instead of 200.
    c.set(0, card, c.isPlayer);  // set twice: replaced, not summed
    EXPECT_FLOAT_EQ(c.get(c.isPlayer), c.expected);
    EXPECT_FLOAT_EQ(c.get(!c.isPlayer), 0);
    // Rows share one registry, so this clearing also serves the next row: the enemy's Burning
    // Spirit duration row expects 0 on the player's side, which the row before it had set to 9.
    c.set(0, nullptr, c.isPlayer);
    EXPECT_FLOAT_EQ(c.get(c.isPlayer), 0);
  }
}

TEST_F(CardsTest, EnemyCardLevelFollowsLapAndSurvival) {
  // The two lists differ in every slot, so a level read from the wrong lap cannot pass by chance.
  level.enemyCardsLevels = {1, 2, 3, 4};
  level.enemyCardsLevels_lap2 = {11, 12, 13, 14};
  state->levelsProgress.laps = 0;
  EXPECT_EQ(M::GetEnemyCardLevel(2), 3);
  state->levelsProgress.laps = 1;
  EXPECT_EQ(M::GetEnemyCardLevel(2), 13);
  const Card* boots = CardNamed("Winged Boots");
  M::SetExtraSpeed(3, boots, false, true);
  // Slot 3 of the lap-2 list holds 14, which makes 85. The first-lap level of 4 would give 35.
  EXPECT_FLOAT_EQ(M::GetExtraSpeed(false), 15 + 5 * 14) << "lap-2 level of that slot";

  SurvivalLevel wave;
  wave.enemyCardsLevels = {5, 6, 7, 8};
  ManageGameUsedCards survival(&wave);
  // The lap count is still 1 here, yet the answer is the wave's own 5 and not the campaign's 11: a
  // survival registry ignores the laps.
  EXPECT_EQ(M::GetEnemyCardLevel(0), 5);
  // Indexes on either side of the four slots give level 0 rather than reading outside the array.
  EXPECT_EQ(M::GetEnemyCardLevel(-1), 0);
  EXPECT_EQ(M::GetEnemyCardLevel(4), 0);
}

TEST_F(CardsTest, EveryBattleStartsFromFreshRecords) {
  // Leaves a mark of each kind behind, namely switches, a running sum and an absolute value,
  // spread over both sides, so that a partial reset would be noticed.
  M::SetSilenceEnabled(true, true);
  M::SetGhostGuardEnabled(false, true);
  M::SetExtraSpeed(0, CardNamed("Winged Boots"), true, true);
  M::cardsEnemy.frozenSpiritDamage = 9;

  ManageGameUsedCards campaign(&level);
  EXPECT_FALSE(M::GetSilenceEnabled(true));
  EXPECT_FALSE(M::GetGhostGuardEnabled(false));
  EXPECT_FLOAT_EQ(M::GetExtraSpeed(true), 0);
  EXPECT_EQ(M::GetFrozenSpiritDamage(false), 0);
  EXPECT_EQ(M::cardsPlayer.currentLevel, &level);
  EXPECT_EQ(M::cardsEnemy.currentLevel, &level);
  // A record points either to a campaign level or to a survival wave, with the other pointer null.
  // The survival half below checks the reverse.
  EXPECT_EQ(M::cardsEnemy.currentSurvivalLevel, nullptr);

  SurvivalLevel wave;
  ManageGameUsedCards survival(&wave);
  // This guard comes from the survival constructor itself, since the campaign one just above had
  // cleared it. Only the enemy's side gets it.
  EXPECT_TRUE(M::GetGhostGuardEnabled(false)) << "the survival gate starts guarded";
  EXPECT_FALSE(M::GetGhostGuardEnabled(true));
  EXPECT_EQ(M::cardsEnemy.currentLevel, nullptr);
  EXPECT_EQ(M::cardsPlayer.currentSurvivalLevel, &wave);
}
