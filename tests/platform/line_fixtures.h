// Both ends of a caller's line for the link tests: socket pairs, pipes and
// pty pairs, each end closed by its owner, and the peer's side of reading.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <string_view>

#include "platform/fd.h"
#include "tests/support/pty_pair.h"

namespace bourse::platform::testing {

struct FdPair {
  UniqueFd a;  // the door's end (or the read end of a pipe)
  UniqueFd b;  // the caller's end (or the write end)
};

inline FdPair SocketPair() {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return {};
  return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// The two ends of a TCP connection over the loopback, as a board's caller.
inline FdPair TcpPair() {
  UniqueFd listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof at;
  if (!listener.valid() || bind(listener.get(), reinterpret_cast<sockaddr*>(&at), size) != 0 ||
      listen(listener.get(), 1) != 0 ||
      getsockname(listener.get(), reinterpret_cast<sockaddr*>(&at), &size) != 0) {
    return {};
  }
  UniqueFd caller(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!caller.valid() || connect(caller.get(), reinterpret_cast<sockaddr*>(&at), size) != 0) {
    return {};
  }
  return {UniqueFd(accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC)), std::move(caller)};
}

inline FdPair Pipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return {};
  return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

inline void WriteBytes(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// What arrives on fd within `wait`, until `count` bytes are there.
inline std::string ReadBytes(int fd, size_t count,
                             std::chrono::milliseconds wait = std::chrono::milliseconds(2000)) {
  std::string got;
  auto end = std::chrono::steady_clock::now() + wait;
  while (got.size() < count) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buf[4096];
    ssize_t n = read(fd, buf, std::min(sizeof buf, count - got.size()));
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  return got;
}

// Writes to a pipe whose reader is gone must fail with EPIPE, not kill the test.
struct IgnoreSigpipe {
  IgnoreSigpipe() { signal(SIGPIPE, SIG_IGN); }
};

}  // namespace bourse::platform::testing
