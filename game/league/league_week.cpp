// Calendar arithmetic on day numbers (the proleptic Gregorian calendar).
#include "game/league/league_week.h"

#include <cstdio>

namespace bourse::league {
namespace {

// Converts between calendar dates, day numbers and the Mondays that name weeks, so that dates
// compare and step as plain integers. ParseDate checks the shape and has Digits pass each part
// before Number reads it, as Number tests nothing itself.
bool Digits(std::string_view text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

int Number(std::string_view text) {
  int value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return value;
}

}  // namespace

int64_t DayNumber(int year, int month, int day) {
  return platform::DaysFromCivil(year, month, day);
}

LeagueDate DateOf(const platform::LocalTime& t) {
  return {DayNumber(t.year, t.month, t.day)};
}

std::string DateText(LeagueDate date) {
  const platform::CivilDate c = platform::CivilFromDays(date.day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", static_cast<int>(c.year), c.month, c.day);
  return text;
}

std::optional<LeagueDate> ParseDate(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  const std::string_view y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
  if (!Digits(y) || !Digits(m) || !Digits(d)) return std::nullopt;
  const LeagueDate date{DayNumber(Number(y), Number(m), Number(d))};
  const platform::CivilDate back = platform::CivilFromDays(date.day);
  // Converting back exposes dates that do not exist: 2026-02-30 has no day number of its own, so
  // it cannot come back unchanged.
  if (back.year != Number(y) || back.month != Number(m) || back.day != Number(d)) {
    return std::nullopt;
  }
  return date;
}

// 1970-01-01 was a Thursday: day numbers 4 days on from a Monday.
bool IsMonday(LeagueDate date) {
  // The remainder of a negative number is negative in C++, hence the added 7: day -3, 1969-12-29,
  // gives -3, then 4.
  return ((date.day % 7) + 7) % 7 == 4;
}

LeagueDate WeekOf(LeagueDate date) {
  // Day 10, a Sunday, is 6 days past Monday and gives day 4; day 0 is 3 past and gives day -3.
  const int64_t sinceMonday = ((date.day - 4) % 7 + 7) % 7;
  return {date.day - sinceMonday};
}

int64_t WallSeconds(const platform::LocalTime& t) {
  return DateOf(t).day * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

}  // namespace bourse::league
