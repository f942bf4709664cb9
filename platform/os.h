// What the operating system tells: its major version, environment settings,
// the user's shell, the running program's own file.
#pragma once

#include <string>

namespace bourse::platform {

// The major number of the kernel release.
int OsMajorVersion();
// An environment variable's value, empty when unset.
std::string Env(const char* name);
// $SHELL, else /bin/sh.
std::string UserShell();
// The absolute path of the running program's file, empty when the system
// does not tell it.
std::string ProgramPath();

}  // namespace bourse::platform
