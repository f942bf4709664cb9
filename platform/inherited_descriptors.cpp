// Noting the inherited sockets and terminals from /proc/self/fd, or by asking
// each low number when /proc is not mounted.
#include "platform/inherited_descriptors.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

#include "platform/text.h"

namespace bourse::platform {
namespace {

// Without /proc, the numbers below this are asked one by one.
constexpr int kAskedWithoutProc = 1024;

std::optional<struct stat> LineFile(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return std::nullopt;
  const bool line = S_ISSOCK(st.st_mode) || (S_ISCHR(st.st_mode) && isatty(fd));
  if (!line) return std::nullopt;
  return st;
}

// The open descriptors' numbers, the listing's own left out.
std::vector<int> OpenDescriptors() {
  std::vector<int> fds;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) {
    for (int fd = 0; fd < kAskedWithoutProc; ++fd) fds.push_back(fd);
    return fds;
  }
  const int own = dirfd(dir);
  while (const dirent* entry = readdir(dir)) {
    const std::optional<int> fd = WholeNumber(entry->d_name);
    if (fd && *fd != own) fds.push_back(*fd);
  }
  closedir(dir);
  return fds;
}

}  // namespace

InheritedDescriptors InheritedDescriptors::OfProcess() {
  InheritedDescriptors found;
  for (int fd : OpenDescriptors()) {
    if (std::optional<struct stat> st = LineFile(fd)) {
      found.lines_.push_back({fd, st->st_dev, st->st_ino});
    }
  }
  return found;
}

bool InheritedDescriptors::IsLine(int fd) const {
  auto noted =
      std::find_if(lines_.begin(), lines_.end(), [fd](const Noted& n) { return n.fd == fd; });
  if (noted == lines_.end()) return false;
  const std::optional<struct stat> now = LineFile(fd);
  return now && now->st_dev == noted->device && now->st_ino == noted->inode;
}

}  // namespace bourse::platform
