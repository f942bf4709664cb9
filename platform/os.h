// What the operating system tells: its major version, environment settings,
// the user's shell, a user's name, the running program's own file; and the
// line a board logs from standard error.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace bourse::platform {

// The major number of the kernel release.
int OsMajorVersion();
// An environment variable's value, empty when unset.
std::string Env(const char* name);
// $SHELL, else /bin/sh.
std::string UserShell();
// The login name of a user id, else the number as text.
std::string UserNameOf(uid_t uid);

// Writes a line on standard error: "bourse: " before it (control bytes shown
// as "?") and a line end after it; it never blocks for long.
void WriteToStandardError(std::string_view line);
// The line on standard error, where a board logs what its doors say;
// nothing when standard error is the same file as standard output (the
// caller's or the sysop's screen, which are told otherwise).
void WriteToBoardLog(std::string_view line);

// The absolute path of the running program's file, empty when the system
// does not tell it.
std::string ProgramPath();

}  // namespace bourse::platform
