// The command that lays out a new game directory (--init DIR): finds the
// shipped files, lays the directory out, says what it copied, made and kept,
// and prints the sysop's next steps: the first local play, the setup
// utility's entry 1, the board's door entry and the maintenance's cron line.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/shipped_files.h"

namespace bourse::tools {

// The exit codes of the command.
enum class InitExit : int { Ready = 0, Failed = 1, Usage = 2 };

// The word that asks for the command, first on the command line.
inline constexpr const char* kInitWord = "--init";

// Who runs the command: the superuser's new files belong to the superuser,
// which the board's own user cannot write.
enum class RunBy { User, Superuser };

// Runs the command over its arguments (kInitWord and the directory); the
// report and the next steps go to out, failures and the usage to err.
InitExit RunInit(const std::vector<std::string>& args, const ShippedFileSearch& search, RunBy runBy,
                 std::ostream& out, std::ostream& err);

// The same with this program's own search on standard output and error;
// returns the process exit code.
int RunInitOnConsole(const std::vector<std::string>& args);

}  // namespace bourse::tools
