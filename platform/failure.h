// A failure that carries the program's error code (the numbers the error trap
// shows and logs), what failed, and the errno behind it when there was one.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace bourse::platform {

// The error codes the program reports, each with its message (ErrorMessage).
enum ErrorCode : int {
  kSyntaxError = 2,
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kSubscriptOutOfRange = 9,
  kDuplicateDefinition = 10,
  kDivisionByZero = 11,
  kTypeMismatch = 13,
  kOutOfStringSpace = 14,
  kDeviceTimeout = 24,
  kBadFileNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kFileAlreadyExists = 58,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadRecordNumber = 63,
  kBadFileName = 64,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// The message may hold bytes from files, paths and callers: its control
// bytes are kept escaped (\x00), so it is shown and logged whole.
class Failure : public std::runtime_error {
 public:
  Failure(int code, std::string_view what, int sysErrno = 0, int line = 0);
  int code() const { return code_; }
  int sysErrno() const { return errno_; }
  // The step that failed, for the error log (0 when none is known).
  int line() const { return line_; }

 private:
  int code_;
  int errno_;
  int line_;
};

// Maps an errno value of a failed file operation to the program's error code.
int ErrorCodeForErrno(int err);

// The message of an error code ("Undefined error" for a code that has none).
std::string ErrorMessage(int code);

}  // namespace bourse::platform
