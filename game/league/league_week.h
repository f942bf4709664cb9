// The league's calendar: dates as YYYY-MM-DD, and a board's week named by
// the date of the Monday that the weekly reset starts it with. Packets carry
// their week, so boards whose clocks differ by hours still file every packet
// under the same week.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace bourse::league {

// Days since 1970-01-01 of a calendar date.
int64_t DayNumber(int year, int month, int day);

// A date as days since 1970-01-01; compared and stepped as a number.
struct LeagueDate {
  int64_t day = 0;
  auto operator<=>(const LeagueDate&) const = default;
};

LeagueDate DateOf(const platform::LocalTime& t);
// "2026-06-08"
std::string DateText(LeagueDate date);
// Reads "YYYY-MM-DD" of a real calendar date; nothing otherwise.
std::optional<LeagueDate> ParseDate(std::string_view text);

bool IsMonday(LeagueDate date);
// The Monday on or before date: the week it belongs to.
LeagueDate WeekOf(LeagueDate date);
inline LeagueDate PreviousWeek(LeagueDate week) {
  return {week.day - 7};
}
inline LeagueDate NextWeek(LeagueDate week) {
  return {week.day + 7};
}

// Seconds of the local wall clock since 1970-01-01 00:00: the floor of a
// board's packet sequence, so a lost league.dat never sends a number again.
int64_t WallSeconds(const platform::LocalTime& t);

}  // namespace bourse::league
