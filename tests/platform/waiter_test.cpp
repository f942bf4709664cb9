/*
 * These tests check what ends a wait of PollWaiter: the deadline, a readable watched descriptor or
 * a wake-up from a signal handler, but not a signal by itself. They run on real time, with pipes
 * as descriptors and a one-shot alarm as the signal source.
 */
#include "platform/waiter.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

namespace bourse::platform {
namespace {

using namespace std::chrono_literals;

class MonotonicClock final : public Clock {
 public:
  // A fixed empty value is enough, as the tests here measure with Steady alone.
  LocalTime Now() const override { return {}; }
  SteadyTime Steady() const override { return std::chrono::steady_clock::now(); }
};

class PipeFds {
 public:
  PipeFds() { EXPECT_EQ(pipe(fds_), 0); }
  ~PipeFds() {
    close(fds_[0]);
    close(fds_[1]);
  }
  int read() const { return fds_[0]; }
  int write() const { return fds_[1]; }

 private:
  int fds_[2] = {-1, -1};
};

TEST(PollWaiter, ReturnsAtTheDeadline) {
  MonotonicClock clock;
  PollWaiter w(clock);
  PipeFds p;
  w.Watch(p.read());
  const SteadyTime deadline = clock.Steady() + 30ms;
  w.WaitUntil(deadline);
  EXPECT_GE(clock.Steady(), deadline);
  // Nothing is asserted afterwards; a wait that failed to return would hang the test.
  w.WaitUntil(clock.Steady() - 1s);  // a deadline already past returns at once
}

TEST(PollWaiter, ReturnsWhenAWatchedDescriptorIsReadable) {
  MonotonicClock clock;
  PollWaiter w(clock);
  PipeFds idle, busy;
  w.Watch(idle.read());
  w.Watch(busy.read());
  ASSERT_EQ(write(busy.write(), "x", 1), 1);
  const SteadyTime start = clock.Steady();
  // The deadline is far off, so returning within 10 seconds shows that the byte ended the wait,
  // with ample room for a slow machine.
  w.WaitUntil(start + 20s);
  EXPECT_LT(clock.Steady(), start + 10s);

  w.Unwatch(busy.read());  // no longer watched: the waiting byte does not end the wait
  const SteadyTime deadline = clock.Steady() + 20ms;
  w.WaitUntil(deadline);
  EXPECT_GE(clock.Steady(), deadline);
}

void WakeOnAlarm(int) {
  WakeWaitersFromSignal();
}
void IgnoreAlarm(int) {}

void OnAlarm(void (*handler)(int), int afterMs) {
  struct sigaction sa {};
  sa.sa_handler = handler;  // no SA_RESTART: poll sees EINTR
  sigemptyset(&sa.sa_mask);
  sigaction(SIGALRM, &sa, nullptr);
  itimerval t{};
  // The interval stays zero, so the alarm fires once. afterMs must stay below 1000, because
  // tv_usec has to be under one million: 20 becomes 20000.
  t.it_value.tv_usec = afterMs * 1000;
  setitimer(ITIMER_REAL, &t, nullptr);
}

TEST(PollWaiter, ASignalHandlerWakesIt) {
  MonotonicClock clock;
  PollWaiter w(clock);
  OnAlarm(WakeOnAlarm, 20);
  const SteadyTime start = clock.Steady();
  w.WaitUntil(start + 20s);
  EXPECT_LT(clock.Steady(), start + 10s);
  // The wake-up was used up: the next wait runs to its deadline.
  const SteadyTime deadline = clock.Steady() + 20ms;
  w.WaitUntil(deadline);
  EXPECT_GE(clock.Steady(), deadline);
  signal(SIGALRM, SIG_DFL);
}

// The alarm interrupts the wait after about 10 of its 60 ms. The handler asks for no wake-up, so
// the waiter has to go on for the remaining time.
TEST(PollWaiter, AnInterruptionDoesNotEndTheWait) {
  MonotonicClock clock;
  PollWaiter w(clock);
  OnAlarm(IgnoreAlarm, 10);
  const SteadyTime deadline = clock.Steady() + 60ms;
  w.WaitUntil(deadline);
  EXPECT_GE(clock.Steady(), deadline);
  signal(SIGALRM, SIG_DFL);
}

}  // namespace
}  // namespace bourse::platform
