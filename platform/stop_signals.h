// The signals that ask the program to stop: SIGHUP (a board's hang-up),
// SIGTERM (a node shut down), SIGINT and SIGQUIT. While a StopSignals lives,
// each of them only notes itself and wakes the waiters, so that the program
// ends in order at its next step: the terminal restored, files whole, the
// drop file written back. A signal the program was started to ignore (nohup)
// stays ignored, except SIGHUP once a remote caller's line is open
// (TakeHangUps). When it ends, the dispositions and the signal noted come
// back as it found them.
#pragma once

#include <signal.h>

#include <array>

namespace bourse::platform {

class StopSignals {
 public:
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // SIGHUP is noted from now on whatever the program inherited: a visit is
  // bound to its caller, and a board started under nohup ignores SIGHUP for
  // every door it runs. The previous disposition comes back with the rest.
  void TakeHangUps();

  // The first stop signal seen since the living StopSignals was made; 0 for
  // none. The one piece of state a signal handler can reach, so it is static
  // (a lock-free atomic).
  static int Seen();

  static constexpr std::array<int, 4> kSignals = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};

 private:
  std::array<struct sigaction, kSignals.size()> previous_{};
  int previousSeen_ = 0;
};

}  // namespace bourse::platform
