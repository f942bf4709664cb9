// The system clock, the fake clock of the tests, and the date and time texts.
#include "platform/clock.h"

#include <time.h>

#include <cstdio>

namespace bourse::platform {

namespace {

constexpr int64_t kMillisPerDay = 86'400'000;

int WeekdayFromDays(int64_t days) {
  // 1970-01-01 was a Thursday (4).
  int64_t w = (days + 4) % 7;
  // C++ remainders keep the dividend's sign, so days before 1970 need the 7 added: day -5 gives
  // -1, which becomes 6, a Saturday.
  return static_cast<int>(w < 0 ? w + 7 : w);
}

// Counts the wall-clock fields as they stand; the UTC offset and the weekday do not enter into it.
int64_t EpochMillis(const LocalTime& t) {
  return DaysFromCivil(t.year, t.month, t.day) * kMillisPerDay +
         ((t.hour * 60LL + t.minute) * 60LL + t.second) * 1000LL + t.hundredths * 10LL;
}

LocalTime FromEpochMillis(int64_t ms) {
  // Rounds down for times before 1970 too, so that the rest is never negative: -1 ms is day -1
  // with 86,399,999 ms left, which reads 23:59:59.99.
  int64_t days = ms >= 0 ? ms / kMillisPerDay : -((-ms + kMillisPerDay - 1) / kMillisPerDay);
  int64_t rest = ms - days * kMillisPerDay;
  CivilDate c = CivilFromDays(days);
  LocalTime t;
  t.year = static_cast<int>(c.year);
  t.month = c.month;
  t.day = c.day;
  t.hour = static_cast<int>(rest / 3'600'000);
  t.minute = static_cast<int>(rest / 60'000 % 60);
  t.second = static_cast<int>(rest / 1000 % 60);
  t.hundredths = static_cast<int>(rest % 1000 / 10);
  t.weekday = WeekdayFromDays(days);
  return t;
}

}  // namespace

int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Years are counted from March, which puts the leap day last: January and February belong to the
  // year before.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years, or 146097 days, and 719468 moves day 0 to 1970-01-01: that date has era 4
  // and doe 135080, and 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

CivilDate CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // The leap days are taken out before dividing, or the last day of a leap year would fall into
  // the next: doe 1460 gives 1459 / 365 = 3, not 4.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (m <= 2), m, d};
}

LocalTime SystemClock::Now() const {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  // The conversion to local time is kept for the whole second, and calls within it renew just the
  // hundredths. Testing for a difference also catches a clock set back.
  if (ts.tv_sec != convertedSecond_) {
    tm parts{};
    localtime_r(&ts.tv_sec, &parts);
    LocalTime& t = converted_;
    t.year = parts.tm_year + 1900;
    t.month = parts.tm_mon + 1;
    t.day = parts.tm_mday;
    t.hour = parts.tm_hour;
    t.minute = parts.tm_min;
    t.second = parts.tm_sec > 59 ? 59 : parts.tm_sec;  // a leap second reads as :59
    t.weekday = parts.tm_wday;
    t.utcOffsetMinutes = static_cast<int>(parts.tm_gmtoff / 60);
    convertedSecond_ = ts.tv_sec;
  }
  LocalTime t = converted_;
  t.hundredths = static_cast<int>(ts.tv_nsec / 10'000'000);
  return t;
}

SteadyTime SystemClock::Steady() const {
  return std::chrono::steady_clock::now();
}

FakeClock::FakeClock(LocalTime start)
    : epochMillis_(EpochMillis(start)), utcOffsetMinutes_(start.utcOffsetMinutes), steady_() {}

LocalTime FakeClock::Now() const {
  LocalTime t = FromEpochMillis(epochMillis_);
  t.utcOffsetMinutes = utcOffsetMinutes_;
  return t;
}

// Steady time stays put: the wall clock jumps without any time having passed.
void FakeClock::Set(const LocalTime& t) {
  epochMillis_ = EpochMillis(t);
  utcOffsetMinutes_ = t.utcOffsetMinutes;
}

void FakeClock::Advance(Millis ms) {
  epochMillis_ += ms.count();
  steady_ += ms;
}

void FakeClock::AdvanceTo(SteadyTime t) {
  // A time already reached changes nothing, so neither clock is turned back here.
  if (t <= steady_) return;
  epochMillis_ += std::chrono::duration_cast<Millis>(t - steady_).count();
  steady_ = t;
}

std::string DateText(const LocalTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.month, t.day, t.year);
  return buf;
}

std::string TimeText(const LocalTime& t) {
  int32_t seconds = SecondsOfDay(t) + (t.hundredths >= 50 ? 1 : 0);
  // Rounding up from 23:59:59.50 gives 86400, which wraps to 00:00:00.
  seconds %= 86'400;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return buf;
}

int32_t SecondsOfDay(const LocalTime& t) {
  return t.hour * 3600 + t.minute * 60 + t.second;
}

int DayOfWeek(int year, int month, int day) {
  return WeekdayFromDays(DaysFromCivil(year, month, day));
}

CalendarDate DaysLater(const CalendarDate& date, int days) {
  // Going through the day count settles month ends and leap years: 2024-02-28 plus 2 is
  // 2024-03-01. Negative days go back.
  const CivilDate c = CivilFromDays(DaysFromCivil(date.year, date.month, date.day) + days);
  return {static_cast<int>(c.year), c.month, c.day};
}

}  // namespace bourse::platform
