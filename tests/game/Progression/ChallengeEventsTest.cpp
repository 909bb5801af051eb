/*
 * Checks how event operations turn into challenge progress: which kinds each operation feeds, with
 * what amount, and when a report has no effect. The first test only walks the operation tables,
 * while the others call the operations and read back the progress or the call records. A test that
 * expects progress must read the clock first.
 */
#include <set>

#include "ProgressionFixture.h"

namespace {

using T = ChallengeTypes;
using ChallengeEventsTest = ProgressionTest;

// The kinds that their owners report directly, with no fan-out operation.
const std::set<T> kDirect{T::UPGRADE_CAPACITY_BANK,
                          T::UPGRADE_INCOME_BANK,
                          T::ORACLES_PLAY,
                          T::ORACLES_REACH_ROUND_5,
                          T::ORACLES_REACH_ROUND_10,
                          T::ORACLES_REACH_ROUND_15,
                          T::BUY_AVATAR,
                          T::DEFEAT_BONUS_LEVEL,
                          T::DEFEAT_BOSS,
                          T::USE_GOOD_LUCK_MESSAGE,
                          T::USE_REVENGE_MESSAGE,
                          T::USE_WELL_PLAYED_MESSAGE,
                          T::SHARE_ONLINE_CODE,
                          T::DAILY_REWARD_5};

TEST_F(ChallengeEventsTest, EveryKindIsFedByExactlyOneOperationOrByItsOwner) {
  std::map<T, int> feeders;
  for (const std::string& op : EventListenersChallenges::Operations())
    for (T t : EventListenersChallenges::TypesFed(op)) ++feeders[t];
  // Walking the whole enum also catches a kind that nothing feeds: operator[] gives it 0, which
  // passes only for the kinds in kDirect.
  for (int v = 0; v < NUM_CHALLENGE_TYPES; ++v) {
    const T t = T(v);
    EXPECT_EQ(feeders[t], kDirect.count(t) ? 0 : 1) << "challenge kind " << v;
  }
  // Pins the number of operations, so adding or removing one means changing this number too.
  EXPECT_EQ(EventListenersChallenges::Operations().size(), 34u);
}

TEST_F(ChallengeEventsTest, OperationsForwardTheirAmountUnchanged) {
  ReadClock();
  EventListenersChallenges::EL_InvokeSpells(7);
  EventListenersChallenges::EL_InvokeSpells(0);
  EventListenersChallenges::EL_DefeatWave(3);
  EventListenersChallenges::EL_DefeatWave(-1);
  const std::map<T, int> expected{{T::INVOKE_20_SPELLS, 7},  {T::INVOKE_50_SPELLS, 7}, {T::INVOKE_200_SPELLS, 7},
                                  {T::INVOKE_300_SPELLS, 7}, {T::DEFEAT_WAVE, 2},      {T::DEFEAT_WAVE_2, 2},
                                  {T::DEFEAT_WAVE_5, 2},     {T::DEFEAT_WAVE_10, 2}};
  // The whole map is compared, so a kind fed by mistake fails as well. Waves come to 3 - 1 = 2,
  // and the zero report leaves the spells at 7.
  EXPECT_EQ(AllProgress(), expected);
  EXPECT_EQ(state->saveRequests, 1);  // only the clock reading saved
}

TEST_F(ChallengeEventsTest, ABattleBeforeTheFirstClockReadingChangesNothing) {
  EventListenersChallenges::EL_KillUnits(12);
  EventListenersChallenges::EL_WinBattles(1);
  EventListenersChallenges::EL_CollectCoins(500);
  EXPECT_TRUE(AllProgress().empty());
}

TEST_F(ChallengeEventsTest, TheRecordOfCallsStaysBounded) {
  // Ten calls past the limit force the record to drop entries. The newest call must survive, so
  // trimming may not take from the back.
  for (std::size_t i = 0; i < EventListenersChallenges::MAX_CALLS + 10; ++i) EventListenersChallenges::EL_SpinWheel(1);
  EXPECT_LE(EventListenersChallenges::calls.size(), EventListenersChallenges::MAX_CALLS);
  EXPECT_LE(Challenges::recordedEvents.size(), Challenges::MAX_RECORDED_EVENTS);
  EXPECT_EQ(EventListenersChallenges::calls.back(), (EventListenersChallenges::Call{"EL_SpinWheel", 1}));
}

}  // namespace
