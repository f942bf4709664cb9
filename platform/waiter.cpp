// The poll() waiter and its wake-up pipe: signal handlers end a wait by
// writing one byte into the pipe of every live waiter.
#include "platform/waiter.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>

#include "platform/retry.h"

namespace bourse::platform {
namespace {

// The write ends of the live wake pipes. A signal handler can reach no
// object, so these few slots are the one static table it reads; -1 is free.
constexpr int kWakeSlots = 8;
std::atomic<int> gWakeFds[kWakeSlots] = {-1, -1, -1, -1, -1, -1, -1, -1};
static_assert(std::atomic<int>::is_always_lock_free);

void Register(int fd) {
  for (auto& slot : gWakeFds) {
    int expected = -1;
    if (slot.compare_exchange_strong(expected, fd)) return;
  }
  // Every slot taken: this pipe is not woken by signals; its waits still end at their deadlines.
}

void Unregister(int fd) {
  for (auto& slot : gWakeFds) {
    int expected = fd;
    if (slot.compare_exchange_strong(expected, -1)) return;
  }
}

void CloseFd(int fd) {
  if (fd >= 0) close(fd);  // close is not retried on EINTR: on Linux the descriptor is gone
}

}  // namespace

WakePipe::WakePipe() {
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return;
  read_ = fds[0];
  write_ = fds[1];
  Register(write_);
}

WakePipe::WakePipe(WakePipe&& other) noexcept : read_(other.read_), write_(other.write_) {
  other.read_ = other.write_ = -1;
}

WakePipe::~WakePipe() {
  if (write_ >= 0) Unregister(write_);
  CloseFd(write_);
  CloseFd(read_);
}

void WakePipe::Drain() const {
  if (read_ < 0) return;
  char buf[64];
  for (;;) {
    const ssize_t n = RetryOnInterrupt([&] { return read(read_, buf, sizeof buf); });
    if (n < static_cast<ssize_t>(sizeof buf)) return;  // empty now (EAGAIN) or the last bytes read
  }
}

void WakeWaitersFromSignal() {
  const int savedErrno = errno;
  for (auto& slot : gWakeFds) {
    const int fd = slot.load();
    if (fd < 0) continue;
    const char byte = 1;
    // A full pipe (EAGAIN) already holds a wake-up.
    RetryOnInterrupt([&] { return write(fd, &byte, 1); });
  }
  errno = savedErrno;
}

void PollWaiter::Watch(int fd) {
  if (fd >= 0 && std::find(fds_.begin(), fds_.end(), fd) == fds_.end()) fds_.push_back(fd);
}

void PollWaiter::Unwatch(int fd) {
  fds_.erase(std::remove(fds_.begin(), fds_.end(), fd), fds_.end());
}

void PollWaiter::WaitUntil(SteadyTime deadline) {
  polled_.clear();
  for (int fd : fds_) polled_.push_back(pollfd{fd, POLLIN, 0});
  if (wake_.readFd() >= 0) polled_.push_back(pollfd{wake_.readFd(), POLLIN, 0});
  // After a signal the time left is computed again; the wait ends when a
  // descriptor is ready, at the deadline (poll waits at least the time asked)
  // or on a failure, after which every descriptor counts as woken.
  const int ready = RetryOnInterrupt([&] {
    const auto left = deadline - clock_.Steady();
    if (left <= SteadyTime::duration::zero()) return 0;
    // Rounded up, so the wait never ends before the deadline.
    const auto ms = std::chrono::ceil<Millis>(left).count();
    return poll(polled_.data(), polled_.size(), ms > INT_MAX ? INT_MAX : static_cast<int>(ms));
  });
  if (ready < 0) {
    for (pollfd& p : polled_) p.revents = POLLIN;
  }
  for (const pollfd& p : polled_) {
    if (p.fd == wake_.readFd()) {
      if (p.revents != 0) wake_.Drain();
    } else if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
      Unwatch(p.fd);
    }
  }
}

bool PollWaiter::Woke(int fd) const {
  return std::any_of(polled_.begin(), polled_.end(),
                     [fd](const pollfd& p) { return p.fd == fd && p.revents != 0; });
}

bool PollWaiter::HungUp(int fd) const {
  return std::any_of(polled_.begin(), polled_.end(), [fd](const pollfd& p) {
    return p.fd == fd && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
  });
}

}  // namespace bourse::platform
