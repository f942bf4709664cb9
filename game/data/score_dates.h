// The date of each score on the weekly list: bxhdates.dat, one record line a
// score with the name as the list holds it and the date text, written with
// the list at every end of play. The list file has no room for the dates; a
// week's list holds only scores of that week, so a name on it has the date
// of its last play's end.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "game/data/top_ten_file.h"

namespace bourse::game {

inline constexpr const char* kScoreDatesFile = "bxhdates.dat";
using ScoreDates = std::array<std::string, 10>;  // by entry; "" when unknown

// The dates the file's content gives the list's names (SameName, the
// latest line for a name counting); a line that does not read
// is left out.
ScoreDates DatesOfList(const TopTenList& list, std::string_view datesFile);
// The dates after a play: the caller's entry has today, every other entry
// its date in the file, or none.
ScoreDates DatesAfterPlay(const TopTenList& list, std::string_view datesFile,
                          const std::string& userName, std::string_view today);
// The file's bytes: a line for every entry with a date.
std::string FormatScoreDates(const TopTenList& list, const ScoreDates& dates);
// The file's content, "" when there is none.
std::string ReadScoreDates(std::string_view path = kScoreDatesFile);

}  // namespace bourse::game
