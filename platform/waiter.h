// Waiting for the next thing that can happen: input on the caller's line or
// the keyboard, a signal, or a deadline. Never a busy loop.
#pragma once

#include <vector>

#include "platform/clock.h"

namespace bourse::platform {

class Waiter {
 public:
  virtual ~Waiter() = default;
  // Returns when a watched descriptor is readable (or hung up), when Wake()
  // was called, or at the deadline, whichever comes first.
  virtual void WaitUntil(SteadyTime deadline) = 0;
};

// The real waiter: poll() on the given descriptors and a self-pipe that
// signal handlers write to. Retries on EINTR.
class PollWaiter final : public Waiter {
 public:
  explicit PollWaiter(const Clock& clock) : clock_(clock) {}
  void Watch(int fd);
  void Unwatch(int fd);
  void WaitUntil(SteadyTime deadline) override;

 private:
  const Clock& clock_;
  std::vector<int> fds_;
};

// Wakes every PollWaiter from a signal handler (async-signal-safe).
void WakeWaitersFromSignal();

}  // namespace bourse::platform
