/*
 * Does date arithmetic on plain 64-bit tick counts and works out calendar fields only when asked
 * for them. Subtracting two DateTime values gives a TimeSpan, and adding a TimeSpan to a DateTime
 * gives a DateTime of the same kind. The calendar and std::chrono conversions shift by
 * UnixEpochTicks, because chrono counts from 1970 and the ticks from year 1. The kind is a label
 * carried along: nothing here converts between time zones.
 */
#pragma once
#include <chrono>
#include <compare>
#include <cstdint>
#include <string>

// A span of time in ticks of 100 ns, the unit the save file stores.
struct TimeSpan {
  static constexpr std::int64_t TicksPerSecond = 10'000'000;
  static constexpr std::int64_t TicksPerMinute = 60 * TicksPerSecond;
  static constexpr std::int64_t TicksPerHour = 60 * TicksPerMinute;
  static constexpr std::int64_t TicksPerDay = 24 * TicksPerHour;

  std::int64_t ticks = 0;

  constexpr TimeSpan() = default;
  constexpr explicit TimeSpan(std::int64_t t) : ticks(t) {}

  // The cast drops a fraction of a tick toward zero. FromSeconds(0.25) gives 2,500,000 ticks.
  static constexpr TimeSpan FromSeconds(double s) { return TimeSpan(std::int64_t(s * TicksPerSecond)); }
  static constexpr TimeSpan FromMinutes(double m) { return TimeSpan(std::int64_t(m * TicksPerMinute)); }
  static constexpr TimeSpan FromHours(double h) { return TimeSpan(std::int64_t(h * TicksPerHour)); }
  static constexpr TimeSpan FromDays(double d) { return TimeSpan(std::int64_t(d * TicksPerDay)); }

  constexpr double TotalSeconds() const { return double(ticks) / TicksPerSecond; }
  constexpr double TotalMinutes() const { return double(ticks) / TicksPerMinute; }
  constexpr double TotalHours() const { return double(ticks) / TicksPerHour; }
  // Keeps the fraction and the sign: 36 hours give 1.5, so a caller that needs whole days has to
  // round the result itself.
  constexpr double TotalDays() const { return double(ticks) / TicksPerDay; }

  constexpr TimeSpan operator+(TimeSpan o) const { return TimeSpan(ticks + o.ticks); }
  constexpr TimeSpan operator-(TimeSpan o) const { return TimeSpan(ticks - o.ticks); }
  constexpr TimeSpan operator-() const { return TimeSpan(-ticks); }
  constexpr auto operator<=>(const TimeSpan&) const = default;
};

enum class DateTimeKind : int { Unspecified = 0, Utc = 1, Local = 2 };

// A date and time as ticks of 100 ns since 0001-01-01 00:00:00 plus a kind,
// the form the save file stores. Comparisons look at the ticks only.
struct DateTime {
  // Ticks from 0001-01-01 to 1970-01-01.
  static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;

  std::int64_t ticks = 0;
  DateTimeKind kind = DateTimeKind::Unspecified;

  constexpr DateTime() = default;
  constexpr explicit DateTime(std::int64_t t, DateTimeKind k = DateTimeKind::Unspecified) : ticks(t), kind(k) {}

  // The earliest date (zero ticks).
  static constexpr DateTime MinValue() { return DateTime(); }

  static DateTime FromTimePoint(std::chrono::system_clock::time_point tp, DateTimeKind k = DateTimeKind::Utc) {
    using namespace std::chrono;
    // The length of a system_clock tick depends on the platform, so the reading is first brought
    // to 100 ns units; anything finer is dropped.
    const auto hundredNs = duration_cast<duration<std::int64_t, std::ratio<1, 10'000'000>>>(tp.time_since_epoch());
    return DateTime(UnixEpochTicks + hundredNs.count(), k);
  }
  std::chrono::system_clock::time_point ToTimePoint() const {
    using namespace std::chrono;
    const duration<std::int64_t, std::ratio<1, 10'000'000>> d(ticks - UnixEpochTicks);
    return system_clock::time_point(duration_cast<system_clock::duration>(d));
  }
  static DateTime UtcNow() { return FromTimePoint(std::chrono::system_clock::now(), DateTimeKind::Utc); }

  // A calendar date and time of day.
  static DateTime Create(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                         DateTimeKind k = DateTimeKind::Unspecified) {
    using namespace std::chrono;
    // The month must be 1 to 12. A day past the end of the month runs on into the next one, so 30
    // February 2024 becomes 1 March 2024.
    const sys_days d = year_month_day{std::chrono::year(year), std::chrono::month(unsigned(month)),
                                      std::chrono::day(unsigned(day))};
    const std::int64_t days = d.time_since_epoch().count();
    // The time parts are added as spans with no range check, so larger values carry over: hour 25
    // lands at 01:00 on the following day.
    return DateTime(UnixEpochTicks + days * TimeSpan::TicksPerDay + hour * TimeSpan::TicksPerHour +
                        minute * TimeSpan::TicksPerMinute + second * TimeSpan::TicksPerSecond,
                    k);
  }
  static DateTime Utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return Create(year, month, day, hour, minute, second, DateTimeKind::Utc);
  }

  // The same day at 00:00, same kind.
  DateTime Date() const { return DateTime(ticks - FloorMod(ticks, TimeSpan::TicksPerDay), kind); }
  // The floor modulo keeps this from 0 to just under 24 hours, even when arithmetic has moved the
  // ticks below zero.
  TimeSpan TimeOfDay() const { return TimeSpan(FloorMod(ticks, TimeSpan::TicksPerDay)); }
  int Year() const { return int(Ymd().year()); }
  int Month() const { return int(unsigned(Ymd().month())); }
  int Day() const { return int(unsigned(Ymd().day())); }
  int Hour() const { return int(TimeOfDay().ticks / TimeSpan::TicksPerHour); }
  // Whole minutes since midnight, reduced to the current hour: 13:45 is minute 825, and 825 % 60
  // is 45.
  int Minute() const { return int(TimeOfDay().ticks / TimeSpan::TicksPerMinute % 60); }
  int Second() const { return int(TimeOfDay().ticks / TimeSpan::TicksPerSecond % 60); }

  DateTime AddSeconds(double s) const { return *this + TimeSpan::FromSeconds(s); }
  DateTime AddMinutes(double m) const { return *this + TimeSpan::FromMinutes(m); }
  DateTime AddHours(double h) const { return *this + TimeSpan::FromHours(h); }
  DateTime AddDays(double d) const { return *this + TimeSpan::FromDays(d); }

  constexpr DateTime operator+(TimeSpan s) const { return DateTime(ticks + s.ticks, kind); }
  constexpr DateTime operator-(TimeSpan s) const { return DateTime(ticks - s.ticks, kind); }
  constexpr TimeSpan operator-(const DateTime& o) const { return TimeSpan(ticks - o.ticks); }
  constexpr bool operator==(const DateTime& o) const { return ticks == o.ticks; }
  constexpr std::strong_ordering operator<=>(const DateTime& o) const { return ticks <=> o.ticks; }

 private:
  static constexpr std::int64_t FloorMod(std::int64_t a, std::int64_t b) {
    // The C++ remainder takes the sign of a, so -1 % 10 is -1; adding b makes it 9. The result
    // stays within 0 to b - 1 as long as b is positive.
    const std::int64_t m = a % b;
    return m < 0 ? m + b : m;
  }
  std::chrono::year_month_day Ymd() const {
    using namespace std::chrono;
    // Taking off the remainder first makes the division exact, so days before 1970 round down and
    // not toward zero: one tick before the epoch gives day -1, 31 December 1969, where a plain
    // division would give day 0.
    const std::int64_t days = (ticks - UnixEpochTicks - FloorMod(ticks - UnixEpochTicks, TimeSpan::TicksPerDay)) /
                              TimeSpan::TicksPerDay;
    return year_month_day{sys_days{std::chrono::days{days}}};
  }
};
