/*
 * Checks the game clock: a first reading stores the device time and the realtime counter, and the
 * current time is then that stored time plus the whole seconds counted since. Season numbers come
 * from the stored reading, while the start of the next season follows the running clock. The first
 * reading of a run also rolls the daily and seasonal state over and saves once; later readings
 * only call back. The remaining tests cover the reading coroutine and the replacement of an old
 * challenge book on load.
 */
#include "ProgressionFixture.h"

namespace {

using GameClockTest = ProgressionTest;

TEST_F(GameClockTest, SeasonNumbersAtGivenInstants) {
  struct Case {
    DateTime at;
    const char* season;
  };
  // The number is the weeks elapsed since the start, rounded up. The last case lies 1187 days and
  // 9 hours after it, about 169.6 weeks, which gives 170.
  const Case cases[] = {
      {DateTime::Utc(2023, 9, 18), "0"},      // the start instant itself
      {DateTime::Utc(2023, 9, 17, 12), "0"},  // before the start: no "-0"
      {DateTime::Utc(2023, 9, 18, 0, 0, 1), "1"}, {DateTime::Utc(2023, 9, 24, 23, 59, 59), "1"},
      {DateTime::Utc(2023, 9, 25), "1"},  // a Monday 00:00 ends its season
      {DateTime::Utc(2023, 9, 25, 0, 0, 1), "2"}, {DateTime::Utc(2026, 12, 18, 9), "170"},
  };
  for (const Case& c : cases) {
    state->serverTime = c.at;
    EXPECT_EQ(state->NumSeason(), c.season) << c.at.Year() << "-" << c.at.Month() << "-" << c.at.Day();
  }
}

TEST_F(GameClockTest, TheSeasonFollowsTheFirstReadingAndTheNextSeasonTheRunningClock) {
  device = DateTime::Utc(2023, 9, 24, 23, 59);
  ReadClock();
  EXPECT_EQ(state->GetFirstDayOfNextSeason(), DateTime::Utc(2023, 9, 25));
  Wait(60);  // 2023-09-25 00:00:00 still ends season 1
  EXPECT_EQ(state->GetFirstDayOfNextSeason(), DateTime::Utc(2023, 9, 25));
  Wait(1);
  // The running clock is now one second into season 2, but the number still comes from the reading
  // at 23:59 the day before.
  EXPECT_EQ(state->NumSeason(), "1");
  EXPECT_EQ(state->GetFirstDayOfNextSeason(), DateTime::Utc(2023, 10, 2));

  state->serverTime = DateTime::Utc(2023, 9, 20, 12);
  // The counter base must move with the stored time; otherwise the 61 seconds already waited would
  // be added to the new date.
  state->realtimeSinceGetDate = int(realtime);
  EXPECT_EQ(state->GetFirstDayOfNextSeason(), DateTime::Utc(2023, 9, 25));
}

TEST_F(GameClockTest, UnsetClockHasNoTimeNoSeasonAndNoNextSeason) {
  EXPECT_FALSE(state->GetCurrentTime());
  EXPECT_FALSE(state->GetFirstDayOfNextSeason());
  EXPECT_EQ(state->NumSeason(), "");
  EXPECT_FALSE(errors.empty());
}

TEST_F(GameClockTest, TheRunningClockIgnoresTheDeviceClockAndMovesInWholeSeconds) {
  const DateTime first = device;
  ReadClock();
  device = DateTime::Utc(2030, 1, 1);  // the player changes the device clock
  Wait(600);
  EXPECT_EQ(state->GetCurrentTime(), first + TimeSpan::FromSeconds(600));

  // The counter is rounded to the nearest second, halves to the even one.
  struct Case {
    double realtime;
    int secondsAfterReading;
  };
  // The reading was taken with the counter base at 0, so each expected offset is simply the
  // rounded counter.
  const Case cases[] = {{600.4, 600}, {600.5, 600}, {601.5, 602}, {602.5, 602}, {602.6, 603}};
  for (const Case& c : cases) {
    realtime = c.realtime;
    EXPECT_EQ(state->GetCurrentTime(), first + TimeSpan::FromSeconds(c.secondsAfterReading)) << c.realtime;
  }
}

TEST_F(GameClockTest, RoundingHalvesToEven) {
  // The negative halves show that ties go to the even neighbour: -0.5 moves towards zero, but -1.5
  // moves away from it.
  const std::pair<double, int> cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {2.4, 2}, {2.6, 3}, {-0.5, 0}, {-1.5, -2}};
  for (const auto& [value, rounded] : cases) EXPECT_EQ(EstadoJuego::RoundHalfToEven(value), rounded) << value;
}

TEST_F(GameClockTest, ReadingTakesTheRealtimeCounterRoundedHalfToEven) {
  realtime = 2.5;
  ReadClock();
  EXPECT_EQ(state->realtimeSinceGetDate, 2);
  EXPECT_EQ(state->serverTime, device);
  realtime = 3.5;  // rounds to 4: two whole seconds after the reading
  // Base and present are rounded separately, so one second of counter shows as two here: 4 - 2.
  EXPECT_EQ(state->GetCurrentTime(), device + TimeSpan::FromSeconds(2));
}

TEST_F(GameClockTest, FirstReadingRollsEverythingOverAndSavesOnce) {
  UseSmallCatalogs();
  // What the save sees: everything already rolled over.
  bool rolledAtSave = false;
  // The hook looks at the state during the save itself. Checks made after the reading could not
  // tell a roll-over done before the save from one done after it, which would be missing from the
  // saved data.
  EstadoJuego::onSave = [&] {
    EstadoJuego& s = *EstadoJuego::estadoJuego;
    rolledAtSave = s.battlePass.id == std::optional<std::string>(s.NumSeason()) &&
                   s.challenges.GetAllActiveChallenges().size() == 16 && s.dailyRewards.lastConnectionDate &&
                   s.bank.partialCollectionDate == s.serverTime;
  };
  // A count other than zero, so that the daily reset is visible.
  state->numDailyGamesOracles = 3;
  ReadClock();

  EXPECT_EQ(state->saveRequests, 1);
  EXPECT_TRUE(rolledAtSave);
  // The day id is day, month and year as digits, so 1 May 2024 gives 01052024.
  EXPECT_EQ(state->challenges.idDays, "01052024");
  EXPECT_EQ(state->challenges.idSeason, state->NumSeason());
  EXPECT_EQ(state->numDailyGamesOracles, 0);
  EXPECT_EQ(state->dailyRewards.lastConnectionDate, DateTime::Utc(2024, 5, 1));
  // The bank keeps the hour of the reading, while the daily track above keeps only the date.
  EXPECT_EQ(state->bank.lastCollectionDate, DateTime::Utc(2024, 5, 1, 10));
}

TEST_F(GameClockTest, LaterReadingsOfTheRunOnlyCallBack) {
  ReadClock();
  // A copy, so the later comparison is with the book as it stood before the second reading.
  const Challenges book = state->challenges;
  state->battlePass.actualLevel = 7;
  state->battlePass.id = "old";  // would reset if checked again
  Wait(3600 * 20);               // the run passes midnight

  ReadClock();
  EXPECT_EQ(state->saveRequests, 1);
  EXPECT_EQ(state->battlePass.actualLevel, 7);
  EXPECT_EQ(state->challenges.idDays, book.idDays);
  EXPECT_EQ(state->challenges.GetAllActiveChallenges().size(), book.GetAllActiveChallenges().size());

  // The testing panel clears the clock: the next reading rolls over again.
  NewRunAt(device + TimeSpan::FromDays(1));
  EXPECT_EQ(state->saveRequests, 2);
  EXPECT_EQ(state->battlePass.actualLevel, 0);
  EXPECT_EQ(state->challenges.idDays, "02052024");
}

TEST_F(GameClockTest, TheReadingRoutineEndsOneFrameAfterItsFirstStep) {
  int calls = 0;
  // The callback adds 1 for success and 100 for failure, so a total of 1 proves exactly one
  // successful call. It runs within the first step, before StartCoroutine returns.
  eng::Coroutine routine = state->StartCoroutine(state->GetServerTime([&](bool ok) { calls += ok ? 1 : 100; }));
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(routine.IsRunning());
  eng::Engine::RunFrames(1);
  EXPECT_FALSE(routine.IsRunning());
  EXPECT_EQ(calls, 1);
}

TEST_F(GameClockTest, LoadingAnOldBookWithFourActiveChallengesReplacesIt) {
  // A full book has 16 active challenges. One loaded with 4 is replaced by a fresh book with empty
  // ids and nothing active, while one with 16 must come through untouched.
  for (const std::size_t activeCount : {std::size_t(4), std::size_t(16)}) {
    EstadoJuego::onLoad = [&](EstadoJuego& s) {
      s.challenges = Challenges("01012024", "17");
      for (std::size_t i = 0; i < activeCount; ++i) s.challenges.challenges[i].Active = true;
      return true;
    };
    state->Cargar();
    if (activeCount == 4) {
      EXPECT_TRUE(state->challenges.idDays.empty());
      EXPECT_TRUE(state->challenges.GetAllActiveChallenges().empty());
      EXPECT_EQ(state->challenges.challenges.size(), 122u);
    } else {
      EXPECT_EQ(state->challenges.idDays, "01012024");
      EXPECT_EQ(state->challenges.GetAllActiveChallenges().size(), 16u);
    }
  }
}

}  // namespace
