// What the operating system tells and takes: kernel version, environment,
// shell, user names, the program's file, a line for the board's log.
#include "platform/os.h"

#include <limits.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "platform/retry.h"
#include "platform/text.h"

namespace bourse::platform {

int OsMajorVersion() {
  utsname u{};
  if (uname(&u) != 0) return 0;
  int major = 0;
  for (const char* p = u.release; *p >= '0' && *p <= '9' && major < 100000; ++p) {
    major = major * 10 + (*p - '0');
  }
  return major;
}

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string UserShell() {
  std::string shell = Env("SHELL");
  return shell.empty() ? std::string("/bin/sh") : shell;
}

std::string UserNameOf(uid_t uid) {
  const long hint = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(hint > 0 && hint < 65536 ? static_cast<size_t>(hint) : 4096);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
      found->pw_name != nullptr) {
    return found->pw_name;
  }
  return std::to_string(uid);
}

std::string ProgramPath() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof buf) return {};
  return std::string(buf, static_cast<size_t>(n));
}

void WriteToStandardError(std::string_view line) {
  // One write, once the descriptor can take it (a line is shorter than a
  // pipe's atomic write): a board that never reads its end holds nothing up.
  const std::string text = "bourse: " + ControlsAsQuestionMarks(line.substr(0, 400)) + "\n";
  pollfd p{STDERR_FILENO, POLLOUT, 0};
  if (RetryOnInterrupt([&] { return poll(&p, 1, 1000); }) != 1 || !(p.revents & POLLOUT)) return;
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
}

void WriteToBoardLog(std::string_view line) {
  struct stat out {};
  struct stat err {};
  if (fstat(STDERR_FILENO, &err) != 0) return;
  const bool sameFile =
      fstat(STDOUT_FILENO, &out) == 0 && out.st_dev == err.st_dev && out.st_ino == err.st_ino;
  if (!sameFile) WriteToStandardError(line);
}

}  // namespace bourse::platform
