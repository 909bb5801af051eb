/*
 * Checks a bank that fills with coins over time, can be levelled up in income and capacity, and is
 * emptied by collecting. The amount held is the coins banked earlier plus the ticks since
 * partialCollectionDate times the income, limited by the capacity; a tick is five full seconds.
 * Level-ups move the running amount into partialAccumulated and restart the count, while
 * collecting pays it out and clears it. The tests set the dates back with StartedAgo() or let time
 * run with Wait(), then call the bank through helpers that pass in the clock, the coins and the
 * challenges.
 */
#include "ProgressionFixture.h"

namespace {

using T = ChallengeTypes;

class BankTest : public ProgressionTest {
 protected:
  void SetUp() override {
    ProgressionTest::SetUp();
    ReadClock();  // the bank starts at the clock's first reading
    start = *state->serverTime;
  }
  Bank& bank() { return state->bank; }
  Bank::Now Now() const { return state->GetCurrentTime(); }
  bool IncomeLevelUp() { return bank().IncomeLevelUp(Now(), state->equipment.coins, state->challenges); }
  bool CapacityLevelUp() { return bank().CapacityLevelUp(Now(), state->equipment.coins, state->challenges); }
  // What the treasure screen does: collect, then save when it paid.
  void Collect(bool doubled) {
    if (bank().CollectAccumulated(doubled, Now(), state->equipment.coins)) state->Guardar();
  }
  // Moves the bank's start `seconds` into the past (fractions allowed).
  void StartedAgo(double seconds) {
    // Counted from the first clock reading, not from Now(), so a Wait() made earlier in the test
    // adds to the elapsed time. Coins already in partialAccumulated stay as they are.
    bank().partialCollectionDate = start - TimeSpan::FromSeconds(seconds);
    bank().lastCollectionDate = bank().partialCollectionDate;
  }
  DateTime start;
};

TEST_F(BankTest, FormulasAtEachLevel) {
  struct Case {
    int level, income, incomePrice, capacity, capacityPrice;
  };
  // Income is 2 * (level + 1) and its price 500 * (level + 2); capacity and its price are both
  // 1000 * (level + 1). Level 19 thus gives 40, 10500, 20000 and 20000. Level 20 is the last, yet
  // the price formulas still return a value there.
  const Case cases[] = {
      {0, 2, 1000, 1000, 1000}, {1, 4, 1500, 2000, 2000}, {19, 40, 10500, 20000, 20000}, {20, 42, 11000, 21000, 21000}};
  for (const Case& c : cases) {
    bank().levelIncome = bank().levelCapacity = c.level;
    EXPECT_EQ(bank().GetIncome(), c.income) << c.level;
    EXPECT_EQ(bank().GetIncomePrice(), c.incomePrice) << c.level;
    EXPECT_EQ(bank().GetCapacity(), c.capacity) << c.level;
    EXPECT_EQ(bank().GetCapacityPrice(), c.capacityPrice) << c.level;
    EXPECT_EQ(bank().IsMaxIncomeReached(), c.level == 20);
    EXPECT_EQ(bank().IsMaxCapacityReached(), c.level == 20);
  }
}

TEST_F(BankTest, TicksAndCapacity) {
  EXPECT_EQ(bank().partialCollectionDate, start);
  EXPECT_EQ(bank().lastCollectionDate, start);
  struct Case {
    double seconds;
    float ticks;
    int coins;
    bool full;
  };
  // Despite their names, the GetDifSeconds methods return ticks, rounded down: 14.9 seconds give 2
  // and 15 give 3. At level 0 a tick is worth 2 coins, so 500 ticks fill the 1000 capacity. Beyond
  // that the ticks go on counting while the coins stay at 1000.
  const Case cases[] = {{0, 0, 0, false},        {4.9, 0, 0, false},      {12, 2, 4, false},
                        {14.9, 2, 4, false},     {15, 3, 6, false},       {1000, 200, 400, false},
                        {2495, 499, 998, false}, {2500, 500, 1000, true}, {1e6, 2e5, 1000, true}};
  for (const Case& c : cases) {
    StartedAgo(c.seconds);
    EXPECT_EQ(bank().GetDifSecondsPartial(Now()), c.ticks) << c.seconds;
    EXPECT_EQ(bank().GetDifSecondsLast(Now()), c.ticks) << c.seconds;
    EXPECT_EQ(bank().GetAccumulated(Now()), c.coins) << c.seconds;
    EXPECT_EQ(bank().IsFull(Now()), c.full) << c.seconds;
  }
  // The bank fills with the game clock too.
  StartedAgo(0);
  Wait(50);
  EXPECT_EQ(bank().GetAccumulated(Now()), 20);
  EXPECT_EQ(bank().GetDifSecondsLast(Now()), 10);
}

TEST_F(BankTest, AnIncomeLevelUpBanksTheCoinsAndRaisesTheIncomeFromNow) {
  StartedAgo(750);  // 150 ticks: 300 coins
  state->equipment.coins = 1000;
  ASSERT_TRUE(IncomeLevelUp());
  EXPECT_EQ(state->equipment.coins, 0);
  EXPECT_EQ(bank().levelIncome, 1);
  EXPECT_EQ(bank().partialAccumulated, 300);
  // The count restarts at the moment of the level-up. Without this the 150 old ticks would be paid
  // a second time, and at the new income.
  EXPECT_EQ(bank().partialCollectionDate, start);
  EXPECT_EQ(bank().GetAccumulated(Now()), 300);
  Wait(10);
  EXPECT_EQ(bank().GetAccumulated(Now()), 308);  // 4 coins per tick now
  EXPECT_EQ(Progress(T::UPGRADE_INCOME_BANK), 1);
  EXPECT_EQ(state->saveRequests, 1);  // only the clock reading saved: the screen saves
}

TEST_F(BankTest, ACapacityLevelUpOfAFullBankKeepsFilling) {
  int rebuilt = 0;
  Bank::onUpdateBankText = [&] { ++rebuilt; };
  // 1000 ticks would be worth 2000 coins, but the old capacity limits what gets banked to 1000.
  // The larger capacity does not bring back the overflow.
  StartedAgo(5000);
  state->equipment.coins = 1500;
  ASSERT_TRUE(bank().IsFull(Now()));
  ASSERT_TRUE(CapacityLevelUp());
  EXPECT_EQ(state->equipment.coins, 500);
  EXPECT_EQ(bank().partialAccumulated, 1000);
  EXPECT_EQ(rebuilt, 1);
  EXPECT_FALSE(bank().IsFull(Now()));
  // 400 ticks at 2 coins add 800 to the banked 1000. The next 200 ticks would lead to 2200 and are
  // cut at the new capacity of 2000.
  Wait(5 * 400);
  EXPECT_EQ(bank().GetAccumulated(Now()), 1800);
  Wait(5 * 200);
  EXPECT_EQ(bank().GetAccumulated(Now()), 2000);
  EXPECT_TRUE(bank().IsFull(Now()));
  EXPECT_EQ(Progress(T::UPGRADE_CAPACITY_BANK), 1);
}

TEST_F(BankTest, LevelUpsAreRefusedWithoutTheCoinsOrAtTheLastLevel) {
  struct Case {
    int level;
    int coins;
  };
  // The first row is one coin short of both level 0 prices; the second has plenty of coins but is
  // at the last level.
  const Case cases[] = {{0, 999}, {20, 1'000'000}};
  for (const Case& c : cases) {
    bank().levelIncome = bank().levelCapacity = c.level;
    state->equipment.coins = c.coins;
    // Leaves 20 ticks of uncollected income, so that a refusal which banked them anyway would show
    // up in partialAccumulated.
    StartedAgo(100);
    EXPECT_FALSE(IncomeLevelUp());
    EXPECT_FALSE(CapacityLevelUp());
    EXPECT_EQ(state->equipment.coins, c.coins);
    EXPECT_EQ(bank().levelIncome, c.level);
    EXPECT_EQ(bank().partialAccumulated, 0);
  }
  EXPECT_TRUE(AllProgress().empty());
}

TEST_F(BankTest, CollectingPaysReportsEmptiesAndSaves) {
  struct Case {
    bool doubled;
    int paid;
    std::map<T, int> progress;
  };
  const Case cases[] = {
      {false, 700, {{T::COLLECT_MONEY_BANK, 1}, {T::COLLECT_MONEY_BANK_3, 1}, {T::COLLECT_MONEY_BANK_20, 1}}},
      {true,
       1400,
       {{T::COLLECT_MONEY_BANK, 1},
        {T::COLLECT_MONEY_BANK_3, 1},
        {T::COLLECT_MONEY_BANK_20, 1},
        {T::COLLECT_DOUBLE_MONEY_BANK_2, 1},
        {T::COLLECT_DOUBLE_MONEY_BANK_10, 1}}},
  };
  for (const Case& c : cases) {
    // Both rounds share one state, so progress, coins and the save count are put back before each.
    for (Challenge& ch : state->challenges.challenges) ch.CurrentAmount = 0;
    state->equipment.coins = 100;
    state->saveRequests = 0;
    StartedAgo(1750);  // 700 coins
    Collect(c.doubled);
    EXPECT_EQ(state->equipment.coins, 100 + c.paid);
    std::map<T, int> expected = c.progress;
    // The coin tiers count the coins paid out, after doubling: 700 in the first round and 1400 in
    // the second. Comparing the whole map also shows that no other challenge moved.
    for (T coinTier : {T::COLLECT_50000_COINS, T::COLLECT_60000_COINS, T::COLLECT_70000_COINS, T::COLLECT_80000_COINS,
                       T::COLLECT_250000_COINS, T::COLLECT_400000_COINS})
      expected[coinTier] = c.paid;
    EXPECT_EQ(AllProgress(), expected);
    EXPECT_EQ(bank().GetAccumulated(Now()), 0);
    EXPECT_EQ(bank().partialCollectionDate, start);
    EXPECT_EQ(bank().lastCollectionDate, start);
    EXPECT_EQ(state->saveRequests, 1);
  }
}

// Collecting zero coins still counts as a collection, while the coin tiers gain nothing.
TEST_F(BankTest, AnEmptyBankCanBeCollected) {
  Collect(false);
  EXPECT_EQ(state->equipment.coins, 0);
  EXPECT_EQ(Progress(T::COLLECT_MONEY_BANK), 1);
  EXPECT_EQ(Progress(T::COLLECT_50000_COINS), 0);
}

TEST_F(BankTest, ADeviceClockSetBackNeverTakesBankedCoins) {
  StartedAgo(750);
  state->equipment.coins = 1000;
  ASSERT_TRUE(IncomeLevelUp());  // banks 300 at `start`
  // The next run reads a device clock set back by a day.
  NewRunAt(start - TimeSpan::FromDays(1));
  // The collection date now lies a day ahead of the clock. The negative span reads as zero ticks,
  // which keeps it from eating into the 300 banked coins.
  EXPECT_EQ(bank().GetDifSecondsPartial(Now()), 0);
  EXPECT_EQ(bank().GetDifSecondsLast(Now()), 0);
  EXPECT_EQ(bank().GetAccumulated(Now()), 300);
  // One hour on, the clock is still 23 hours short of the collection date, so no income starts.
  Wait(3600);
  EXPECT_EQ(bank().GetAccumulated(Now()), 300);
  Collect(false);
  EXPECT_EQ(state->equipment.coins, 300);
}

TEST_F(BankTest, WithoutTheClockTheBankReadsZeroAndRefusesChanges) {
  StartedAgo(750);
  bank().partialAccumulated = 200;
  state->serverTime.reset();
  // Enough for the level 0 price of 1000, so the refusal below can come only from the missing
  // clock.
  state->equipment.coins = 5000;
  EXPECT_EQ(bank().GetAccumulated(Now()), 0);
  EXPECT_EQ(bank().GetDifSecondsLast(Now()), 0);
  EXPECT_FALSE(IncomeLevelUp());
  const int saves = state->saveRequests;
  Collect(true);
  EXPECT_EQ(state->saveRequests, saves);  // nothing paid, nothing to save
  EXPECT_EQ(state->equipment.coins, 5000);
  EXPECT_EQ(bank().partialAccumulated, 200);  // nothing lost
  ReadClock();
  // The dates survived the gap: 150 ticks at 2 coins plus the 200 banked earlier make 500.
  EXPECT_EQ(bank().GetAccumulated(Now()), 500);
}

TEST_F(BankTest, ABankNotYetStartedStartsAtTheFirstReading) {
  // SetUp has already started the bank, so a fresh one is needed to see the unstarted state.
  state->bank = Bank();
  EXPECT_EQ(bank().GetAccumulated(Now()), 0);
  NewRunAt(DateTime::Utc(2024, 6, 1));
  EXPECT_EQ(bank().partialCollectionDate, DateTime::Utc(2024, 6, 1));
  // A started bank keeps its dates at later runs.
  NewRunAt(DateTime::Utc(2024, 6, 2));
  EXPECT_EQ(bank().partialCollectionDate, DateTime::Utc(2024, 6, 1));
  // A day is 17280 ticks, worth 34560 coins at level 0, so the bank is at its capacity.
  EXPECT_EQ(bank().GetAccumulated(Now()), 1000);
}

TEST_F(BankTest, APayoutThatWouldOverflowSaturates) {
  StartedAgo(1750);
  // The doubled payout is 1400, far more than the 100 coins of room left below the maximum.
  state->equipment.coins = CoinMath::MAX - 100;
  Collect(true);
  EXPECT_EQ(state->equipment.coins, CoinMath::MAX);
}

}  // namespace
