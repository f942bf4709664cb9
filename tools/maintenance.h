// The weekly maintenance: a check noted in the log every day, and on a Monday
// the start of a new week (the week's best recorded, the players cleared, the
// top-ten list removed). A Monday without a list keeps the week's best that
// bxhweek.dat holds and says so in the log. Works on the game's files in the
// current directory.
#pragma once

#include <string>
#include <vector>

#include "game/data/data_files.h"
#include "game/data/top_ten_file.h"
#include "platform/clock.h"
#include "tools/console_io.h"

namespace bourse::tools {

// The week's best as the top-ten list's lines give it: the first two fields of
// its second line. A list that is missing or shorter reads as if the record
// lines "Nothing" and 0,"Nobody" followed it, so that Nobody leads with 0.
game::WeeklyBest WeekLeader(const std::vector<std::string>& listLines);

// Runs the maintenance; returns the exit code.
int RunMaintenance(ToolConsole& console, const platform::Clock& clock);

}  // namespace bourse::tools
