// What the operating system tells: kernel version, environment, shell, user
// names, the program's file.
#include "platform/os.h"

#include <limits.h>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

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

}  // namespace bourse::platform
