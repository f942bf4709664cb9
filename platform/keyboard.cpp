// The terminal keyboard: reads whatever key bytes are waiting, never blocking,
// and hands them to the key decoder stamped with the monotonic time.
#include "platform/keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/retry.h"

namespace bourse::platform {

std::string TerminalKeyboard::ReadWaiting(size_t max) {
  if (gone_) return {};
  pollfd p{fd_, POLLIN, 0};
  const int r = RetryOnInterrupt([&] { return poll(&p, 1, 0); });
  if (r <= 0) return {};
  char buf[64];
  if ((p.revents & POLLIN) != 0) {
    const ssize_t n =
        RetryOnInterrupt([&] { return read(fd_, buf, max < sizeof buf ? max : sizeof buf); });
    if (n > 0) return std::string(buf, static_cast<size_t>(n));
    // End of input, or an error other than "nothing there now" (EIO of a
    // terminal whose other side closed): the terminal is gone.
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) gone_ = true;
    return {};
  }
  if ((p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) gone_ = true;
  return {};
}

void TerminalKeyboard::Pump() {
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
