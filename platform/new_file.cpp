// New files taking a name only while it is free.
#include "platform/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_path.h"
#include "platform/file_io.h"

namespace bourse::platform {

bool CreateNewFile(std::string_view dosPath, std::string_view bytes) {
  const std::string path = ResolvePath(dosPath);
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0) return false;
  const std::string temp = WriteTemporary(path, bytes);
  // The rename that refuses a taken name; a file system without it gets a
  // hard link, which refuses one too.
  int rc = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
  if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) {
    rc = ::link(temp.c_str(), path.c_str());
    if (rc == 0) ::unlink(temp.c_str());
  }
  if (rc != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    if (err == EEXIST) return false;
    ThrowFileError(err, path, "Cannot create");
  }
  if (int err = SyncDirectory(ParentOf(path))) {
    ThrowFileError(err, path, "Cannot flush the directory of");
  }
  return true;
}

bool LinkNewFile(std::string_view existingDosPath, std::string_view dosPath) {
  const std::string existing = ResolvePath(existingDosPath);
  const std::string path = ResolvePath(dosPath);
  if (::link(existing.c_str(), path.c_str()) == 0) return true;
  const int err = errno;
  if (err == EEXIST) return false;
  ThrowFileError(err, path, "Cannot link");
}

void FlushFolder(std::string_view dosPath) {
  const std::string path = ResolvePath(dosPath);
  if (int err = SyncDirectory(path)) ThrowFileError(err, path, "Cannot flush the folder");
}

}  // namespace bourse::platform
