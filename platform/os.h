// What the operating system tells: its major version, environment settings,
// the user's shell, a user's name, the running program's own file.
#pragma once

#include <sys/types.h>

#include <string>

namespace bourse::platform {

// The major number of the kernel release.
int OsMajorVersion();
// An environment variable's value, empty when unset.
std::string Env(const char* name);
// $SHELL, else /bin/sh.
std::string UserShell();
// The login name of a user id, else the number as text.
std::string UserNameOf(uid_t uid);

// The absolute path of the running program's file, empty when the system
// does not tell it.
std::string ProgramPath();

}  // namespace bourse::platform
