// FileError's message: the action, the path and why.
#include "platform/file_error.h"

#include <cstring>

namespace bourse::platform {

namespace {
// Builds an error's text from action, path and reason. A given reason wins over errno's text, and
// errno 0 without a reason gives "failed".
std::string ReasonText(int sysErrno, std::string_view reason) {
  if (!reason.empty()) return std::string(reason);
  return sysErrno != 0 ? std::string(std::strerror(sysErrno)) : std::string("failed");
}
}  // namespace

// The base is built first, so its message reads path before path_ takes the string over.
FileError::FileError(int code, std::string path, int sysErrno, std::string_view action,
                     std::string_view reason)
    : Failure(code, std::string(action) + " " + path + ": " + ReasonText(sysErrno, reason),
              sysErrno),
      path_(std::move(path)),
      reason_(ReasonText(sysErrno, reason)) {}

void ThrowFileError(int err, const std::string& path, std::string_view action) {
  throw FileError(ErrorCodeForErrno(err), path, err, action);
}

}  // namespace bourse::platform
