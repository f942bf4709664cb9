// A pseudo-terminal pair for the tests and benchmarks that need a terminal of
// their own: the sysop's terminal, or a caller's tty line.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/fd.h"

namespace bourse::testing {

struct PtyPair {
  platform::UniqueFd master;  // the screen's or the caller's side
  platform::UniqueFd slave;   // the program's side
  std::string path;           // the slave's device name

  bool ok() const { return master.valid() && slave.valid(); }

  // The slave's terminal mode.
  termios SlaveMode() const {
    termios t{};
    tcgetattr(slave.get(), &t);
    return t;
  }

  // What reached the master, read until nothing more arrives within `quiet`.
  std::string Received(std::chrono::milliseconds quiet = std::chrono::milliseconds(200)) const {
    std::string out;
    for (;;) {
      pollfd p{master.get(), POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(quiet.count())) <= 0 || !(p.revents & POLLIN)) return out;
      char buf[4096];
      ssize_t n = read(master.get(), buf, sizeof buf);
      if (n <= 0) return out;
      out.append(buf, static_cast<size_t>(n));
    }
  }
};

// Both ends close-on-exec; with rows and cols above 0 the window gets that
// size. A pair that could not be opened is not ok().
inline PtyPair OpenPtyPair(int rows = 25, int cols = 80) {
  int m = -1, s = -1;
  char name[256] = {};
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  if (openpty(&m, &s, name, nullptr, rows > 0 && cols > 0 ? &size : nullptr) != 0) return {};
  fcntl(m, F_SETFD, FD_CLOEXEC);
  fcntl(s, F_SETFD, FD_CLOEXEC);
  return {platform::UniqueFd(m), platform::UniqueFd(s), name};
}

}  // namespace bourse::testing
