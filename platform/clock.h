// The clock: local date and time for the texts the program writes, and a
// monotonic clock for waits. Injectable, so tests can run any date and time.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace bourse::platform {

using SteadyTime = std::chrono::steady_clock::time_point;
using Millis = std::chrono::milliseconds;

// A day of the calendar.
struct CalendarDate {
  int year = 2026;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
};

struct LocalTime {
  int year = 2026;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
  int weekday = 4;           // 0 Sunday .. 6 Saturday
  int utcOffsetMinutes = 0;  // how far the local time is ahead of UTC
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime Now() const = 0;
  virtual SteadyTime Steady() const = 0;
};

// The local time of the system's clock. A visit asks for it several times
// a key; the conversion to the local zone is made once a second and kept
// (the zone's offset changes only on a whole second).
class SystemClock final : public Clock {
 public:
  LocalTime Now() const override;
  SteadyTime Steady() const override;

 private:
  mutable int64_t convertedSecond_ = INT64_MIN;  // the time_t of `converted_`
  mutable LocalTime converted_;                  // that second in local time
};

// A clock that stands still until a test moves it. Moving it moves the wall
// clock and the monotonic clock together.
class FakeClock final : public Clock {
 public:
  explicit FakeClock(LocalTime start = {});
  LocalTime Now() const override;
  SteadyTime Steady() const override { return steady_; }
  void Set(const LocalTime& t);
  void Advance(Millis ms);
  void AdvanceTo(SteadyTime t);

 private:
  int64_t epochMillis_;   // local wall time as milliseconds since 1970-01-01 00:00 (no zone)
  int utcOffsetMinutes_;  // the zone's offset, as set
  SteadyTime steady_;
};

// 12-20-2026
std::string DateText(const LocalTime& t);
// 14:05:09; hundredths of 50 or more round the seconds up.
std::string TimeText(const LocalTime& t);
// hours * 3600 + minutes * 60 + seconds of the clock (not rounded).
int32_t SecondsOfDay(const LocalTime& t);
// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int64_t year, int month, int day);
struct CivilDate {
  int64_t year;
  int month;
  int day;
};
CivilDate CivilFromDays(int64_t days);

// Day of the week for a calendar date: 0 Sunday .. 6 Saturday.
int DayOfWeek(int year, int month, int day);
// The date `days` days after (before, for a negative number) a date.
CalendarDate DaysLater(const CalendarDate& date, int days);

}  // namespace bourse::platform
