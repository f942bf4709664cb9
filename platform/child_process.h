// A program run on a terminal (the sysop's shell), owned while it runs. The
// child gets the terminal as its standard input, output and error and no
// other descriptor of this program, every signal's default action and an
// empty signal mask, and a process group of its own that is the terminal's
// foreground group while it runs, so that the terminal's interrupt and quit
// keys reach it alone and this program's own stop signals stay its own.
// Whoever holds it waits for its end with the rest of its work (exitFd), and
// ends it when it must: hung up first, killed after a grace period. What it
// started goes with it, also a job in a process group or a session of its
// own: this program is made the reaper of the child's orphans, so all of
// them stay below it (platform/descendants), and the holder starts no other
// child meanwhile.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/fd.h"

namespace bourse::platform {

class ChildOnTerminal {
 public:
  // How long a child hung up may take to end before it is killed.
  static constexpr std::chrono::milliseconds kStopGrace{2000};
  // How often a holder asks Ended where the system gives no exitFd.
  static constexpr std::chrono::milliseconds kEndCheck{200};

  // Starts a program without arguments on the terminal terminalFd (-1 keeps
  // this program's own standard descriptors); nullopt when fork failed.
  static std::optional<ChildOnTerminal> Start(const std::string& program, int terminalFd);
  ChildOnTerminal(ChildOnTerminal&& other) noexcept;
  ChildOnTerminal& operator=(ChildOnTerminal&&) = delete;
  ChildOnTerminal(const ChildOnTerminal&) = delete;
  // Stops the child and what it started if they still run, and gives the
  // terminal's foreground back.
  ~ChildOnTerminal();

  // Readable once the child has ended; -1 where the system gives no such
  // descriptor (then Ended is to be asked from time to time).
  int exitFd() const { return exitFd_.get(); }
  // Whether it has ended: its exit status (127 when the program could not
  // be started, -1 when a signal ended it or the system reaped it unasked,
  // under an inherited SIGCHLD ignore); nullopt while it runs.
  std::optional<int> Ended();
  // Ends it and every process it started that still runs (after its own
  // end too): SIGHUP (and SIGCONT, for a stopped job) to its process group
  // and to each of them, then SIGKILL to whatever has not ended within
  // `grace`. A process of another user (sudo) is out of its reach.
  void Stop(std::chrono::milliseconds grace = kStopGrace);

 private:
  using SteadyTime = std::chrono::steady_clock::time_point;
  ChildOnTerminal(pid_t pid, int terminalFd, bool foreground);
  // Sends `sig` to the child's group and to every process below this one,
  // each once, until all have ended or `end` comes; true once they have.
  bool EndAllBy(int sig, SteadyTime end);
  // The processes below this one that still run, but the child; the ended
  // ones that came to this process reaped.
  std::vector<pid_t> OthersRunning();
  // Waits until one of them (or the child) ends, or `end` comes.
  void WaitForAnEnd(const std::vector<pid_t>& running, SteadyTime end);
  void GiveForegroundBack();

  pid_t pid_ = -1;
  int terminalFd_ = -1;      // the terminal whose foreground group it is
  bool foreground_ = false;  // the terminal's foreground was handed to it
  UniqueFd exitFd_;
  std::optional<int> status_;
};

}  // namespace bourse::platform
