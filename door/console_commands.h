// The sysop's console commands of the program's command line: `WATCH N`
// (attach this terminal to node N's console) and `WHO` (the nodes in play),
// run in the game folder like MAINT and UTILITY.
#pragma once

#include <ostream>
#include <string_view>

namespace bourse::door {

// Whether a command text (blanks trimmed, in capitals) is a console command:
// WHO, or WATCH with what follows it.
bool IsConsoleCommand(std::string_view command);
// Runs it with its messages on `out`; the exit code (2 for WATCH without a node number).
int RunConsoleCommand(std::string_view command, std::ostream& out);

}  // namespace bourse::door
