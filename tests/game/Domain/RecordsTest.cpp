/*
 * Pins the starting values, enumeration numbers and date arithmetic of the plain game records,
 * then the counting rules of the challenge book. The construction, book and date tests build their
 * objects directly, while the two progress tests use the fixture because an event counts only when
 * a game state's clock has been set. Those two push events through the state's book and read back
 * the book's amount, the static event log, or both.
 */
#include <gtest/gtest.h>

#include <set>

#include "GameStateFixture.h"

namespace {

TEST(RecordsConstruction, ProgressionRecords) {
  const AdShop ad;
  EXPECT_EQ(ad.availableAds, 5);
  EXPECT_EQ(ad.startBatchAdsDate.ticks, 0);
  EXPECT_EQ(ad.lastPurchaseDoubleCoins.ticks, 0);
  EXPECT_EQ(ad.lastPurchaseDoubleExp.ticks, 0);
  EXPECT_EQ(ad.difTime.ticks, 0);
  EXPECT_EQ(AdShop::TOTAL_ADS, 5);
  EXPECT_EQ(AdShop::DOUBLE_COINS_DURATION, 10);
  EXPECT_EQ(AdShop::DOUBLE_EXP_DURATION, 10);

  const Bank bank;
  EXPECT_EQ(bank.levelIncome, 0);
  EXPECT_EQ(bank.levelCapacity, 0);
  // One check covers both dates: it fails as soon as either is set.
  EXPECT_FALSE(bank.lastCollectionDate || bank.partialCollectionDate);
  EXPECT_EQ(bank.partialAccumulated, 0);

  const BattlePass pass;
  EXPECT_FALSE(pass.id.has_value());
  EXPECT_EQ(pass.actualLevel, 0);
  EXPECT_EQ(pass.currentExp, 0);
  EXPECT_TRUE(pass.rewards.empty());

  const DailyRewards daily;
  EXPECT_FALSE(daily.lastConnectionDate.has_value());
  EXPECT_EQ(daily.concurrentDays, 0);
  for (bool got : daily.obtained) EXPECT_FALSE(got);
  using P = PrizeTypes;
  EXPECT_EQ(daily.types, (std::array<P, 7>{P::COINS, P::UNIT_CARD, P::COINS, P::UNIT_CARD, P::COINS, P::UNIT_CARD,
                                           P::CHEST}));
  // Parallel to the types above, index by index: 5000 coins at index 0, 2 unit cards at index 1, 1
  // chest at index 6. Changing one array without the other mismatches prizes.
  EXPECT_EQ(daily.amount, (std::array<int, 7>{5000, 2, 10000, 3, 20000, 4, 1}));

  const LevelsProgress progress;
  EXPECT_EQ(progress.indexCurrentGameLevel, 0);
  EXPECT_EQ(progress.indexLastLevel, 0);
  EXPECT_EQ(progress.laps, 0);
  // Comparing whole vectors checks the length as well as the flags.
  EXPECT_EQ(progress.openedChests, std::vector<bool>(72, false));
  EXPECT_EQ(progress.knivesPlayed, std::vector<bool>(90, false));
}

TEST(RecordsConstruction, EnumerationValues) {
  // Inserting an enumerator shifts the later ones that have no explicit number, which these checks
  // catch. The negative value means a prize type cannot index an array unchecked.
  EXPECT_EQ(int(PrizeTypes::DEATH_CARD), -1);
  EXPECT_EQ(int(PrizeTypes::CHEST), 4);
  EXPECT_EQ(int(PrizeOriginTypes::SHOP), 4);
  EXPECT_EQ(int(UnitAttrTypes::SPEED), 3);
  EXPECT_EQ(int(FortressAttrTypes::MANA), 2);
  EXPECT_EQ(int(Relic::RelicType::FROZEN_DEFENSE), 7);
  EXPECT_EQ(int(ChallengeTypes::KILL_25_UNITS), 0);
  EXPECT_EQ(int(ChallengeTypes::BUY_AVATAR), 104);
  EXPECT_EQ(int(ChallengeTypes::DEFEAT_BONUS_LEVEL), 115);
  EXPECT_EQ(int(ChallengeTypes::DEFEAT_BOSS), 120);
  EXPECT_EQ(int(ChallengeTypes::DAILY_REWARD_5), 121);
}

TEST(RecordsConstruction, PrizeUnitReadsItsPrizeByType) {
  const PrizeUnit coins(PrizeTypes::COINS, 2500, "CoinsPrizeCard");
  EXPECT_EQ(coins.Coins(), 2500);
  // Asking for a prize of another kind gives null, or 0 for coins, so reading the wrong accessor
  // is harmless but silent.
  EXPECT_EQ(coins.UnitPrize(), nullptr);
  EXPECT_EQ(coins.cardPrize, "CoinsPrizeCard");

  auto relic = std::make_shared<Relic>(Relic::RelicType::FIRE, 4);
  const PrizeUnit relicPrize(PrizeTypes::RELICS, relic);
  // Compares pointers: the prize must hand back this very relic, not an equal copy.
  EXPECT_EQ(relicPrize.RelicPrize(), relic);
  EXPECT_EQ(relicPrize.Coins(), 0);
  EXPECT_TRUE(relicPrize.cardPrize.empty());

  const RewardsGroup group(3, {coins, relicPrize});
  EXPECT_EQ(group.id, 3);
  EXPECT_EQ(group.prizes.size(), 2u);
}

TEST(ChallengeBook, ANewBookHoldsEveryKindOnceNoneActive) {
  const Challenges book("", "");
  ASSERT_EQ(book.challenges.size(), 122u);
  std::set<int> kinds;
  int daily = 0, weekly = 0, firstDaily = 0, firstWeekly = 0;
  for (const Challenge& c : book.challenges) {
    kinds.insert(int(c.ChallengeType));
    (c.Daily ? daily : weekly)++;
    if (c.FirstTime) (c.Daily ? firstDaily : firstWeekly)++;
    EXPECT_EQ(c.CurrentAmount, 0);
    // A target of 0 would already be met by the starting amount of 0.
    EXPECT_GE(c.targetAmount, 1);
    EXPECT_FALSE(c.Obtained || c.Active);
    EXPECT_FALSE(c.DescriptionEn.empty() || c.DescriptionEs.empty());
  }
  // The set drops duplicates, so 122 distinct numbers between 0 and 121 leave no gap and no
  // repeat.
  EXPECT_EQ(kinds.size(), 122u);
  EXPECT_EQ(*kinds.begin(), 0);
  EXPECT_EQ(*kinds.rbegin(), 121);
  // The two groups split the whole book: 65 + 57 = 122. First-time challenges are a subset of
  // each.
  EXPECT_EQ(daily, 65);
  EXPECT_EQ(weekly, 57);
  EXPECT_EQ(firstDaily, 8);
  EXPECT_EQ(firstWeekly, 8);
}

TEST(ChallengeBook, BookOrderAndEntries) {
  Challenges book("01012024", "17");
  EXPECT_EQ(book.idDays, "01012024");
  EXPECT_EQ(book.idSeason, "17");
  // Book order is not enumeration order: the kind numbered 0 is KILL_25_UNITS, yet another comes
  // first. Look entries up by type, not by position.
  EXPECT_EQ(book.challenges.front().ChallengeType, ChallengeTypes::ADS_SPEND_100_COINS);
  EXPECT_EQ(book.challenges.back().ChallengeType, ChallengeTypes::DAILY_REWARD_5);

  const Challenge* epic = book.GetChallengeByType(ChallengeTypes::INVOKE_50_EPIC_UNITS);
  ASSERT_NE(epic, nullptr);
  EXPECT_EQ(epic->targetAmount, 50);
  EXPECT_TRUE(epic->Daily);
  EXPECT_FALSE(epic->FirstTime);
  EXPECT_EQ(epic->MinWorld, 10);
  EXPECT_EQ(epic->DescriptionEn, "Invoke a total of 50 'Epic' type units");
  EXPECT_EQ(epic->DescriptionEs, "Invoca un total de 50 unidades de tipo 'epica'");

  const Challenge* avatar = book.GetChallengeByType(ChallengeTypes::BUY_AVATAR);
  ASSERT_NE(avatar, nullptr);
  EXPECT_FALSE(avatar->Daily);
  EXPECT_TRUE(avatar->FirstTime);
  EXPECT_EQ(avatar->DescriptionEs, "Cómprate un nuevo avatar");

  // The constructor taking ids fills the book, but a default-made one stays empty and its lookups
  // return null, so callers must check.
  EXPECT_TRUE(Challenges().challenges.empty());
  EXPECT_EQ(Challenges().GetChallengeByType(ChallengeTypes::BUY_AVATAR), nullptr);
}

class ChallengeProgressTest : public GameStateTest {};

TEST_F(ChallengeProgressTest, EventsCountOnlyWhileTheClockIsKnown) {
  EstadoJuego* s = MakeState();
  // Points at the entry inside the state's book, so later reads see each event's effect. Replacing
  // the book would leave it dangling.
  Challenge* kills = s->challenges.GetChallengeByType(ChallengeTypes::KILL_50_UNITS);
  ASSERT_NE(kills, nullptr);

  s->challenges.EventListener(ChallengeTypes::KILL_50_UNITS, 12);  // no clock yet
  EXPECT_EQ(kills->CurrentAmount, 0);

  SetClock(*s, DateTime::Utc(2024, 1, 1, 12));
  s->challenges.EventListener(ChallengeTypes::KILL_50_UNITS, 12);  // inactive challenges count too
  s->challenges.EventListener(ChallengeTypes::KILL_50_UNITS, 40);  // no cap at the target
  s->challenges.EventListener(ChallengeTypes::KILL_50_UNITS, -2);
  // 12 + 40 - 2 = 50, without the first 12, which came before the clock. A cap at 50 would have
  // turned 52 into 50 and ended at 48.
  EXPECT_EQ(kills->CurrentAmount, 50);
  EXPECT_EQ(s->saveRequests, 0);  // the caller saves

  const std::vector<ChallengeEvent> expected{
      {ChallengeTypes::KILL_50_UNITS, 12, false},
      {ChallengeTypes::KILL_50_UNITS, 12, true},
      {ChallengeTypes::KILL_50_UNITS, 40, true},
      {ChallengeTypes::KILL_50_UNITS, -2, true},
  };
  // The log keeps refused events too, flagged false, in order of arrival. It is static, so events
  // left over from another test would break this comparison.
  EXPECT_EQ(Challenges::recordedEvents, expected);
}

TEST_F(ChallengeProgressTest, AKindMissingFromTheBookIsIgnored) {
  EstadoJuego* s = MakeState();
  // With the clock known, the missing kind is the only reason left for the event not to count.
  SetClock(*s, DateTime::Utc(2024, 1, 1));
  s->challenges = Challenges();  // an empty book
  s->challenges.EventListener(ChallengeTypes::BUY_AVATAR, 1);
  ASSERT_EQ(Challenges::recordedEvents.size(), 1u);
  EXPECT_FALSE(Challenges::recordedEvents[0].counted);
}

TEST(DateTimeTest, CalendarAndTicks) {
  const DateTime start = DateTime::Utc(2023, 9, 18);
  // A tick is 100 nanoseconds, counted from the start of year 1: 738780 days of 864000000000 ticks
  // each.
  EXPECT_EQ(start.ticks, 638305920000000000);  // the platform's ticks of that instant
  EXPECT_EQ(start.kind, DateTimeKind::Utc);
  const DateTime t = DateTime::Utc(2026, 12, 18, 9, 30, 15);
  EXPECT_EQ(t.Year(), 2026);
  EXPECT_EQ(t.Month(), 12);
  EXPECT_EQ(t.Day(), 18);
  EXPECT_EQ(t.Hour(), 9);
  EXPECT_EQ(t.Minute(), 30);
  EXPECT_EQ(t.Second(), 15);
  EXPECT_EQ(t.Date(), DateTime::Utc(2026, 12, 18));
  // Date() drops the time of day, so the difference is the seconds since midnight, 34215 here.
  EXPECT_EQ((t - t.Date()).TotalSeconds(), 9 * 3600 + 30 * 60 + 15);
  EXPECT_EQ(DateTime::Utc(2024, 2, 28).AddDays(1).Day(), 29);  // leap year
  EXPECT_EQ(DateTime::FromTimePoint(start.ToTimePoint()), start);
  // A default time_point is the system clock's epoch, the start of 1970.
  EXPECT_EQ(DateTime::FromTimePoint(std::chrono::system_clock::time_point{}).ticks, DateTime::UnixEpochTicks);
  EXPECT_EQ(DateTime::MinValue().Year(), 1);
  EXPECT_LT(DateTime::MinValue(), start);
  EXPECT_EQ(TimeSpan::FromHours(3).TotalMinutes(), 180);
  // 10 x 60 seconds x 10000000 ticks a second.
  EXPECT_EQ(TimeSpan::FromMinutes(10).ticks, 6'000'000'000);
}

}  // namespace
