#pragma once
// How every countdown and time-left text of the game is written. One place, so
// the battle's clock, the shop's next video, the training rooms, the daily
// challenges and the season's end all read alike.
#include <string>

#include "Domain/DateTime.h"
#include "Utils/BilingualText.h"

namespace TimeText {

// "mm:ss" of whole seconds, two digits each; minutes past 59 keep counting
// ("75:03"); a negative span reads "00:00".
std::string MinutesSeconds(long long seconds);
// "hh:mm:ss", two digits each; hours past 99 keep their digits ("123:00:00");
// a negative span reads "00:00:00".
std::string HoursMinutesSeconds(long long seconds);
// Whole seconds of a span, rounded down (a negative span gives a negative count).
long long WholeSeconds(TimeSpan span);

// The time left in the weekly season, in whole days d and the hours h past them:
//   d > 1, h > 1   "3 días y 5 horas"  "3 days and 5 hours"
//   d > 1, h <= 1  "2 días"            "2 days"
//   d = 1, h > 1   "1 día y 5 horas"   "1 day and 5 hours"
//   d = 1, h <= 1  "1 día"             "1 day"
//   d < 1, h >= 2  "5 horas"           "5 hours"
//   d < 1, h < 2   "1 hora"            "1 hour"   (an ended season too)
BilingualText SeasonTimeLeft(TimeSpan left);

}  // namespace TimeText
