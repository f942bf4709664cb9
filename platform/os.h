// What the operating system tells: its major version, environment settings,
// the user's shell.
#pragma once

#include <string>

namespace bourse::platform {

// The major number of the kernel release.
int OsMajorVersion();
// An environment variable's value, empty when unset.
std::string Env(const char* name);
// $SHELL, else /bin/sh.
std::string UserShell();

}  // namespace bourse::platform
