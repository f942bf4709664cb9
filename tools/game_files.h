// The steps on the game's files that both tools take: a group of lines
// opened by the separator and appended to the game log, and the removal of
// every file whose name matches, compared without regard to case.
#pragma once

#include <string_view>

namespace bourse::tools {

// Appends the separator line and the given line to bourse.log (created when missing).
void AppendLogGroup(std::string_view line);
// Removes every file of the current directory whose name, in capitals, starts
// with prefix and ends with suffix (both in capitals); removes directly, no
// command interpreter involved.
void RemoveMatching(std::string_view prefix, std::string_view suffix);
// Removes every spelling of one file name.
void RemoveAllSpellings(std::string_view name);

}  // namespace bourse::tools
