// Waiting for the next thing that can happen: input on the caller's line or
// the keyboard, a signal, or a deadline. Never a busy loop.
#pragma once

#include <poll.h>

#include <vector>

#include "platform/clock.h"

namespace bourse::platform {

class Waiter {
 public:
  virtual ~Waiter() = default;
  // Returns when a watched descriptor is readable (or hung up), when a
  // signal handler woke the waiters, or at the deadline, whichever comes first.
  virtual void WaitUntil(SteadyTime deadline) = 0;
  // Adds a descriptor to the wait, or takes it out (waiters that watch no
  // descriptors ignore both).
  virtual void Watch(int /*fd*/) {}
  virtual void Unwatch(int /*fd*/) {}
  // Whether the last wait ended with fd readable or hung up, so that its
  // owner reads it; waiters that cannot tell say yes.
  virtual bool Woke(int /*fd*/) const { return true; }
  // Whether fd hung up, failed or was closed in the last wait: it has left
  // the wait, so its owner reads it to the end now (the hang-up behind its
  // last bytes included).
  virtual bool HungUp(int /*fd*/) const { return false; }
};

// A pipe that signal handlers write one byte into to end a wait. Owns both
// ends (non-blocking, close-on-exec). Move-only.
class WakePipe {
 public:
  WakePipe();  // readFd() is -1 when the pipe could not be made
  WakePipe(WakePipe&& other) noexcept;
  WakePipe& operator=(WakePipe&&) = delete;
  WakePipe(const WakePipe&) = delete;
  ~WakePipe();
  int readFd() const { return read_; }
  // Empties the pipe after a wake-up.
  void Drain() const;

 private:
  int read_ = -1;
  int write_ = -1;
};

// The real waiter: poll() on the given descriptors and a self-pipe that
// signal handlers write to. Retries on EINTR. A watched descriptor that
// hangs up, fails or is closed (POLLHUP, POLLERR, POLLNVAL) leaves the wait
// at once: it ends this wait and never makes another one return early; its
// owner finds out when it reads it, and may watch it again once it has
// opened it anew.
class PollWaiter final : public Waiter {
 public:
  explicit PollWaiter(const Clock& clock) : clock_(clock) {}
  void Watch(int fd) override;
  void Unwatch(int fd) override;
  void WaitUntil(SteadyTime deadline) override;
  bool Woke(int fd) const override;
  bool HungUp(int fd) const override;

 private:
  const Clock& clock_;
  std::vector<int> fds_;
  std::vector<pollfd> polled_;  // the last wait's descriptors and what poll found
  WakePipe wake_;
};

// Wakes every PollWaiter from a signal handler (async-signal-safe).
void WakeWaitersFromSignal();

}  // namespace bourse::platform
