// Moving bytes through the caller's line without ever blocking in a read or a
// write: waits happen in poll(), with a timeout, so a dead line is noticed.
#include "platform/line_io.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "platform/retry.h"

namespace bourse::platform {
namespace {

// How long a blocked write waits before it looks at the carrier again.
constexpr int kWriteCheckMillis = 1000;

bool TryAgain(int err) {
  return err == EAGAIN || err == EWOULDBLOCK;
}

}  // namespace

void ReceiveBuffer::Push(uint8_t byte) {
  if (full()) return;
  ring_[(head_ + count_) % kReceiveCapacity] = byte;
  ++count_;
}

uint8_t ReceiveBuffer::Take() {
  uint8_t byte = ring_[head_];
  head_ = (head_ + 1) % kReceiveCapacity;
  --count_;
  return byte;
}

NonBlockingMode::NonBlockingMode(int fd) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return;
  if ((flags & O_NONBLOCK) == 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return;
  fd_ = fd;
  savedFlags_ = flags;
}

NonBlockingMode::NonBlockingMode(NonBlockingMode&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), savedFlags_(std::exchange(other.savedFlags_, -1)) {}

NonBlockingMode& NonBlockingMode::operator=(NonBlockingMode&& other) noexcept {
  if (this != &other) {
    Restore();
    fd_ = std::exchange(other.fd_, -1);
    savedFlags_ = std::exchange(other.savedFlags_, -1);
  }
  return *this;
}

void NonBlockingMode::Restore() {
  if (fd_ >= 0 && (savedFlags_ & O_NONBLOCK) == 0) fcntl(fd_, F_SETFL, savedFlags_);
  fd_ = -1;
}

UniqueFd OpenTerminalAnew(int fd) {
  const std::string path = "/proc/self/fd/" + std::to_string(fd);
  UniqueFd io(RetryOnInterrupt(
      [&] { return open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC); }));
  if (io.valid() && !isatty(io.get())) io.Reset();
  return io;
}

ReadResult ReadSome(int fd, uint8_t* into, size_t capacity, size_t& got) {
  got = 0;
  const ssize_t n = RetryOnInterrupt([&] { return read(fd, into, capacity); });
  if (n > 0) {
    got = static_cast<size_t>(n);
    return ReadResult::Data;
  }
  if (n == 0) return ReadResult::HungUp;
  return TryAgain(errno) ? ReadResult::Nothing : ReadResult::HungUp;
}

bool WriteAll(int fd, bool socket, std::string_view bytes, const std::function<bool()>& lost,
              std::chrono::milliseconds patience) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point lastProgress = Clock::now();
  while (!bytes.empty()) {
    if (lost && lost()) return false;
    const ssize_t n = RetryOnInterrupt([&] {
      return socket ? send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT)
                    : write(fd, bytes.data(), bytes.size());
    });
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      lastProgress = Clock::now();
      continue;
    }
    if (n == 0 || !TryAgain(errno)) return false;  // EPIPE, ECONNRESET, EIO: the caller is gone
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastProgress);
    if (waited >= patience) return false;  // the caller has stopped reading
    pollfd p{fd, POLLOUT, 0};
    // A signal ends the wait early: the loop then asks about the carrier first.
    const int r = poll(
        &p, 1, static_cast<int>(std::min<int64_t>(kWriteCheckMillis, (patience - waited).count())));
    if (r < 0 && errno != EINTR) return false;
    if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return false;
  }
  return true;
}

bool IsSocket(int fd) {
  struct stat st {};
  return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

void SendSegmentsAtOnce(int fd) {
  const int on = 1;
  (void)setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);  // fails harmlessly off TCP
}

}  // namespace bourse::platform
