// The terminal keyboard: reads whatever key bytes are waiting, never blocking,
// and hands them to the key decoder stamped with the monotonic time.
#include "platform/keyboard.h"

#include <poll.h>
#include <unistd.h>

#include "platform/retry.h"

namespace bourse::platform {
namespace {

// Bytes waiting on fd without blocking, at most max; empty when none.
std::string ReadWaiting(int fd, size_t max) {
  pollfd p{fd, POLLIN, 0};
  const int r = RetryOnInterrupt([&] { return poll(&p, 1, 0); });
  if (r <= 0 || !(p.revents & POLLIN)) return {};
  char buf[64];
  const ssize_t n =
      RetryOnInterrupt([&] { return read(fd, buf, max < sizeof buf ? max : sizeof buf); });
  if (n <= 0) return {};  // EAGAIN, end of input or an error: nothing to read now
  return std::string(buf, static_cast<size_t>(n));
}

}  // namespace

KeyText TerminalKeyboard::ReadKey() {
  const SteadyTime now = clock_.Steady();
  if (auto key = decoder_.Next(now)) return *key;
  if (decoder_.Room() > 0) decoder_.Feed(ReadWaiting(fd_, decoder_.Room()), now);
  if (auto key = decoder_.Next(now)) return *key;
  return {};
}

}  // namespace bourse::platform
