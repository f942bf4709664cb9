// The shared descriptor-level steps of the file modules.
#include "platform/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>

#include "platform/file_error.h"
#include "platform/retry.h"

namespace bourse::platform {

// Wraps system calls on files, folders and paths. Some steps throw a FileError at once; others
// return an errno, so that the caller can choose which path the error names. WriteTemporary joins
// them: TemporaryFor picks the name, CreateTemporary opens it, WriteAll fills it and SyncAndClose
// flushes it before the name is returned.
UniqueFd OpenOrThrow(const std::string& path, int flags, std::string_view action, mode_t mode) {
  const int fd = RetryOnInterrupt([&] { return ::open(path.c_str(), flags | O_CLOEXEC, mode); });
  if (fd < 0) ThrowFileError(errno, path, action);
  return UniqueFd(fd);
}

UniqueFd OpenCreated(const std::string& path, int flags, std::string_view action) {
  // O_EXCL tells a file made here from one already there, so this function never changes an
  // existing file's owner.
  const int fd = RetryOnInterrupt(
      [&] { return ::open(path.c_str(), flags | O_CREAT | O_EXCL | O_CLOEXEC, 0666); });
  if (fd < 0 && errno != EEXIST) ThrowFileError(errno, path, action);
  // O_CREAT stays, so a file removed between the two opens is made rather than reported missing.
  if (fd < 0) return OpenOrThrow(path, flags | O_CREAT, action);  // there already
  UniqueFd created(fd);
  struct stat folder {};
  if (::stat(ParentOf(path).c_str(), &folder) == 0) KeepOwner(fd, folder, path);
  return created;
}

void KeepOwner(int fd, const struct stat& owner, const std::string& shownPath) {
  if (::geteuid() != 0) return;
  struct stat now {};
  if (::fstat(fd, &now) == 0 && now.st_uid == owner.st_uid && now.st_gid == owner.st_gid) return;
  if (::fchown(fd, owner.st_uid, owner.st_gid) != 0) {
    ThrowFileError(errno, shownPath, "Cannot give the owner to");
  }
}

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = RetryOnInterrupt([&] { return ::write(fd, bytes.data(), bytes.size()); });
    if (n < 0) return errno;
    // If a write takes 4 of 10 bytes, the next one starts at the fifth with 6 left.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

int FsyncRetry(int fd) {
  return RetryOnInterrupt([&] { return ::fsync(fd); }) < 0 ? errno : 0;
}

void StartWriteBack(int fd) {
  ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
}

int SyncDirectory(const std::string& dir) {
  const int fd =
      RetryOnInterrupt([&] { return ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) return errno;
  UniqueFd owner(fd);
  int err = FsyncRetry(fd);
  // These two mean that the file system cannot flush a directory or is read-only.
  return err == EINVAL || err == EROFS ? 0 : err;
}

void SyncAndClose(UniqueFd& fd, const std::string& shownPath) {
  if (int err = FsyncRetry(fd.get())) ThrowFileError(err, shownPath, "Cannot flush");
  // The descriptor is given up before the result is known: Linux frees it even when close fails,
  // so a second close could hit a reused number.
  if (::close(fd.release()) != 0 && errno != EINTR)
    ThrowFileError(errno, shownPath, "Cannot close");
}

void ThrowTooLarge(const std::string& path, unsigned long long maxBytes) {
  throw FileError(kOutOfStringSpace, path, 0, "Cannot read",
                  "larger than " + std::to_string(maxBytes) + " bytes");
}

namespace {
struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;
}  // namespace

bool ReadDirectory(const std::string& dir, std::vector<std::string>& names) {
  DirHandle d(opendir(dir.empty() ? "." : dir.c_str()));
  if (!d) return false;
  // readdir returns null both at the end and on an error; only errno, cleared beforehand, tells
  // them apart.
  errno = 0;
  while (dirent* e = readdir(d.get())) {
    std::string_view n = e->d_name;
    if (n != "." && n != "..") names.emplace_back(n);
  }
  if (errno != 0) return false;
  std::sort(names.begin(), names.end());
  return true;
}

std::string ParentOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // For "/x" the text before the slash is empty, which would not name the root.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string JoinPath(const std::string& base, std::string_view name) {
  if (base.empty()) return std::string(name);
  if (base.back() == '/') return base + std::string(name);
  return base + "/" + std::string(name);
}

std::optional<std::string> RealPath(const std::string& path) {
  char* const resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  const std::unique_ptr<char, decltype(&std::free)> owned(resolved, &std::free);
  return std::string(resolved);
}

// "a/b.dat" gives "a/.b.dat.tmp": staying in the target's folder lets a rename replace the target.
std::string TemporaryFor(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "." + path + ".tmp";
  return path.substr(0, slash + 1) + "." + path.substr(slash + 1) + ".tmp";
}

UniqueFd CreateTemporary(const std::string& temp, mode_t mode) {
  ::unlink(temp.c_str());
  // The unlink's result is not checked: if something still holds the name, O_EXCL makes this open
  // fail.
  return OpenOrThrow(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, "Cannot create", mode);
}

std::string WriteTemporary(const std::string& path, std::string_view bytes) {
  const std::string temp = TemporaryFor(path);
  UniqueFd fd = CreateTemporary(temp);
  try {
    if (int err = WriteAll(fd.get(), bytes)) ThrowFileError(err, path, "Cannot write");
    SyncAndClose(fd, path);
  } catch (...) {
    // Every failure after creation comes here, so no partly written temporary stays under the
    // name.
    fd.Reset();
    ::unlink(temp.c_str());
    throw;
  }
  return temp;
}

}  // namespace bourse::platform
