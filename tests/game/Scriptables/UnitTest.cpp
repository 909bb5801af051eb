/*
 * Checks units against their saved records: values per type and attribute, upgrades with and
 * without payment, unlocking, relics and look-ups. MakeUnit supplies the base values, while
 * upgrade and training levels, copies and the unlocked flag live in the state's record for the
 * same id. Tests write that record through Saved, call the unit, and then compare the record,
 * coins, save requests and challenge events. Units with no record, or with no game state at all,
 * must fall back to base values.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "CatalogFixture.h"
#include "Scriptables/Units.h"

namespace {

Unit MakeUnit(int id, Unit::UnitType type, int health = 100, int attack = 20, int defense = 5, int speed = 30) {
  Unit u;
  u.id = id;
  u.name = "Test" + std::to_string(id);
  u.unitType = type;
  u.baseHealth = health;
  u.baseAttack = attack;
  u.baseDefense = defense;
  u.baseSpeed = speed;
  u.basePrice = 500;
  return u;
}

class UnitCatalogTest : public CatalogTest {
 protected:
  // Gives the live record, so writes here change what the unit reads next. Only ids with a record
  // may be used; ids such as -1 and 67 have none.
  UnitAttributes& Saved(int id) { return state->unitAttributes[static_cast<std::size_t>(id)]; }
};

// The step k depends on type and attribute, and differs between player and enemy. Infantry health
// grows by 10 for the player, 100 + 10 x (2 + 3) = 150, but by 15 for the enemy, 100 + 15 x 3 =
// 145. Epic health uses 100 and 180 instead, so 1000 + 180 x 2 = 1360.
struct ValueCase {
  Unit::UnitType type;
  UnitAttrTypes attr;
  int base;
  int upgrade;
  int training;
  int enemyLevel;
  int player;  // base + k x (upgrade + training)
  int enemy;   // base + k x enemyLevel
};

TEST_F(UnitCatalogTest, PlayerAndEnemyValuesFollowTheTypeTable) {
  using T = Unit::UnitType;
  using A = UnitAttrTypes;
  const ValueCase cases[] = {
      {T::Infantry, A::HEALTH, 100, 2, 3, 3, 150, 145},
      {T::Ranged, A::HEALTH, 100, 2, 3, 3, 150, 145},
      {T::Epic, A::HEALTH, 1000, 1, 1, 2, 1200, 1360},
      {T::Infantry, A::ATTACK, 20, 6, 0, 5, 50, 60},
      {T::Epic, A::ATTACK, 50, 2, 1, 2, 80, 86},
      {T::Ranged, A::DEFENSE, 5, 3, 2, 3, 15, 17},
      {T::Epic, A::DEFENSE, 5, 3, 2, 3, 15, 17},
      {T::Infantry, A::SPEED, 30, 4, 1, 7, 35, 37},
      {T::Epic, A::SPEED, 30, 4, 1, 7, 35, 37},
      {T::Infantry, A::HEALTH, 100, 0, 0, 0, 100, 100},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " attr " << int(c.attr));
    // All four base values get the same number, so the case works whichever attribute it names.
    // Mixed-up base values would not show here; the next test uses distinct ones for that.
    Unit u = MakeUnit(4, c.type, c.base, c.base, c.base, c.base);
    // All cases share record 4, so levels left by the previous case must be cleared first.
    Saved(4) = UnitAttributes{};
    UnitAttributes& a = Saved(4);
    switch (c.attr) {
      case A::HEALTH: a.currentHealthLevel = c.upgrade, a.currentTrainingHealthLevel = c.training; break;
      case A::ATTACK: a.currentAttackLevel = c.upgrade, a.currentTrainingAttackLevel = c.training; break;
      case A::DEFENSE: a.currentDefenseLevel = c.upgrade, a.currentTrainingDefenseLevel = c.training; break;
      case A::SPEED: a.currentSpeedLevel = c.upgrade, a.currentTrainingSpeedLevel = c.training; break;
    }
    EXPECT_EQ(u.GetActualLevel(c.attr), c.upgrade);
    EXPECT_EQ(u.GetActualTrainingLevel(c.attr), c.training);
    EXPECT_EQ(u.GetActualPropertyValue(c.attr), c.player);
    EXPECT_EQ(u.GetActualPropertyEnemyValue(c.attr, c.enemyLevel), c.enemy);
  }
}

TEST_F(UnitCatalogTest, AttributesReadTheirOwnFieldsAndThePriceNeverChanges) {
  const Unit u = MakeUnit(7, Unit::UnitType::Infantry, 100, 20, 5, 30);
  // After the 3 copies and the unlocked flag come pairs of upgrade and training level for health,
  // attack, defense and speed. Within each pair the two numbers differ, so swapping upgrade and
  // training would be noticed.
  Saved(7) = UnitAttributes{3, false, 1, 2, 3, 4, 5, 6, 0, 1};
  const std::pair<UnitAttrTypes, std::array<int, 3>> expected[] = {
      {UnitAttrTypes::HEALTH, {100, 1, 2}},
      {UnitAttrTypes::ATTACK, {20, 3, 4}},
      {UnitAttrTypes::DEFENSE, {5, 5, 6}},
      {UnitAttrTypes::SPEED, {30, 0, 1}},
  };
  for (const auto& [attr, values] : expected) {
    EXPECT_EQ(u.GetBaseValue(attr), values[0]);
    EXPECT_EQ(u.GetActualLevel(attr), values[1]);
    EXPECT_EQ(u.GetActualTrainingLevel(attr), values[2]);
    EXPECT_EQ(u.GetActualPrice(attr), 500);
  }
  EXPECT_EQ(u.GetCollectedCards(), 3);
}

TEST_F(UnitCatalogTest, UpgradeAttrPaysAndStopsAtTheHighestLevel) {
  const Unit u = MakeUnit(5, Unit::UnitType::Ranged);
  Equipment& eq = state->equipment;
  // One level below the highest, so the first upgrade succeeds and the second meets the limit. The
  // coins go from 1200 to 700.
  Saved(5).currentAttackLevel = 5;
  eq.coins = 1200;

  EXPECT_TRUE(u.UpgradeAttr(eq, UnitAttrTypes::ATTACK));
  EXPECT_EQ(Saved(5).currentAttackLevel, 6);
  EXPECT_EQ(eq.coins, 700);
  EXPECT_EQ(state->saveRequests, 1);
  EXPECT_EQ(Events(), std::vector<std::string>{"EL_UpgradeUnit(1)"});

  // At level 6 nothing changes, whatever the coins.
  EXPECT_FALSE(u.UpgradeAttr(eq, UnitAttrTypes::ATTACK));
  // The remaining 700 coins would cover the price of 500, so the refusal comes from the level
  // alone.
  EXPECT_EQ(Saved(5).currentAttackLevel, 6);
  EXPECT_EQ(eq.coins, 700);
  EXPECT_EQ(state->saveRequests, 1);
  EXPECT_EQ(EventListenersChallenges::calls.size(), 1u);
}

TEST_F(UnitCatalogTest, UpgradeAttrNeedsTheWholePrice) {
  const Unit u = MakeUnit(5, Unit::UnitType::Infantry);
  Equipment& eq = state->equipment;
  // One coin short: a refusal must take nothing, save nothing and report nothing.
  eq.coins = 499;
  EXPECT_FALSE(u.UpgradeAttr(eq, UnitAttrTypes::HEALTH));
  EXPECT_EQ(Saved(5).currentHealthLevel, 0);
  EXPECT_EQ(eq.coins, 499);
  EXPECT_EQ(state->saveRequests, 0);
  EXPECT_TRUE(EventListenersChallenges::calls.empty());

  eq.coins = 500;
  EXPECT_TRUE(u.UpgradeAttr(eq, UnitAttrTypes::HEALTH));
  EXPECT_EQ(Saved(5).currentHealthLevel, 1);
  EXPECT_EQ(eq.coins, 0);
  // Only the attribute asked for moves.
  EXPECT_EQ(Saved(5).currentAttackLevel, 0);
  EXPECT_EQ(Saved(5).currentTrainingHealthLevel, 0);
}

TEST_F(UnitCatalogTest, PlainUpgradeAndTrainingUpgradeSave) {
  const Unit u = MakeUnit(9, Unit::UnitType::Epic);
  // The overload without Equipment charges no coins and reports no challenge event, but it does
  // save.
  u.UpgradeAttr(UnitAttrTypes::DEFENSE);
  EXPECT_EQ(Saved(9).currentDefenseLevel, 1);
  EXPECT_EQ(state->saveRequests, 1);
  EXPECT_TRUE(EventListenersChallenges::calls.empty());

  // A training upgrade reports two events, the unit upgrade first and then the training, with a
  // single save request.
  u.UpgradeTrainingAttr(UnitAttrTypes::SPEED);
  EXPECT_EQ(Saved(9).currentTrainingSpeedLevel, 1);
  EXPECT_EQ(Saved(9).currentSpeedLevel, 0);
  EXPECT_EQ(state->saveRequests, 2);
  EXPECT_EQ(Events(), (std::vector<std::string>{"EL_UpgradeUnit(1)", "EL_UpgradeTraining(1)"}));

  // Without an attribute: no level moves, both events still count and the state is saved.
  const UnitAttributes before = Saved(9);
  u.UpgradeTrainingAttr(std::nullopt);
  EXPECT_EQ(Saved(9), before);
  EXPECT_EQ(state->saveRequests, 3);
  EXPECT_EQ(EventListenersChallenges::calls.size(), 4u);
}

TEST_F(UnitCatalogTest, UnlockKeepsTheCardsAndEndsReadiness) {
  struct Case {
    bool unlocked;
    int cards;
    int necessary;
    bool ready;
  };
  // Readiness needs at least the necessary copies and a unit that is still locked: 10 of 10 is
  // ready, 9 of 10 is not, and 50 copies do not help an unlocked unit.
  const Case cases[] = {{false, 9, 10, false}, {false, 10, 10, true}, {false, 4, 4, true},
                        {true, 50, 10, false}, {false, 0, 1, false}};
  for (const Case& c : cases) {
    Unit u = MakeUnit(3, Unit::UnitType::Infantry);
    u.necessaryCards = c.necessary;
    Saved(3).unlocked = c.unlocked;
    Saved(3).collectedCards = c.cards;
    EXPECT_EQ(u.ReadyToUnlock(), c.ready) << c.cards << "/" << c.necessary << " unlocked " << c.unlocked;
  }
  Unit u = MakeUnit(3, Unit::UnitType::Infantry);
  Saved(3) = UnitAttributes{};
  Saved(3).collectedCards = 12;
  u.Unlock();
  EXPECT_TRUE(u.IsUnlocked());
  // Unlike a card, a unit keeps its copies when unlocked, so all 12 remain. Readiness ends because
  // of the unlocked flag.
  EXPECT_EQ(u.GetCollectedCards(), 12);
  EXPECT_FALSE(u.ReadyToUnlock());
  EXPECT_EQ(state->saveRequests, 1);
}

TEST_F(UnitCatalogTest, RelicsOfTheUnitBoostMatchingValues) {
  const Unit u = MakeUnit(11, Unit::UnitType::Infantry);
  auto fire = std::make_shared<Relic>(Relic::RelicType::FIRE, 4);
  auto fire2 = std::make_shared<Relic>(Relic::RelicType::FIRE, 6);
  auto other = std::make_shared<Relic>(Relic::RelicType::POISON, 8);
  fire->unitID = 11, fire->slot = 0;
  fire2->unitID = 11, fire2->slot = 1;
  other->unitID = 12, other->slot = 0;  // someone else's relic
  // The other unit's relic comes first and also has slot 0, so GetRelic has to match the unit as
  // well as the slot. Relics are held by shared pointers, and GetRelic hands out the plain
  // pointer.
  state->relics = {other, fire, fire2};

  EXPECT_EQ(u.GetRelic(0), fire.get());
  EXPECT_EQ(u.GetRelic(1), fire2.get());
  EXPECT_EQ(u.GetRelic(2), nullptr);
  EXPECT_EQ(MakeUnit(13, Unit::UnitType::Epic).GetRelic(0), nullptr);

  // Each relic of the requested type adds its number to the value: 1.5 + 4 + 6 = 11.5. Relics of
  // another type add nothing.
  EXPECT_FLOAT_EQ(u.GetActualPropertyRelicValue(1.5f, Relic::RelicType::FIRE, u.GetRelic(0), u.GetRelic(1)), 11.5f);
  EXPECT_FLOAT_EQ(u.GetActualPropertyRelicValue(1.5f, Relic::RelicType::FROZEN, u.GetRelic(0), u.GetRelic(1)), 1.5f);
  // An empty slot is passed as null and skipped, leaving 2 + 6 = 8.
  EXPECT_FLOAT_EQ(u.GetActualPropertyRelicValue(2, Relic::RelicType::FIRE, nullptr, u.GetRelic(1)), 8);
  EXPECT_FLOAT_EQ(u.GetActualPropertyRelicValue(2, Relic::RelicType::POISON, nullptr, nullptr), 2);
}

TEST_F(UnitCatalogTest, LookUpsOutsideTheCatalogGiveNone) {
  Units units;
  units.units = {MakeUnit(0, Unit::UnitType::Infantry), MakeUnit(2, Unit::UnitType::Ranged),
                 MakeUnit(66, Unit::UnitType::Epic)};
  ASSERT_NE(units.GetUnitById(2), nullptr);
  EXPECT_EQ(units.GetUnitById(2)->unitType, Unit::UnitType::Ranged);
  EXPECT_EQ(units.GetUnitById(66)->id, 66);
  // Covers a negative id, the gaps 1 and 3 between existing ids, and ids past the highest one, 66.
  for (int id : {-1, 1, 3, 67, 1000}) EXPECT_EQ(units.GetUnitById(id), nullptr) << id;
  const Units& constUnits = units;
  EXPECT_EQ(constUnits.GetUnitById(1), nullptr);
}

TEST_F(UnitCatalogTest, UnitsWithoutSavedRecordReadNothingAndChangeNothing) {
  // One id below the records, the first one past them and one far beyond.
  for (int id : {-1, 67, 500}) {
    Unit u = MakeUnit(id, Unit::UnitType::Infantry);
    u.necessaryCards = 0;
    state->equipment.coins = 10000;
    EXPECT_EQ(u.GetCollectedCards(), 0);
    EXPECT_FALSE(u.IsUnlocked());
    EXPECT_EQ(u.GetActualPropertyValue(UnitAttrTypes::HEALTH), 100);
    EXPECT_FALSE(u.UpgradeAttr(state->equipment, UnitAttrTypes::HEALTH));
    // The 10000 coins would pay for the upgrade, so the missing record must be noticed before any
    // coins are taken.
    EXPECT_EQ(state->equipment.coins, 10000);
    u.UpgradeAttr(UnitAttrTypes::ATTACK);
    u.Unlock();
  }
  EXPECT_TRUE(EventListenersChallenges::calls.empty());

  // No game state at all.
  EstadoJuego::estadoJuego.reset();
  const Unit u = MakeUnit(0, Unit::UnitType::Infantry);
  EXPECT_EQ(u.GetCollectedCards(), 0);
  EXPECT_EQ(u.GetRelic(0), nullptr);
  EXPECT_EQ(u.GetActualPropertyValue(UnitAttrTypes::ATTACK), 20);
  u.UpgradeTrainingAttr(UnitAttrTypes::ATTACK);  // counts, nothing to save into
}

TEST_F(UnitCatalogTest, AdviceMarkerShowsWhenAnyUnitCanBeUnlocked) {
  Units units;
  units.units = {MakeUnit(0, Unit::UnitType::Infantry), MakeUnit(1, Unit::UnitType::Ranged)};
  // An unlocked unit with plenty of copies must not raise the marker. Only unit 1 can, and its
  // tenth copy does so.
  Saved(0).unlocked = true;
  Saved(0).collectedCards = 30;
  Saved(1).collectedCards = 9;
  EXPECT_FALSE(units.ActiveAdviceIco());
  Saved(1).collectedCards = 10;
  EXPECT_TRUE(units.ActiveAdviceIco());
}

}  // namespace
