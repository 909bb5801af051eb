/*
 * Checks how game events become challenge progress. An EL_ operation logs its call in
 * EventListenersChallenges::calls, then sends its amount to each challenge kind it feeds, and
 * every such step leaves a ChallengeEvent in Challenges::recordedEvents. Progress moves only once
 * the game state has a server time, so tests that expect progress call StartClock first. Without a
 * game state the flow stops after the call log. The later tests compare the feed table given by
 * Operations and TypesFed with the full list of kinds and with what the calls really send.
 */
#include <gtest/gtest.h>

#include <eng/core.h>
#include <map>
#include <set>

#include "Managers/EstadoJuego.h"
#include "Utils/EventListenersChallenges.h"

namespace {

using T = ChallengeTypes;

// Gives each test a fresh engine and one EstadoJuego whose server time is not set yet, which is
// the state in which nothing counts.
class ChallengeEventsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Engine::Reset();
    EstadoJuego::persistentDataPath = ::testing::TempDir();
    // The hooks are static and outlive an engine reset, so they are cleared before the component
    // is created; one left by another test could run otherwise.
    EstadoJuego::onLoad = nullptr;
    EstadoJuego::onSave = nullptr;
    state = eng::GameObject::Create("EstadoJuego")->AddComponent<EstadoJuego>();
  }
  void TearDown() override {
    eng::Engine::Reset();
    EstadoJuego::persistentDataPath.clear();
  }
  // Any set time will do for these tests; what matters is that the clock has been read.
  void StartClock() { state->serverTime = DateTime::Utc(2024, 5, 1, 8); }
  // The type must be one the state's list holds, because the result is dereferenced unchecked.
  int Progress(ChallengeTypes type) { return state->challenges.GetChallengeByType(type)->CurrentAmount; }
  // The progress of every challenge that has some.
  std::map<ChallengeTypes, int> AllProgress() {
    // Kinds at zero are left out, so comparing the whole map with an expected one also proves that
    // no other kind moved.
    std::map<ChallengeTypes, int> out;
    for (const Challenge& c : state->challenges.challenges)
      if (c.CurrentAmount != 0) out[c.ChallengeType] = c.CurrentAmount;
    return out;
  }

  // Belongs to the engine's object, not to the fixture, so it must not be used after
  // Engine::Reset.
  EstadoJuego* state = nullptr;
};

TEST_F(ChallengeEventsTest, KillsFeedEveryKillTier) {
  StartClock();
  EventListenersChallenges::EL_KillUnits(12);
  EventListenersChallenges::EL_WinBattles(1);
  const std::map<ChallengeTypes, int> expected{
      {T::KILL_25_UNITS, 12},  {T::KILL_50_UNITS, 12},  {T::KILL_100_UNITS, 12}, {T::KILL_400_UNITS, 12},
      {T::KILL_500_UNITS, 12}, {T::KILL_600_UNITS, 12}, {T::WIN_20_BATTLES, 1},  {T::WIN_100_BATTLES, 1},
  };
  EXPECT_EQ(AllProgress(), expected);
  EXPECT_EQ(state->saveRequests, 0);  // the caller saves

  const std::vector<EventListenersChallenges::Call> calls{{"EL_KillUnits", 12}, {"EL_WinBattles", 1}};
  EXPECT_EQ(EventListenersChallenges::calls, calls);
  // Six kill tiers plus two win tiers make 8 events. They come in call order, so indexes 0 to 5
  // are the kills and the wins follow.
  ASSERT_EQ(Challenges::recordedEvents.size(), 8u);
  EXPECT_EQ(Challenges::recordedEvents[0], (ChallengeEvent{T::KILL_25_UNITS, 12, true}));
  EXPECT_EQ(Challenges::recordedEvents[5], (ChallengeEvent{T::KILL_600_UNITS, 12, true}));
}

// A doubled collection is reported as two calls, one plain and one double. The plain kinds end at
// 1, not 2, which shows that the double operation feeds just its own two kinds.
TEST_F(ChallengeEventsTest, ADoubledBankCollection) {
  StartClock();
  EventListenersChallenges::EL_CollectMoneyBank(1);
  EventListenersChallenges::EL_CollectDoubleMoneyBank(1);
  EventListenersChallenges::EL_CollectCoins(3000);
  const std::map<ChallengeTypes, int> expected{
      {T::COLLECT_MONEY_BANK, 1},         {T::COLLECT_MONEY_BANK_3, 1},         {T::COLLECT_MONEY_BANK_20, 1},
      {T::COLLECT_DOUBLE_MONEY_BANK_2, 1}, {T::COLLECT_DOUBLE_MONEY_BANK_10, 1}, {T::COLLECT_50000_COINS, 3000},
      {T::COLLECT_60000_COINS, 3000},     {T::COLLECT_70000_COINS, 3000},       {T::COLLECT_80000_COINS, 3000},
      {T::COLLECT_250000_COINS, 3000},    {T::COLLECT_400000_COINS, 3000},
  };
  EXPECT_EQ(AllProgress(), expected);
}

// StartClock is left out on purpose. Both calls still reach the call log, but their events are
// marked as not counted and no progress moves.
TEST_F(ChallengeEventsTest, BeforeTheFirstClockReadingNothingCounts) {
  EventListenersChallenges::EL_KillUnits(12);
  EventListenersChallenges::EL_UpgradeUnit(1);
  EXPECT_TRUE(AllProgress().empty());
  EXPECT_EQ(EventListenersChallenges::calls.size(), 2u);
  for (const ChallengeEvent& e : Challenges::recordedEvents) EXPECT_FALSE(e.counted);
}

TEST_F(ChallengeEventsTest, WithoutAGameStateTheCallIsOnlyRecorded) {
  // The reset takes the state made in SetUp with it, so the operation finds a null
  // EstadoJuego::estadoJuego and records no challenge event.
  eng::Engine::Reset();
  ASSERT_EQ(EstadoJuego::estadoJuego.get(), nullptr);
  EventListenersChallenges::EL_UpgradeSpell(1);
  EXPECT_EQ(EventListenersChallenges::calls, (std::vector<EventListenersChallenges::Call>{{"EL_UpgradeSpell", 1}}));
  EXPECT_TRUE(Challenges::recordedEvents.empty());
}

TEST_F(ChallengeEventsTest, UpgradeEventsOfTheRecordsAndCatalogs) {
  StartClock();
  EventListenersChallenges::EL_UpgradeUnit(1);
  EventListenersChallenges::EL_UpgradeTraining(1);
  EventListenersChallenges::EL_UpgradeSpell(1);
  EventListenersChallenges::EL_UpgradeFortress(1);
  for (T t : {T::UPGRADE_UNIT, T::UPGRADE_UNIT_1, T::UPGRADE_UNIT_3, T::UPGRADE_UNIT_10, T::UPGRADE_UNIT_20,
              T::UPGRADE_TRAINING, T::UPGRADE_TRAINING_2, T::UPGRADE_TRAINING_3, T::UPGRADE_TRAINING_10,
              T::UPGRADE_TRAINING_15, T::UPGRADE_SPELL, T::UPGRADE_SPELL_2, T::UPGRADE_SPELL_6, T::UPGRADE_FORTRESS,
              T::UPGRADE_FORTRESS_2, T::UPGRADE_FORTRESS_6, T::UPGRADE_FORTRESS_10})
    EXPECT_EQ(Progress(t), 1) << int(t);
  // The loop proves that the 17 listed kinds moved; this count proves that nothing else did.
  EXPECT_EQ(AllProgress().size(), 17u);
}

// Every challenge kind is fed by exactly one operation, except the ten kinds
// that their owners report directly.
TEST_F(ChallengeEventsTest, EveryKindHasExactlyOneFeed) {
  // Kinds no EL_ operation may feed. If one of them also gained a feed, its progress would be
  // counted from two places.
  const std::set<T> direct{T::UPGRADE_CAPACITY_BANK,  T::UPGRADE_INCOME_BANK,   T::ORACLES_PLAY,
                           T::ORACLES_REACH_ROUND_5,  T::ORACLES_REACH_ROUND_10, T::ORACLES_REACH_ROUND_15,
                           T::BUY_AVATAR,             T::DEFEAT_BONUS_LEVEL,     T::DEFEAT_BOSS,
                           T::USE_GOOD_LUCK_MESSAGE,  T::USE_REVENGE_MESSAGE,    T::USE_WELL_PLAYED_MESSAGE,
                           T::SHARE_ONLINE_CODE,      T::DAILY_REWARD_5};
  std::map<T, int> feeds;
  const auto operations = EventListenersChallenges::Operations();
  // Pinned, so adding or removing an operation means changing this number too.
  EXPECT_EQ(operations.size(), 34u);
  for (const std::string& op : operations) {
    EXPECT_FALSE(EventListenersChallenges::TypesFed(op).empty()) << op;
    for (T t : EventListenersChallenges::TypesFed(op)) ++feeds[t];
  }
  for (int v = 0; v < NUM_CHALLENGE_TYPES; ++v) {
    const T t = T(v);
    // feeds[t] creates a zero entry for a kind that nothing feeds, so a forgotten kind shows up as
    // 0 against the expected 1, and a kind fed twice as 2.
    EXPECT_EQ(feeds[t], direct.count(t) ? 0 : 1) << v;
  }
  EXPECT_TRUE(EventListenersChallenges::TypesFed("EL_Nothing").empty());
}

// Calling each operation feeds just the kinds it names, in order.
TEST_F(ChallengeEventsTest, EachOperationForwardsItsAmountInOrder) {
  StartClock();
  using Op = void (*)(int);
  const std::pair<const char*, Op> ops[] = {
      {"EL_InvokeUnits", &EventListenersChallenges::EL_InvokeUnits},
      {"EL_InvokeSpells", &EventListenersChallenges::EL_InvokeSpells},
      {"EL_UseTimeElixir", &EventListenersChallenges::EL_UseTimeElixir},
      {"EL_PlayAbyss", &EventListenersChallenges::EL_PlayAbyss},
      {"EL_DefeatWave", &EventListenersChallenges::EL_DefeatWave},
      {"EL_AdsWatchVideo", &EventListenersChallenges::EL_AdsWatchVideo},
      {"EL_AdsSpendsCoins", &EventListenersChallenges::EL_AdsSpendsCoins},
      {"EL_LevelUpBattlePass", &EventListenersChallenges::EL_LevelUpBattlePass},
      {"EL_WinBattlesWithouthDamage", &EventListenersChallenges::EL_WinBattlesWithouthDamage},
  };
  for (auto [name, op] : ops) {
    // Cleared on each pass, so the events compared below come from this operation alone.
    Challenges::recordedEvents.clear();
    // An amount of 3 tells a forwarded value from a fixed step of 1.
    op(3);
    std::vector<T> fed;
    for (const ChallengeEvent& e : Challenges::recordedEvents) {
      EXPECT_EQ(e.amount, 3);
      fed.push_back(e.eventType);
    }
    EXPECT_EQ(fed, EventListenersChallenges::TypesFed(name)) << name;
  }
  // The loop compares the class with its own table, so one list is written out here as an
  // independent check.
  EXPECT_EQ(EventListenersChallenges::TypesFed("EL_DefeatWave"),
            (std::vector<T>{T::DEFEAT_WAVE, T::DEFEAT_WAVE_2, T::DEFEAT_WAVE_5, T::DEFEAT_WAVE_10}));
}

}  // namespace
