// The stop signals' handler: the first signal is kept, the waiters woken.
#include "platform/stop_signals.h"

#include <atomic>

#include "platform/waiter.h"

namespace bourse::platform {
namespace {

std::atomic<int> gStopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

void OnStopSignal(int sig) {
  int none = 0;
  gStopSignal.compare_exchange_strong(none, sig);
  WakeWaitersFromSignal();
}

// No SA_RESTART: a blocked wait or read ends at once, and the program looks
// at the signal before it waits again.
void Note(int sig) {
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

}  // namespace

StopSignals::StopSignals() : previousSeen_(gStopSignal.exchange(0)) {
  for (size_t i = 0; i < kSignals.size(); ++i) {
    sigaction(kSignals[i], nullptr, &previous_[i]);
    if (previous_[i].sa_handler != SIG_IGN) Note(kSignals[i]);
  }
}

void StopSignals::TakeHangUps() {
  Note(SIGHUP);
}

StopSignals::~StopSignals() {
  for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &previous_[i], nullptr);
  gStopSignal = previousSeen_;
}

int StopSignals::Seen() {
  return gStopSignal.load();
}

}  // namespace bourse::platform
