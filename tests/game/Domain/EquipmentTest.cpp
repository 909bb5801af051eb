/*
 * Checks the player's equipment: the values of a new player, experience and levels, look-ups of
 * equipped items, free slots, and which changes ask for a save. The fixture builds small catalogs
 * and hangs them on a live game state, since the look-ups turn stored ids into items through that
 * state. Tests of plain values use a local Equipment, while those that need catalogs or count
 * saves go through eq(). Slots hold ids, with -1 for an empty one, and saves are counted in the
 * state's saveRequests.
 */
#include <gtest/gtest.h>

#include <limits>
#include <regex>

#include "GameStateFixture.h"
#include "Scriptables/Cards.h"
#include "Scriptables/Fortresses.h"
#include "Scriptables/Units.h"

namespace {

class EquipmentTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    state = MakeState();
    // A few ids are enough: 62 is a new player's first unit, and ids such as 40 are left out on
    // purpose so that look-ups can miss.
    for (int id : {0, 5, 62}) {
      Unit u;
      u.id = id;
      units.units.push_back(u);
    }
    for (int id : {3, 7}) {
      Card c;
      c.id = id;
      cards.cards.push_back(c);
    }
    for (int id : {0, 1}) {
      Fortress f;
      f.id = id;
      fortresses.fortresses.push_back(f);
    }
    // The state only points at these catalogs. The fixture owns them, so they must stay alive as
    // long as the state uses them.
    state->units = &units;
    state->cards = &cards;
    state->fortresses = &fortresses;
  }
  Equipment& eq() { return state->equipment; }

  EstadoJuego* state = nullptr;
  Units units;
  Cards cards;
  Fortresses fortresses;
};

TEST_F(EquipmentTest, NewPlayerValues) {
  const Equipment e;
  EXPECT_TRUE(std::regex_match(e.playerName, std::regex("Warrior_[0-9]{1,7}")));
  EXPECT_EQ(e.currentPlayerSubname, 0);
  EXPECT_TRUE(e.playerSubnamesPurchased.empty());
  EXPECT_EQ(e.currentPlayerAvatar, 0);
  EXPECT_TRUE(e.playerAvatarsPurchased.empty());
  EXPECT_EQ(e.actualLevel, 1);
  EXPECT_EQ(e.currentExp, 0);
  EXPECT_EQ(e.totalExp, 0);
  EXPECT_EQ(e.coins, 0);
  EXPECT_EQ(e.adsCoins, 0);
  EXPECT_EQ(e.timeElixirs, 0);
  EXPECT_EQ(e.healthElixirs, 0);
  // A new player starts with unit 62 in the first slot and the other three empty.
  EXPECT_EQ(e.army, (std::array<int, 4>{62, -1, -1, -1}));
  EXPECT_EQ(e.cards, (std::array<int, 4>{-1, -1, -1, -1}));
  EXPECT_EQ(e.fortress, 0);
  EXPECT_EQ(e.probEnemyDropCoin, 50.f);
  EXPECT_EQ(e.probEnemyDropCard, 20.f);
}

TEST_F(EquipmentTest, RandomNamesStayBelowTheLimit) {
  const std::regex form("Warrior_([0-9]+)");
  for (int i = 0; i < 200; ++i) {
    const std::string name = Equipment::SetRandomPlayerName();
    std::smatch m;
    ASSERT_TRUE(std::regex_match(name, m, form)) << name;
    // The limit itself is excluded. The names are random, so the 200 draws sample the range and do
    // not prove it.
    EXPECT_LT(std::stol(m[1]), 9999999);
  }
}

TEST_F(EquipmentTest, AddExpRaisesLevelsAndDoesNotSave) {
  struct Case {
    int level, exp, gain;
    int wantLevel, wantExp;
    bool wantResult;
  };
  const Case cases[] = {
      {1, 0, 120, 2, 70, true},   // 50 for level 1, then 100 needed for level 2
      {1, 0, 0, 1, 0, false},     // nothing gained
      {1, 0, 50, 2, 0, true},     // exactly the need
      {1, 0, 49, 1, 49, false},   //
      {2, 100, 0, 3, 0, true},    // the experience already reaches the need
      {1, 0, 300, 4, 0, true},    // 50 + 100 + 150
      {3, 10, -5, 3, 5, false},   // a negative gain only lowers the experience
      {0, 0, 10, 1, 10, false},   // a damaged level 0 counts as level 1
  };
  for (const Case& c : cases) {
    Equipment e;
    e.actualLevel = c.level;
    e.currentExp = c.exp;
    e.totalExp = 1000;
    // The result tells whether a level was gained. Lifting a damaged level 0 to 1 does not count
    // as one, so that case expects false.
    EXPECT_EQ(e.AddExp(c.gain), c.wantResult) << c.level << "/" << c.exp << "+" << c.gain;
    EXPECT_EQ(e.actualLevel, c.wantLevel) << c.level << "/" << c.exp << "+" << c.gain;
    EXPECT_EQ(e.currentExp, c.wantExp) << c.level << "/" << c.exp << "+" << c.gain;
    // The total follows the gain alone: it is not reduced by the levels paid for, and a gain of -5
    // lowers it to 995.
    EXPECT_EQ(e.totalExp, 1000 + c.gain);
  }
  EXPECT_EQ(state->saveRequests, 0);
}

// Purses of experience at the 32-bit limit stay there, and the level stops where its
// need (50 x level) would no longer fit.
TEST_F(EquipmentTest, AddExpSaturatesAtTheLimits) {
  constexpr int kMax = std::numeric_limits<int>::max();
  // 2147483647 / 50 = 42949672, whose need of 2147483600 still fits in an int; the next level's
  // would be 2147483650 and would not.
  constexpr int kLastLevel = kMax / 50;
  struct Case {
    int level, exp, total, gain;
    int wantLevel, wantExp, wantTotal;
  };
  // The second case pays 50 x 42949671 = 2147483550 and keeps 97. The third first caps its
  // experience at the limit, then climbs until the 319'747 left is below the 463'400 needed at
  // level 9268. The last shows the lower limit: the total stays at the minimum while the current
  // experience still falls to -5.
  const Case cases[] = {
      {kLastLevel, kMax, 0, 1000, kLastLevel, kMax, 1000},  // the last level: nothing more to climb
      {kLastLevel - 1, kMax, kMax, kMax, kLastLevel, kMax - 50 * (kLastLevel - 1), kMax},
      {1, kMax - 10, kMax - 10, 1000, 9268, 319'747, kMax},  // 25 x 9268 x 9267 spent on levels
      {5, 0, std::numeric_limits<int>::min(), -5, 5, -5, std::numeric_limits<int>::min()},
  };
  for (const Case& c : cases) {
    Equipment& e = eq();
    // The same equipment serves all the cases, so its three fields are set afresh each time.
    e.actualLevel = c.level;
    e.currentExp = c.exp;
    e.totalExp = c.total;
    e.AddExp(c.gain);
    EXPECT_EQ(e.actualLevel, c.wantLevel) << c.level << "/" << c.exp << "+" << c.gain;
    EXPECT_EQ(e.totalExp, c.wantTotal) << c.level << "/" << c.exp << "+" << c.gain;
    EXPECT_EQ(e.currentExp, c.wantExp) << c.level << "/" << c.exp << "+" << c.gain;
  }
}

TEST_F(EquipmentTest, AddExpReportsTheNewTotal) {
  std::vector<std::int64_t> reported;
  Equipment::onReportTotalScore = [&](std::int64_t total) { reported.push_back(total); };
  eq().AddExp(30);
  eq().AddExp(45);
  // The hook receives the running total, 30 and then 30 + 45 = 75, not the single gains.
  EXPECT_EQ(reported, (std::vector<std::int64_t>{30, 75}));
  // 75 experience pays the 50 of level 1 and leaves 25 at level 2, whose need is 50 x 2 = 100.
  EXPECT_EQ(eq().GetTotalLevelExp(), 100);
}

TEST_F(EquipmentTest, EquippedLookUps) {
  eq().army = {62, -1, 5, 40};  // 40 is not in the catalog
  EXPECT_EQ(eq().GetEquippedUnit(0), units.GetUnitById(62));
  EXPECT_EQ(eq().GetEquippedUnit(1), nullptr);  // empty slot
  EXPECT_EQ(eq().GetEquippedUnit(2)->id, 5);
  EXPECT_EQ(eq().GetEquippedUnit(3), nullptr);
  EXPECT_EQ(eq().GetEquippedUnit(4), nullptr);  // no such slot
  EXPECT_EQ(eq().GetEquippedUnit(-1), nullptr);

  eq().cards = {-1, 7, -1, -1};
  EXPECT_EQ(eq().GetEquippedCard(0), nullptr);
  EXPECT_EQ(eq().GetEquippedCard(1)->id, 7);

  eq().fortress = 1;
  EXPECT_EQ(eq().GetEquippedFortress()->id, 1);
  eq().fortress = 9;
  EXPECT_EQ(eq().GetEquippedFortress(), nullptr);

  state->units = nullptr;
  // Slot 0 still holds 62, but without a catalog the look-up gives null.
  EXPECT_EQ(eq().GetEquippedUnit(0), nullptr);
}

TEST_F(EquipmentTest, FreeSlots) {
  eq().army = {62, -1, 5, -1};
  // Slots 1 and 3 are both free; the lowest index wins.
  EXPECT_EQ(eq().GetNextFreeArmySlot(), 1);
  EXPECT_TRUE(eq().ExistsFreeArmySlot());
  // Id 0 is a real unit, so only -1 marks a free slot.
  eq().army = {62, 0, 5, 3};
  EXPECT_EQ(eq().GetNextFreeArmySlot(), -1);
  EXPECT_FALSE(eq().ExistsFreeArmySlot());

  eq().cards = {-1, -1, -1, -1};
  EXPECT_EQ(eq().GetNextFreeCardsSlot(), 0);
  eq().cards = {1, 2, 3, 4};
  EXPECT_EQ(eq().GetNextFreeCardsSlot(), -1);
  EXPECT_FALSE(eq().ExistsFreeCardSlot());
}

TEST_F(EquipmentTest, ChangesOfTheLoadoutSave) {
  eq().army = {62, -1, -1, -1};
  eq().AddEquippedUnit(*units.GetUnitById(5));
  EXPECT_EQ(eq().army, (std::array<int, 4>{62, 5, -1, -1}));
  EXPECT_EQ(state->saveRequests, 1);

  // The argument is a slot, not a unit id. The other units keep their places, leaving a gap that
  // the next unit added can fill.
  eq().RemoveEquippedUnit(0);
  EXPECT_EQ(eq().army, (std::array<int, 4>{-1, 5, -1, -1}));
  EXPECT_EQ(state->saveRequests, 2);

  eq().AddEquippedCard(*cards.GetCardById(3));
  EXPECT_EQ(eq().cards[0], 3);
  eq().RemoveEquippedCard(0);
  EXPECT_EQ(eq().cards[0], -1);
  // Adding and removing the card save once each, on top of the two saves for the army.
  EXPECT_EQ(state->saveRequests, 4);

  eq().UpgradeEquippedFortress();
  EXPECT_EQ(eq().fortress, 1);
  EXPECT_EQ(state->saveRequests, 5);
}

TEST_F(EquipmentTest, AddingToAFullArmyOrAMissingSlotChangesNothing) {
  eq().army = {62, 0, 5, 3};
  eq().AddEquippedUnit(*units.GetUnitById(5));
  EXPECT_EQ(eq().army, (std::array<int, 4>{62, 0, 5, 3}));
  eq().RemoveEquippedCard(4);
  eq().RemoveEquippedUnit(-1);
  // Refused changes must not save; each of the three calls reports one error instead.
  EXPECT_EQ(state->saveRequests, 0);
  EXPECT_EQ(errors.size(), 3u);
}

}  // namespace
