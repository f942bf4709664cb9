// Entry kinds, folder making and listing.
#include "platform/folders.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/dos_path.h"
#include "platform/file_io.h"

namespace bourse::platform {

EntryKind KindOfEntry(std::string_view path) {
  const std::string p(path);
  struct stat st {};
  if (::stat(p.c_str(), &st) == 0) {
    if (S_ISREG(st.st_mode)) return EntryKind::RegularFile;
    if (S_ISDIR(st.st_mode)) return EntryKind::Directory;
    return EntryKind::Other;
  }
  // A failed stat may still be a link whose target is missing; lstat looks at the link itself and
  // so tells that from an empty place.
  return ::lstat(p.c_str(), &st) == 0 ? EntryKind::Other : EntryKind::Missing;
}

bool MakeDirectories(std::string_view path) {
  const std::string p(path);
  bool made = false;
  // Each round makes one longer prefix: "/a//b/" gives "/a", then "/a//b". An empty path or one of
  // slashes alone makes nothing and returns false.
  for (size_t end = p.find_first_not_of('/'); end != std::string::npos;) {
    end = p.find('/', end);
    const std::string prefix = p.substr(0, end);
    // Overwritten each round, so the last component alone decides the result.
    made = ::mkdir(prefix.c_str(), 0777) == 0;
    const int err = made ? 0 : errno;
    // Making first and looking afterwards lets a folder that another process makes meanwhile count
    // as present.
    if (!made && (err != EEXIST || KindOfEntry(prefix) != EntryKind::Directory)) {
      ThrowFileError(err == EEXIST ? ENOTDIR : err, prefix, "Cannot make the folder");
    }
    if (end == std::string::npos) break;
    end = p.find_first_not_of('/', end);
  }
  return made;
}

std::vector<std::string> ListDirectory(std::string_view dir) {
  const std::string path = dir.empty() ? std::string(".") : ResolvePath(dir);
  std::vector<std::string> names;
  if (!ReadDirectory(path, names)) ThrowFileError(errno, path, "Cannot list");
  return names;
}

}  // namespace bourse::platform
