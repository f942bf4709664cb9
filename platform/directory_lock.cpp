// The lock file's open-file-description lock, with flock where that is missing.
#include "platform/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <string>

#include "platform/dos_path.h"
#include "platform/file_io.h"
#include "platform/retry.h"

namespace bourse::platform {

namespace {
constexpr const char* kLockFileName = "bourse.lck";
}  // namespace

DirectoryLock::DirectoryLock(std::string_view dir) {
  std::string dosPath =
      dir.empty() ? std::string(kLockFileName) : std::string(dir) + "/" + kLockFileName;
  const std::string path = ResolvePath(dosPath);
  fd_ = OpenOrThrow(path, O_RDWR | O_CREAT, "Cannot open the lock");
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  int rc = RetryOnInterrupt([&] { return ::fcntl(fd_.get(), F_OFD_SETLKW, &lock); });
  if (rc < 0 && errno == EINVAL) rc = RetryOnInterrupt([&] { return ::flock(fd_.get(), LOCK_EX); });
  if (rc < 0) ThrowFileError(errno, path, "Cannot lock");
}

DirectoryLock::DirectoryLock(DirectoryLock&& other) noexcept = default;
DirectoryLock::~DirectoryLock() = default;

}  // namespace bourse::platform
