// FileError: the one failure of every file module, with the program's error
// code, the path it concerns and errno.
#pragma once

#include <string>
#include <string_view>

#include "platform/failure.h"

namespace bourse::platform {

class FileError : public Failure {
 public:
  // The message is the action, the path and the reason: the reason given,
  // else errno's text.
  FileError(int code, std::string path, int sysErrno, std::string_view action,
            std::string_view reason = {});
  const std::string& path() const { return path_; }
  // Why, without the action and the path.
  const std::string& reason() const { return reason_; }

 private:
  std::string path_;
  std::string reason_;
};

// A FileError for the errno of a failed call: its code mapped from errno.
[[noreturn]] void ThrowFileError(int err, const std::string& path, std::string_view action);

}  // namespace bourse::platform
