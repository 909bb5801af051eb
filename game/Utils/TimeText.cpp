/*
 * Splits time spans into units with integer division and remainders, so leftover parts are
 * dropped, not rounded up.
 */
#include "Utils/TimeText.h"

#include <cstdio>

namespace TimeText {

std::string MinutesSeconds(long long seconds) {
  if (seconds < 0) seconds = 0;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%02lld:%02lld", seconds / 60, seconds % 60);
  return buffer;
}

std::string HoursMinutesSeconds(long long seconds) {
  if (seconds < 0) seconds = 0;
  char buffer[48];
  // 3725 seconds gives 1 hour, 62 % 60 = 2 minutes and 5 seconds: "01:02:05".
  std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return buffer;
}

long long WholeSeconds(TimeSpan span) {
  const long long t = span.ticks;
  const long long q = t / TimeSpan::TicksPerSecond;
  // Integer division cuts towards zero, so a negative remainder needs one less: -1.5 seconds has q
  // = -1 and gives -2, while exactly -1 second stays -1.
  return (t % TimeSpan::TicksPerSecond < 0) ? q - 1 : q;
}

BilingualText SeasonTimeLeft(TimeSpan left) {
  const long long d = left.ticks / TimeSpan::TicksPerDay;
  const long long h = left.ticks / TimeSpan::TicksPerHour % 24;
  const std::string ds = std::to_string(d), hs = std::to_string(h);
  if (d > 1) {
    // A single leftover hour is dropped beside days, so the singular "hora" is needed only in the
    // last return.
    if (h > 1) return {ds + " días y " + hs + " horas", ds + " days and " + hs + " hours"};
    return {ds + " días", ds + " days"};
  }
  if (d == 1) {
    if (h > 1) return {ds + " día y " + hs + " horas", ds + " day and " + hs + " hours"};
    return {ds + " día", ds + " day"};
  }
  if (h >= 2) return {hs + " horas", hs + " hours"};
  return {"1 hora", "1 hour"};
}

}  // namespace TimeText
