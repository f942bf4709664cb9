// Cooked mode for the tools' keyboard, restored on the way out.
#include "tools/cooked_keyboard.h"

#include <cerrno>
#include <utility>

namespace bourse::tools {

namespace {

int SetAttributes(int fd, const termios& t) {
  int rc;
  do {
    rc = tcsetattr(fd, TCSADRAIN, &t);
  } while (rc != 0 && errno == EINTR);
  return rc;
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

CookedKeyboard::CookedKeyboard(CookedKeyboard&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), saved_(other.saved_) {}

CookedKeyboard::~CookedKeyboard() {
  if (fd_ >= 0) SetAttributes(fd_, saved_);
}

}  // namespace bourse::tools
