// The sysop's console commands of the program's command line: `WATCH N`
// (attach this terminal to node N's console) and `WHO` (the nodes in play),
// each run in the game directory or given it as its last word.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace bourse::door {

// Whether the command line's words are a console command: WHO or WATCH
// (in any case) first, whatever follows.
bool IsConsoleCommand(const std::vector<std::string>& args);
// Runs it with its messages on `out`, in the game directory named last or
// else the current folder, which must hold `gameFile`. The exit code: 2 for
// words it does not take (the usage is shown), 1 when the folder is no game
// directory or its nodes' folder is not the door's, else the command's own.
int RunConsoleCommand(const std::vector<std::string>& args, std::string_view gameFile,
                      std::ostream& out);

}  // namespace bourse::door
