// The operator tools as the program's command line reaches them: the weekly
// maintenance (MAINT) and the setup utility (UTILITY), run on the local console.
#pragma once

#include <istream>
#include <ostream>
#include <string_view>

#include "platform/clock.h"
#include "tools/console_io.h"

namespace bourse::tools {

// Whether a command tail (blanks trimmed, in capitals) names a tool.
bool IsToolMode(std::string_view commandTail);

// Runs the tool named by mode ("MAINT" or "UTILITY") over the given streams in
// the current directory; returns the process exit code. The end of input ends
// a run at once with 0; a file that cannot be read or written ends it with a
// message naming the file and 1.
int RunTool(std::string_view mode, std::istream& in, std::ostream& out, ConsoleStyle style,
            const platform::Clock& clock);

// The same on standard input and output with the system clock; colours and
// positions are used when standard output is a terminal.
int RunToolOnConsole(std::string_view mode);

}  // namespace bourse::tools
