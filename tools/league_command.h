// `bourse LEAGUE [DIR]`: one pass of the league's exchange with the mailer
// in the game directory (the current one, or DIR), from cron beside MAINT:
// what the mailer received taken, this board's packet sent, and league.dat,
// the league bulletins and the standings page rewritten. It prints one line
// of what it did and ends with 0, with 1 when something was refused or waits
// (or a file failed), or with 2 when league.cfg is wrong.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace bourse::tools {

inline constexpr const char* kLeagueWord = "LEAGUE";

// Whether the command line (the words after the program's name) is LEAGUE's.
bool IsLeagueCommand(const std::vector<std::string>& args);

int RunLeague(const std::vector<std::string>& args, std::ostream& out,
              const platform::Clock& clock);

}  // namespace bourse::tools
