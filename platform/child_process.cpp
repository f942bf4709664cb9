// fork, the child's descriptors, exec and the wait, with the terminal's
// signals ignored around them.
#include "platform/child_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/retry.h"

namespace bourse::platform {
namespace {

// Ignores the terminal's interrupt and quit keys while a child owns the
// terminal; gives the previous actions back when it goes.
class TerminalSignalsIgnored {
 public:
  TerminalSignalsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &savedInt_);
    sigaction(SIGQUIT, &ignore, &savedQuit_);
  }
  ~TerminalSignalsIgnored() {
    sigaction(SIGINT, &savedInt_, nullptr);
    sigaction(SIGQUIT, &savedQuit_, nullptr);
  }
  TerminalSignalsIgnored(const TerminalSignalsIgnored&) = delete;
  TerminalSignalsIgnored& operator=(const TerminalSignalsIgnored&) = delete;

 private:
  struct sigaction savedInt_ {};
  struct sigaction savedQuit_ {};
};

// Every signal's default action and none blocked, whatever this program or
// whoever started it ignored, caught or blocked: the program run starts as
// from a login.
void DefaultSignals() {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  // SIGKILL, SIGSTOP and the C library's own signals refuse, and keep theirs.
  for (int sig = 1; sig < NSIG; ++sig) sigaction(sig, &byDefault, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

[[noreturn]] void ExecOnTerminal(const std::string& program, int terminalFd) {
  if (terminalFd >= 0) {
    for (int fd = 0; fd <= 2; ++fd) {
      if (terminalFd != fd && dup2(terminalFd, fd) < 0) _exit(127);
    }
  }
  closefrom(3);
  char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
  execvp(argv[0], argv);
  _exit(127);
}

}  // namespace

int RunOnTerminal(const std::string& program, int terminalFd) {
  TerminalSignalsIgnored ignored;
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    DefaultSignals();
    ExecOnTerminal(program, terminalFd);
  }
  int status = 0;
  if (RetryOnInterrupt([&] { return waitpid(pid, &status, 0); }) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace bourse::platform
