// The lock file's open-file-description lock, with flock where that is
// missing, and the interrupted save completed under it.
#include "platform/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>

#include "platform/dos_path.h"
#include "platform/file_io.h"
#include "platform/retry.h"

namespace bourse::platform {

namespace {
// The constructor works in a fixed order: open the lock file, wait until the exclusive lock is
// granted, and only then settle an interrupted save. A failed lock throws. The lock lasts as long
// as the descriptor in fd_ stays open.
constexpr const char* kLockFileName = "bourse.lck";

std::string AbsoluteFolder(const std::string& dir) {
  std::optional<std::string> real = RealPath(dir);
  if (!real) ThrowFileError(errno, dir, "Cannot find the folder");
  return *std::move(real);
}
}  // namespace

DirectoryLock::DirectoryLock(std::string_view dir) {
  const std::string folder = dir.empty() ? std::string(".") : ResolvePath(dir);
  const std::string path = ResolvePath(JoinPath(folder, kLockFileName));
  fd_ = OpenCreated(path, O_RDWR, "Cannot open the lock");
  // The zeroed fields matter: a start and length of 0 cover the whole file, and an
  // open-file-description lock is refused with EINVAL unless l_pid is 0.
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  int rc = RetryOnInterrupt([&] { return ::fcntl(fd_.get(), F_OFD_SETLKW, &lock); });
  if (rc < 0 && errno == EINVAL) rc = RetryOnInterrupt([&] { return ::flock(fd_.get(), LOCK_EX); });
  if (rc < 0) ThrowFileError(errno, path, "Cannot lock");
  dir_ = AbsoluteFolder(folder);
  // Must stay after the lock, or two processes could work on the same journal at once.
  found_ = CompleteSaveJournal(dir_);
}

DirectoryLock::DirectoryLock(DirectoryLock&& other) noexcept = default;
DirectoryLock::~DirectoryLock() = default;

}  // namespace bourse::platform
