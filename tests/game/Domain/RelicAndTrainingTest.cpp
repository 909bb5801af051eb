/*
 * Checks how relics are drawn, sized and attached, and how training rooms unlock, fill and empty.
 * Relic draws depend on a shared seeded generator and on the progress held by the current game
 * state, so the fixture seeds after making the state and tests set progress before drawing.
 * Attaching a relic requests a save from that state, whereas a room is handed its time and leaves
 * saving to the caller.
 */
#include <gtest/gtest.h>

#include <map>

#include "GameStateFixture.h"
#include "Scriptables/Units.h"

namespace {

class RelicTest : public GameStateTest {
 protected:
  void SetUp() override {
    // Must run first: it resets the world, which would discard a state made before it.
    GameStateTest::SetUp();
    state = MakeState();
    // A fixed seed makes the frequency checks below give the same result on each run.
    Relic::SeedGenerator(1234);
  }
  // Amount counts of n new relics.
  std::map<int, int> DrawAmounts(int n) {
    std::map<int, int> counts;
    for (int i = 0; i < n; ++i) {
      const Relic r;
      ++counts[r.amount];
      EXPECT_EQ(r.coinsRedeem, 1000 * r.amount);
    }
    return counts;
  }
  // Lives in the world, so it must not be used after Engine::Reset().
  EstadoJuego* state = nullptr;
};

TEST_F(RelicTest, ANewRelicIsOfItsDrawnTypeAndAttachedToNothing) {
  std::map<int, int> types;
  for (int i = 0; i < 800; ++i) {
    const Relic r;
    const int t = int(r.relicType);
    // These bounds are asserted, not just expected, because t indexes the description lists below.
    ASSERT_GE(t, 0);
    ASSERT_LT(t, 8);
    ++types[t];
    EXPECT_EQ(r.azardRelicType, t);
    EXPECT_EQ(r.descriptionES, Relic::DefaultDescriptionsES()[t]);
    EXPECT_EQ(r.descriptionEN, Relic::DefaultDescriptionsEN()[t]);
    EXPECT_EQ(r.descriptionsES, Relic::DefaultDescriptionsES());
    EXPECT_EQ(r.descriptionsEN, Relic::DefaultDescriptionsEN());
    EXPECT_EQ(r.unitID, -1);
    EXPECT_EQ(r.slot, -1);
  }
  EXPECT_EQ(types.size(), 8u);  // every type comes up
  EXPECT_EQ(Relic::DefaultDescriptionsES()[3], "Daño de hielo");
  EXPECT_EQ(Relic::DefaultDescriptionsEN()[4], "Stunt defense");
}

TEST_F(RelicTest, TheSameSeedDrawsTheSameRelics) {
  Relic::SeedGenerator(99);
  // Built in declaration order, so a2 depends on how many draws a1 used up. Comparing the second
  // relics checks that this number is repeatable too.
  const Relic a1, a2;
  Relic::SeedGenerator(99);
  const Relic b1, b2;
  EXPECT_EQ(a1.relicType, b1.relicType);
  EXPECT_EQ(a2.relicType, b2.relicType);
  EXPECT_EQ(a2.amount, b2.amount);
}

TEST_F(RelicTest, InTheFirstWorldOfTheFirstLapTheAmountIsAlwaysTwo) {
  const auto counts = DrawAmounts(200);
  EXPECT_EQ(counts, (std::map<int, int>{{2, 200}}));
}

TEST_F(RelicTest, WithoutAGameStateTheAmountIsTwo) {
  // Removes the state that SetUp made; the static handle must then read null rather than dangle.
  eng::Engine::Reset();
  ASSERT_EQ(EstadoJuego::estadoJuego.get(), nullptr);
  EXPECT_EQ(Relic().amount, 2);
}

TEST_F(RelicTest, InWorldThreeTheAmountIsTwoOrFour) {
  state->levelsProgress.indexLastLevel = 3 * 26 + 4;  // world 3: draws k in 2..4
  const auto counts = DrawAmounts(3000);
  // The size does not say which amounts came up; at() below throws if 2 or 4 is missing.
  ASSERT_EQ(counts.size(), 2u);
  // k = 2 gives 2, k = 3 and 4 give 4.
  EXPECT_NEAR(counts.at(2) / 3000.0, 1.0 / 3, 0.04);
  EXPECT_NEAR(counts.at(4) / 3000.0, 2.0 / 3, 0.04);
}

TEST_F(RelicTest, AfterALapAmountsRangeFromTwoToTwentyTwo) {
  state->levelsProgress.laps = 1;
  const int n = 20000;
  const auto counts = DrawAmounts(n);
  ASSERT_EQ(counts.size(), 11u);
  for (int amount = 2; amount <= 22; amount += 2) {
    ASSERT_TRUE(counts.count(amount)) << amount;
    // k runs over the twenty values 2 to 21. Most amounts come from two of them, as 3 and 4 both
    // give 4, but 2 comes only from k = 2 and 22 only from k = 21.
    const double expected = (amount == 2 || amount == 22) ? 1.0 / 20 : 1.0 / 10;
    EXPECT_NEAR(counts.at(amount) / double(n), expected, 0.012) << amount;
  }
}

TEST_F(RelicTest, AmountRules) {
  // The result is the exclusive upper limit of the draw. Before a lap it is the world plus 2, a
  // world being 26 levels: level 25 is still world 0, level 26 is world 1 and gives 3. After a lap
  // it is 22.
  EXPECT_EQ(Relic::MaxAmountDraw(0, 0), 2);
  EXPECT_EQ(Relic::MaxAmountDraw(0, 25), 2);
  EXPECT_EQ(Relic::MaxAmountDraw(0, 26), 3);
  EXPECT_EQ(Relic::MaxAmountDraw(0, 17 * 26), 19);
  EXPECT_EQ(Relic::MaxAmountDraw(2, 0), 22);
  const std::pair<int, int> draws[] = {{2, 2}, {3, 4}, {4, 4}, {5, 6}, {20, 20}, {21, 22}};
  // An odd draw is rounded up to the next even amount.
  for (auto [k, amount] : draws) EXPECT_EQ(Relic::AmountFromDraw(k), amount) << k;
}

TEST_F(RelicTest, AGivenRelic) {
  const Relic r(Relic::RelicType::FIRE_DEFENSE, 6);
  EXPECT_EQ(r.azardRelicType, 6);
  EXPECT_EQ(r.descriptionES, "Defensa de fuego");
  EXPECT_EQ(r.descriptionEN, "Fire defense");
  EXPECT_EQ(r.coinsRedeem, 6000);
  EXPECT_EQ(r.unitID, -1);
}

TEST_F(RelicTest, AttachingAndDetachingSave) {
  Relic r(Relic::RelicType::POISON, 4);
  Unit u;
  u.id = 12;
  r.AssignRelic(u, 1);
  EXPECT_EQ(r.unitID, 12);
  EXPECT_EQ(r.slot, 1);
  // Both attaching and detaching request a save, so the count rises by one each time.
  EXPECT_EQ(state->saveRequests, 1);
  r.RemoveRelic();
  EXPECT_EQ(r.unitID, -1);
  EXPECT_EQ(r.slot, -1);
  EXPECT_EQ(state->saveRequests, 2);
}

// --- training rooms ---

class TrainingRoomTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    state = MakeState();
    unit.id = 7;
  }
  EstadoJuego* state = nullptr;
  Unit unit;
};

TEST_F(TrainingRoomTest, RoomsUnlockByBattlePassLevel) {
  // Indexed by room number. Room 0 needs level 0 and is the one room that starts unlocked.
  const int levels[] = {0, 5, 10, 15, 20, 30, 40, 50};
  for (int n = 0; n < 8; ++n) {
    const TrainingRoom room(n);
    EXPECT_EQ(room.numRoom, n);
    EXPECT_EQ(room.minBattlePassLevel, levels[n]) << n;
    EXPECT_EQ(room.unlocked, n == 0) << n;
    EXPECT_EQ(room.idUnit, -1);
    EXPECT_TRUE(room.IsFree());
    EXPECT_FALSE(room.attrTypeSelected.has_value());
  }
}

// The room is a record: it takes the game clock's reading and says whether it
// changed; saving is the caller's. It never asks the game state for either.
TEST_F(TrainingRoomTest, OccupyingStartsAtTheClockReadingItIsGiven) {
  SetClock(*state, DateTime::Utc(2024, 3, 1, 10, 0, 0));
  // 240 frames of 0.25 seconds are 60 seconds, which the clock adds to its first reading: 10:00
  // becomes 10:01.
  eng::Engine::RunFrames(240, 0.25);  // one minute of real time
  TrainingRoom& room = state->trainingRooms[2];
  ASSERT_TRUE(room.OccupiesRoom(unit, UnitAttrTypes::DEFENSE, state->GetCurrentTime()));
  EXPECT_EQ(room.idUnit, 7);
  EXPECT_FALSE(room.IsFree());
  EXPECT_EQ(room.attrTypeSelected, UnitAttrTypes::DEFENSE);
  EXPECT_EQ(room.startTime, DateTime::Utc(2024, 3, 1, 10, 1, 0));

  // Another reading: the room starts there, whatever the game clock says.
  TrainingRoom& other = state->trainingRooms[3];
  // The attribute may be left out. The unit already occupies room 2, and this room accepts it
  // anyway, since it knows nothing of the others.
  ASSERT_TRUE(other.OccupiesRoom(unit, std::nullopt, DateTime::Utc(2030, 1, 2, 3, 4, 5)));
  EXPECT_EQ(other.startTime, DateTime::Utc(2030, 1, 2, 3, 4, 5));
  EXPECT_FALSE(other.attrTypeSelected.has_value());

  room.FreeRoom();
  EXPECT_TRUE(room.IsFree());
  EXPECT_FALSE(room.attrTypeSelected.has_value());
  EXPECT_EQ(state->saveRequests, 0);  // the caller saves
}

TEST_F(TrainingRoomTest, WithoutAClockReadingNoTrainingStarts) {
  TrainingRoom& room = state->trainingRooms[0];
  // The clock was never set, so the room refuses and stays as it was.
  EXPECT_FALSE(room.OccupiesRoom(unit, UnitAttrTypes::HEALTH, state->GetCurrentTime()));
  EXPECT_TRUE(room.IsFree());
  EXPECT_FALSE(room.attrTypeSelected.has_value());
  // The refusal is not silent: the fixture's sink catches exactly one logged error.
  EXPECT_EQ(errors.size(), 1u);
}

}  // namespace
