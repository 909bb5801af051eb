// Countdown and season time-left texts, written one way everywhere.
#include <gtest/gtest.h>

#include "Utils/TimeText.h"

namespace {

// The largest unit never wraps: 75 minutes and 3 seconds is "75:03" or "01:15:03", and 123 hours
// stays "123:00:00" instead of turning into days. Negative input shows as zero.
TEST(TimeText, ClocksHaveTwoDigitsAndNeverGoNegative) {
  struct Case {
    long long seconds;
    const char* minutesSeconds;
    const char* hoursMinutesSeconds;
  };
  const Case cases[] = {
      {0, "00:00", "00:00:00"},         {7, "00:07", "00:00:07"},
      {42 * 60 + 7, "42:07", "00:42:07"}, {3599, "59:59", "00:59:59"},
      {3600, "60:00", "01:00:00"},      {75 * 60 + 3, "75:03", "01:15:03"},
      {86399, "1439:59", "23:59:59"},   {123 * 3600, "7380:00", "123:00:00"},
      {-1, "00:00", "00:00:00"},        {-86400, "00:00", "00:00:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TimeText::MinutesSeconds(c.seconds), c.minutesSeconds) << c.seconds;
    EXPECT_EQ(TimeText::HoursMinutesSeconds(c.seconds), c.hoursMinutesSeconds) << c.seconds;
  }
}

// Rounding goes towards minus infinity. One tick below zero gives -1, where plain integer division
// would give 0.
TEST(TimeText, WholeSecondsRoundDown) {
  EXPECT_EQ(TimeText::WholeSeconds(TimeSpan(0)), 0);
  EXPECT_EQ(TimeText::WholeSeconds(TimeSpan(TimeSpan::TicksPerSecond - 1)), 0);
  EXPECT_EQ(TimeText::WholeSeconds(TimeSpan::FromMinutes(10)), 600);
  EXPECT_EQ(TimeText::WholeSeconds(TimeSpan(-1)), -1);
}

// From one day up the text shows days, and adds the hours only when at least 2 are left over: 2
// days 1 hour reads "2 days". Below a day it shows whole hours rounded down, so 1:59 is "1 hour",
// but never less than one, even at zero or past the end.
TEST(TimeText, SeasonTimeLeftInDaysAndHours) {
  auto left = [](int days, int hours, int minutes = 0) {
    return TimeSpan::FromDays(days) + TimeSpan::FromHours(hours) + TimeSpan::FromMinutes(minutes);
  };
  struct Case {
    TimeSpan span;
    const char* spanish;
    const char* english;
  };
  const Case cases[] = {
      {left(3, 5), "3 días y 5 horas", "3 days and 5 hours"},
      {left(6, 23, 59), "6 días y 23 horas", "6 days and 23 hours"},
      {left(2, 1), "2 días", "2 days"},
      {left(2, 0), "2 días", "2 days"},
      {left(1, 5), "1 día y 5 horas", "1 day and 5 hours"},
      {left(1, 1), "1 día", "1 day"},
      {left(0, 5), "5 horas", "5 hours"},
      {left(0, 2), "2 horas", "2 hours"},
      {left(0, 1, 59), "1 hora", "1 hour"},
      {left(0, 0, 1), "1 hora", "1 hour"},
      {left(0, 0), "1 hora", "1 hour"},
      {-left(0, 3), "1 hora", "1 hour"},  // the season ended while the screen was closed
  };
  for (const Case& c : cases) {
    const BilingualText text = TimeText::SeasonTimeLeft(c.span);
    // The English text labels a failing row, since the span itself is not printed.
    EXPECT_EQ(text.spanish, c.spanish) << c.english;
    EXPECT_EQ(text.english, c.english);
  }
}

}  // namespace
