// Cooked mode for the tools' keyboard, restored on the way out.
#include "tools/cooked_keyboard.h"

#include <utility>

#include "platform/retry.h"

namespace bourse::tools {

namespace {

// TCSADRAIN lets output already written go out under the old settings before the new ones apply.
int SetAttributes(int fd, const termios& t) {
  return platform::RetryOnInterrupt([&] { return tcsetattr(fd, TCSADRAIN, &t); });
}

}  // namespace

std::optional<CookedKeyboard> CookedKeyboard::Open(int fd) {
  termios saved{};
  if (tcgetattr(fd, &saved) != 0) return std::nullopt;
  termios cooked = saved;
  cooked.c_lflag |= ICANON | ECHO | ECHOE | ISIG;
  cooked.c_iflag |= ICRNL;
  cooked.c_oflag |= OPOST | ONLCR;
  if (SetAttributes(fd, cooked) != 0) return std::nullopt;
  return CookedKeyboard(fd, saved);
}

// The source gives up its descriptor, so only one object restores the terminal. Otherwise the
// temporary that Open returns from would undo cooked mode at once.
CookedKeyboard::CookedKeyboard(CookedKeyboard&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), saved_(other.saved_) {}

CookedKeyboard::~CookedKeyboard() {
  if (fd_ >= 0) SetAttributes(fd_, saved_);
}

}  // namespace bourse::tools
