/*
 * Checks the calendar arithmetic and the text forms on fixed dates, then a fake clock moved by
 * hand, then the system clock against the C library. The fake clock holds a wall time and a steady
 * time: Advance and AdvanceTo move both, Set the wall time alone. At takes its weekday from
 * DayOfWeek, so the fake clock's starting times rest on that function too. The zone test changes
 * TZ for the whole process and has to put it back.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>
#include <time.h>

#include <array>
#include <cstdlib>
#include <set>
#include <string>

namespace bourse::platform {
namespace {

LocalTime At(int year, int month, int day, int hour, int minute, int second, int hundredths) {
  LocalTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  t.hundredths = hundredths;
  t.weekday = DayOfWeek(year, month, day);
  return t;
}

// 49 hundredths leave 14:05:09 and 50 make it 14:05:10. The added second carries into minutes and
// hours, and 23:59:59.50 wraps to 00:00:00, not 24:00:00.
TEST(TimeText, HalfASecondOrMoreRoundsTheSecondsUp) {
  struct Case {
    int h, m, s, cs;
    const char* text;
  } cases[] = {
      {14, 5, 9, 0, "14:05:09"},   {14, 5, 9, 49, "14:05:09"},   {14, 5, 9, 50, "14:05:10"},
      {14, 5, 59, 50, "14:06:00"}, {14, 59, 59, 99, "15:00:00"}, {23, 59, 59, 50, "00:00:00"},
      {0, 0, 0, 0, "00:00:00"},
  };
  for (const auto& c : cases) {
    LocalTime t = At(2026, 12, 20, c.h, c.m, c.s, c.cs);
    EXPECT_EQ(TimeText(t), c.text) << c.h << ":" << c.m << ":" << c.s << "." << c.cs;
  }
  // SecondsOfDay drops the hundredths where TimeText rounds: 23 * 3600 + 59 * 60 + 59 is 86399, so
  // the result stays below a full day's 86400.
  EXPECT_EQ(SecondsOfDay(At(2026, 12, 20, 23, 59, 59, 99)), 86399);
}

TEST(DateText, MonthDayAndFourDigitYear) {
  EXPECT_EQ(DateText(At(2026, 12, 20, 0, 0, 0, 0)), "12-20-2026");
  EXPECT_EQ(DateText(At(2027, 1, 5, 0, 0, 0, 0)), "01-05-2027");
}

// Sunday is 0. The dates take in the leap day of a century year, the day after a leap day and the
// day before the epoch.
TEST(DayOfWeek, KnownDates) {
  EXPECT_EQ(DayOfWeek(2026, 12, 21), 1);  // Monday
  EXPECT_EQ(DayOfWeek(2026, 12, 20), 0);
  EXPECT_EQ(DayOfWeek(1970, 1, 1), 4);
  EXPECT_EQ(DayOfWeek(2000, 2, 29), 2);
  EXPECT_EQ(DayOfWeek(2024, 3, 1), 5);
  EXPECT_EQ(DayOfWeek(1969, 12, 31), 3);
}

TEST(DaysLater, CountsAcrossMonthsLeapDaysAndYears) {
  struct Case {
    CalendarDate from;
    int days;
    CalendarDate to;
  } cases[] = {
      {{2026, 12, 23}, -2, {2026, 12, 21}}, {{2026, 12, 28}, 7, {2027, 1, 4}},
      {{2024, 2, 26}, 7, {2024, 3, 4}},     {{2023, 2, 26}, 7, {2023, 3, 5}},
      {{2027, 1, 1}, -4, {2026, 12, 28}},   {{2026, 3, 31}, 0, {2026, 3, 31}},
  };
  for (const Case& c : cases) {
    const CalendarDate d = DaysLater(c.from, c.days);
    // The outer parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((std::array{d.year, d.month, d.day}), (std::array{c.to.year, c.to.month, c.to.day}))
        << c.from.year << "-" << c.from.month << "-" << c.from.day << " + " << c.days;
  }
}

TEST(FakeClock, AdvanceMovesWallAndSteadyAcrossMidnightAndYearEnd) {
  FakeClock clock(At(2026, 12, 31, 23, 59, 59, 0));
  const SteadyTime before = clock.Steady();
  // One second reaches midnight and the new year, and the other half stays as 50 hundredths.
  clock.Advance(Millis(1500));
  LocalTime t = clock.Now();
  EXPECT_EQ(DateText(t), "01-01-2027");
  EXPECT_EQ(SecondsOfDay(t), 0);
  EXPECT_EQ(t.hundredths, 50);
  EXPECT_EQ(t.weekday, 5);
  EXPECT_EQ(clock.Steady() - before, Millis(1500));
}

TEST(FakeClock, SetJumpsTheWallClockOnly) {
  FakeClock clock(At(2026, 12, 20, 10, 0, 0, 0));
  clock.Advance(Millis(2000));
  const SteadyTime steady = clock.Steady();
  clock.Set(At(2026, 12, 21, 8, 30, 0, 0));
  EXPECT_EQ(clock.Steady(), steady);
  EXPECT_EQ(clock.Now().weekday, 1);
  EXPECT_EQ(TimeText(clock.Now()), "08:30:00");
  // The target is a steady time, 60 seconds on, and the wall clock moves by the same span from
  // where Set put it: 08:30:00 to 08:31:00.
  clock.AdvanceTo(steady + Millis(60'000));
  EXPECT_EQ(TimeText(clock.Now()), "08:31:00");
  EXPECT_EQ(clock.Steady(), steady + Millis(60'000));
  clock.AdvanceTo(steady);  // the past: nothing moves
  EXPECT_EQ(TimeText(clock.Now()), "08:31:00");
}

TEST(FakeClock, KeepsTheZoneItWasSetTo) {
  LocalTime start = At(2026, 12, 20, 23, 59, 0, 0);
  start.utcOffsetMinutes = -300;
  FakeClock clock(start);
  clock.Advance(Millis(120'000));
  EXPECT_EQ(clock.Now().utcOffsetMinutes, -300);
  start.utcOffsetMinutes = 330;
  clock.Set(start);
  EXPECT_EQ(clock.Now().utcOffsetMinutes, 330);
}

// The zone's offset is the system's, daylight saving time included.
TEST(SystemClock, TellsTheZonesOffsetFromUtc) {
  const char* old = std::getenv("TZ");
  // The text is copied because setenv may leave getenv's pointer dangling; after that, old only
  // tells whether TZ was set.
  const std::string kept = old != nullptr ? old : "";
  // In TZ the sign counts westwards: XYZ-05:30 lies east of UTC, 5 * 60 + 30 = 330 minutes, and
  // ABC+08 lies west, -480.
  for (const auto& [zone, minutes] : {std::pair{"XYZ-05:30", 330}, {"UTC0", 0}, {"ABC+08", -480}}) {
    setenv("TZ", zone, 1);
    tzset();
    EXPECT_EQ(SystemClock().Now().utcOffsetMinutes, minutes) << zone;
  }
  if (old != nullptr) {
    setenv("TZ", kept.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST(SystemClock, GivesAPlausibleLocalTime) {
  SystemClock clock;
  LocalTime t = clock.Now();
  EXPECT_GE(t.year, 2020);
  EXPECT_EQ(t.weekday, DayOfWeek(t.year, t.month, t.day));
  EXPECT_LT(t.hundredths, 100);
  const SteadyTime first = clock.Steady();
  const SteadyTime second = clock.Steady();
  EXPECT_LE(first, second);
}

// One clock asked again and again gives each new second's local time, not the
// second it first converted, and the hundredths within a second.
// The second the system clock is at, read as the clock itself reads it:
// time() may answer from the coarse clock, a tick behind CLOCK_REALTIME, so
// at a second's turn it can bracket a reading a second too early.
time_t SystemSecond() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now.tv_sec;
}

TEST(SystemClock, KeepsUpWithTheSecondsWhenAskedAgain) {
  SystemClock clock;
  auto matchesTheSystem = [](const LocalTime& t, time_t before, time_t after) {
    // The second may turn between the two system readings, so the clock may agree with either of
    // them.
    for (time_t s : {before, after}) {
      tm parts{};
      localtime_r(&s, &parts);
      if (t.hour == parts.tm_hour && t.minute == parts.tm_min && t.second == parts.tm_sec &&
          t.day == parts.tm_mday) {
        return true;
      }
    }
    return false;
  };
  const time_t start = SystemSecond();
  std::set<int> hundredths;
  // The count comes from the system's seconds and not from the passes, so the loop runs until the
  // second has turned twice.
  for (int seconds = 0; seconds < 2;) {
    const time_t before = SystemSecond();
    const LocalTime t = clock.Now();
    const time_t after = SystemSecond();
    ASSERT_TRUE(matchesTheSystem(t, before, after)) << TimeText(t);
    hundredths.insert(t.hundredths);
    seconds = static_cast<int>(after - start);
    // A pause of 5 ms gives many readings in each second, so more than 10 different hundredths is
    // a low bar even on a slow machine.
    timespec pause{0, 5'000'000};
    nanosleep(&pause, nullptr);
  }
  EXPECT_GT(hundredths.size(), 10u);
}

}  // namespace
}  // namespace bourse::platform
