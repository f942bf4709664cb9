// FileError's message: the action, the path and why.
#include "platform/file_error.h"

#include <cstring>

namespace bourse::platform {

FileError::FileError(int code, std::string path, int sysErrno, std::string_view action,
                     std::string_view reason)
    : Failure(code,
              std::string(action) + " " + path + ": " +
                  (!reason.empty() ? std::string(reason)
                   : sysErrno != 0 ? std::string(std::strerror(sysErrno))
                                   : std::string("failed")),
              sysErrno),
      path_(std::move(path)) {}

void ThrowFileError(int err, const std::string& path, std::string_view action) {
  throw FileError(ErrorCodeForErrno(err), path, err, action);
}

}  // namespace bourse::platform
