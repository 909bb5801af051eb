/*
 * Checks fortress values, paid upgrades and look-ups against the saved fortress records. Each
 * upgrade takes coins from the Equipment passed in, raises one attribute in the record of the same
 * id, requests a save and reports one challenge event. The tests therefore set coins and levels in
 * the state first and then compare all of these effects.
 */
#include <gtest/gtest.h>

#include "CatalogFixture.h"
#include "Scriptables/Fortresses.h"

namespace {

Fortress MakeFortress(int id) {
  Fortress f;
  f.id = id;
  f.fortressName = "Fort" + std::to_string(id);
  f.baseHealth = 2000;
  f.baseDefense = 5;
  f.baseMana = 300;
  f.basePrice = 1000;
  return f;
}

class FortressCatalogTest : public CatalogTest {
 protected:
  FortressAttributes& Saved(int id) { return state->fortressAttributes[static_cast<std::size_t>(id)]; }
};

TEST_F(FortressCatalogTest, ValuesGrowPerLevelByAttribute) {
  const Fortress f = MakeFortress(2);
  // The levels are health, defense and mana in that order. They give 2000 + 3 x 20 = 2060, 5 + 4 x
  // 1 = 9 and 300 + 6 x 15 = 390. The enemy values ignore this record and use the level 5 passed
  // in, as in 300 + 5 x 15 = 375.
  Saved(2) = FortressAttributes{3, 4, 6};
  struct Case {
    FortressAttrTypes attr;
    int base, level, player, enemyAt5;
  };
  const Case cases[] = {{FortressAttrTypes::HEALTH, 2000, 3, 2060, 2100},
                        {FortressAttrTypes::DEFENSE, 5, 4, 9, 10},
                        {FortressAttrTypes::MANA, 300, 6, 390, 375}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.attr));
    EXPECT_EQ(f.GetBaseValue(c.attr), c.base);
    EXPECT_EQ(f.GetActualLevel(c.attr), c.level);
    EXPECT_EQ(f.GetActualPropertyValue(c.attr), c.player);
    EXPECT_EQ(f.GetActualPropertyEnemyValue(c.attr, 5), c.enemyAt5);
    EXPECT_EQ(f.GetActualPrice(c.attr), 1000);
  }
}

TEST_F(FortressCatalogTest, UpgradesPayRaiseOneLevelAndFillUpAtSix) {
  const Fortress f = MakeFortress(1);
  Equipment& eq = state->equipment;
  // Exactly enough for nine upgrades at 1000 each: three attributes, each going from level 3 to 6.
  eq.coins = 9000;
  Saved(1) = FortressAttributes{3, 3, 3};
  bool (Fortress::*upgrades[])(Equipment&) const = {&Fortress::UpgradeHealth, &Fortress::UpgradeDefense,
                                                    &Fortress::UpgradeMana};
  for (int round = 0; round < 3; ++round) {
    for (auto upgrade : upgrades) {
      // Checked before every upgrade, so the last check sees levels 6, 6 and 5: one attribute
      // below 6 keeps the fortress from being full.
      EXPECT_FALSE(f.IsFull());
      EXPECT_TRUE((f.*upgrade)(eq));
    }
  }
  EXPECT_EQ(Saved(1), (FortressAttributes{6, 6, 6}));
  EXPECT_TRUE(f.IsFull());
  EXPECT_EQ(eq.coins, 0);
  EXPECT_EQ(state->saveRequests, 9);
  EXPECT_EQ(Events(), std::vector<std::string>(9, "EL_UpgradeFortress(1)"));

  // At level 6 every upgrade fails even with plenty of coins.
  eq.coins = 100000;
  for (auto upgrade : upgrades) EXPECT_FALSE((f.*upgrade)(eq));
  EXPECT_EQ(eq.coins, 100000);
  EXPECT_EQ(state->saveRequests, 9);
}

TEST_F(FortressCatalogTest, UpgradeNeedsThePriceAndTouchesOneAttribute) {
  const Fortress f = MakeFortress(0);
  Equipment& eq = state->equipment;
  // One coin short of the price, and a refused upgrade must leave both the record and the save
  // count untouched.
  eq.coins = 999;
  EXPECT_FALSE(f.UpgradeDefense(eq));
  EXPECT_EQ(Saved(0), FortressAttributes{});
  EXPECT_EQ(state->saveRequests, 0);
  eq.coins = 1000;
  EXPECT_TRUE(f.UpgradeDefense(eq));
  EXPECT_EQ(Saved(0), (FortressAttributes{0, 1, 0}));
  EXPECT_EQ(eq.coins, 0);
}

TEST_F(FortressCatalogTest, LookUpsOutsideTheCatalogGiveNone) {
  Fortresses catalog;
  catalog.fortresses = {MakeFortress(0), MakeFortress(1), MakeFortress(14)};
  EXPECT_EQ(catalog.GetFortressById(14)->id, 14);
  // Id 2 is a valid position in the list but no fortress has it, so a look-up by position would
  // fail here.
  for (int id : {-1, 2, 15}) EXPECT_EQ(catalog.GetFortressById(id), nullptr) << id;

  // A fortress without a saved record reads level 0 and cannot be upgraded.
  const Fortress stray = MakeFortress(15);
  // Five times the price, so the missing record is the reason for the refusal.
  state->equipment.coins = 5000;
  EXPECT_EQ(stray.GetActualPropertyValue(FortressAttrTypes::HEALTH), 2000);
  EXPECT_FALSE(stray.UpgradeHealth(state->equipment));
  EXPECT_FALSE(stray.IsFull());
  EXPECT_EQ(state->equipment.coins, 5000);
}

}  // namespace
