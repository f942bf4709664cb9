// Running another program on a terminal and waiting for it: the child gets
// the terminal as its standard input, output and error and no other
// descriptor of this program, every signal's default action and an empty
// signal mask, and the terminal's interrupt and quit keys reach the child
// only: this program ignores them until the child is done.
#pragma once

#include <string>

namespace bourse::platform {

// Runs a program without arguments on the terminal terminalFd (-1 keeps this
// program's own standard descriptors) and waits for it. Gives its exit
// status, 127 when it could not be started, -1 when fork failed or a signal
// ended it.
int RunOnTerminal(const std::string& program, int terminalFd);

}  // namespace bourse::platform
