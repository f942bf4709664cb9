// fork, the child's process group, signals and descriptors, exec, and the
// end: waited for through a pidfd, or brought about by SIGHUP and SIGKILL
// for the child and everything it started.
#include "platform/child_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <set>

#include "platform/descendants.h"
#include "platform/retry.h"

namespace bourse::platform {
namespace {

// How long a killed child may take to be gone (a process in the kernel's
// uninterruptible sleep outlasts any signal; it is then left to init).
constexpr std::chrono::milliseconds kKillWait{1000};
// How often the end is asked where the system gives no pidfd.
constexpr std::chrono::milliseconds kEndPoll{20};
// The most processes one wait watches; an end among the others is seen at
// the next wake, or after the grace.
constexpr size_t kMostWatched = 64;

// SIGTTOU held back while this process, maybe no longer the terminal's
// foreground, hands the foreground on: otherwise the call would stop it.
class TerminalOutputStopHeld {
 public:
  TerminalOutputStopHeld() {
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &saved_);
  }
  ~TerminalOutputStopHeld() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }
  TerminalOutputStopHeld(const TerminalOutputStopHeld&) = delete;
  TerminalOutputStopHeld& operator=(const TerminalOutputStopHeld&) = delete;

 private:
  sigset_t saved_;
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

// In the child: a process group of its own (the terminal's foreground one
// when asked), the terminal on 0, 1 and 2, then the program.
[[noreturn]] void ExecOnTerminal(const std::string& program, int terminalFd, int ttyFd,
                                 bool foreground) {
  setpgid(0, 0);
  if (foreground) {
    const TerminalOutputStopHeld held;
    tcsetpgrp(ttyFd, getpid());
  }
  DefaultSignals();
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

int ExitStatus(int status) {
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void SignalGroup(pid_t pid, int sig) {
  if (killpg(pid, sig) != 0) kill(pid, sig);  // not yet in its own group
}

}  // namespace

std::optional<ChildOnTerminal> ChildOnTerminal::Start(const std::string& program, int terminalFd) {
  const int ttyFd = terminalFd >= 0 ? terminalFd : STDIN_FILENO;
  // The foreground is handed on only by its holder, on its own terminal.
  const bool foreground = isatty(ttyFd) && tcgetpgrp(ttyFd) == getpgrp();
  AdoptOrphans();  // before there are any
  const pid_t pid = fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) ExecOnTerminal(program, terminalFd, ttyFd, foreground);
  setpgid(pid, pid);  // the child's own call may come later
  return ChildOnTerminal(pid, ttyFd, foreground);
}

ChildOnTerminal::ChildOnTerminal(pid_t pid, int terminalFd, bool foreground)
    : pid_(pid),
      terminalFd_(terminalFd),
      foreground_(foreground),
      exitFd_(static_cast<int>(syscall(SYS_pidfd_open, pid, 0))) {}

ChildOnTerminal::ChildOnTerminal(ChildOnTerminal&& other) noexcept
    : pid_(other.pid_),
      terminalFd_(other.terminalFd_),
      foreground_(other.foreground_),
      exitFd_(std::move(other.exitFd_)),
      status_(other.status_) {
  other.pid_ = -1;
  other.foreground_ = false;
}

ChildOnTerminal::~ChildOnTerminal() {
  if (pid_ < 0) return;
  Stop();
}

std::optional<int> ChildOnTerminal::Ended() {
  if (status_ || pid_ < 0) return status_;
  int status = 0;
  const pid_t r = RetryOnInterrupt([&] { return waitpid(pid_, &status, WNOHANG); });
  if (r == pid_) {
    status_ = ExitStatus(status);
  } else if (r < 0 && errno == ECHILD) {
    status_ = -1;  // reaped already: this program was started with SIGCHLD ignored
  } else {
    return status_;
  }
  // Before this program touches the terminal's mode again.
  GiveForegroundBack();
  return status_;
}

void ChildOnTerminal::Stop(std::chrono::milliseconds grace) {
  if (pid_ < 0) return;
  if (!EndAllBy(SIGHUP, std::chrono::steady_clock::now() + grace)) {
    EndAllBy(SIGKILL, std::chrono::steady_clock::now() + kKillWait);
  }
  GiveForegroundBack();
}

bool ChildOnTerminal::EndAllBy(int sig, SteadyTime end) {
  std::set<pid_t> told;
  auto tell = [&](pid_t pid, bool group) {
    if (!told.insert(pid).second) return;
    const auto send = [&](int s) { group ? SignalGroup(pid, s) : void(kill(pid, s)); };
    send(sig);
    if (sig == SIGHUP) send(SIGCONT);  // a stopped job hears it only once it runs
  };
  for (;;) {
    const bool childRuns = !Ended();
    if (childRuns) tell(pid_, true);
    const std::vector<pid_t> running = OthersRunning();
    for (pid_t pid : running) tell(pid, false);
    if (!childRuns && running.empty()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    WaitForAnEnd(running, end);
  }
}

std::vector<pid_t> ChildOnTerminal::OthersRunning() {
  std::vector<pid_t> running;
  for (const Descendant& d : Descendants()) {
    if (d.pid == pid_) continue;  // its end is Ended's to take
    if (!d.ended) {
      running.push_back(d.pid);
    } else if (d.parent == getpid()) {
      waitpid(d.pid, nullptr, WNOHANG);  // an orphan that came here, ended
    }
  }
  return running;
}

void ChildOnTerminal::WaitForAnEnd(const std::vector<pid_t>& running, SteadyTime end) {
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
  if (left.count() <= 0) return;
  std::vector<UniqueFd> owned;
  std::vector<pollfd> fds;
  bool everyEndTold = status_ || exitFd_.valid();
  if (!status_ && exitFd_.valid()) fds.push_back({exitFd_.get(), POLLIN, 0});
  for (pid_t pid : running) {
    UniqueFd fd(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
    if (!fd.valid()) {
      everyEndTold = everyEndTold && errno == ESRCH;  // ended meanwhile, or no pidfds here
      continue;
    }
    if (fds.size() >= kMostWatched) break;
    fds.push_back({fd.get(), POLLIN, 0});
    owned.push_back(std::move(fd));
  }
  if (!everyEndTold || fds.empty()) {
    // Nothing tells an end: looked for again shortly.
    const timespec pause{0, std::chrono::nanoseconds(std::min(left, kEndPoll)).count()};
    nanosleep(&pause, nullptr);
    return;
  }
  poll(fds.data(), fds.size(), static_cast<int>(left.count()));  // an interruption only asks again
}

void ChildOnTerminal::GiveForegroundBack() {
  if (!foreground_) return;
  foreground_ = false;
  const TerminalOutputStopHeld held;
  tcsetpgrp(terminalFd_, getpgrp());
}

}  // namespace bourse::platform
