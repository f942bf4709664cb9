// The terminal keyboard: reads whatever key bytes are waiting, never blocking,
// and hands them to the key decoder stamped with the monotonic time.
#include "platform/keyboard.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/retry.h"

namespace bourse::platform {

namespace {

bool NonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_NONBLOCK) != 0;
}

}  // namespace

TerminalKeyboard::TerminalKeyboard(int fd, const Clock& clock)
    : fd_(fd), clock_(clock), nonBlocking_(NonBlocking(fd)) {}

std::string TerminalKeyboard::ReadWaiting(size_t max) {
  if (gone_ || !mayHoldInput_) return {};
  if (!nonBlocking_) {
    pollfd p{fd_, POLLIN, 0};
    const int r = RetryOnInterrupt([&] { return poll(&p, 1, 0); });
    if (r < 0) return {};
    if (r == 0) {
      mayHoldInput_ = false;
      return {};
    }
    if ((p.revents & POLLIN) == 0) {
      if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) gone_ = true;
      return {};
    }
  }
  char buf[64];
  const size_t want = max < sizeof buf ? max : sizeof buf;
  const ssize_t n = RetryOnInterrupt([&] { return read(fd_, buf, want); });
  if (n > 0) {
    // A short read took all there was.
    if (static_cast<size_t>(n) < want) mayHoldInput_ = false;
    return std::string(buf, static_cast<size_t>(n));
  }
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
    mayHoldInput_ = false;
    return {};
  }
  // End of input, or an error (EIO of a terminal whose other side closed):
  // the terminal is gone.
  gone_ = true;
  return {};
}

void TerminalKeyboard::Pump() {
  mayHoldInput_ = true;
  if (decoder_.Room() > 0) decoder_.Feed(ReadWaiting(decoder_.Room()), clock_.Steady());
}

KeyText TerminalKeyboard::ReadKey() {
  const SteadyTime now = clock_.Steady();
  if (auto key = decoder_.Next(now)) return *key;
  if (decoder_.Room() > 0) decoder_.Feed(ReadWaiting(decoder_.Room()), now);
  if (auto key = decoder_.Next(now)) return *key;
  return {};
}

}  // namespace bourse::platform
