// The program's error codes: their messages, and the code of a failed file
// or device operation.
#include "platform/failure.h"

#include <cerrno>

#include "platform/text.h"

namespace bourse::platform {

namespace {

// Two constant tables carry the translation: ErrorCodeForErrno turns an errno into one of the
// program's codes, and ErrorMessage turns a code into its text. Both scan from the top and fall
// back to a fixed answer for a number without a row. A Failure does neither lookup itself, so
// whoever builds one supplies the code.
struct ErrnoCode {
  int err;
  int code;
};

// Several errno values share a code, so the mapping cannot be reversed: ENOSPC, EDQUOT and EFBIG
// all become kDiskFull.
constexpr ErrnoCode kErrnoCodes[] = {
    {ENOENT, kFileNotFound},      {EACCES, kPermissionDenied},
    {EPERM, kPermissionDenied},   {EROFS, kPermissionDenied},
    {ETXTBSY, kPermissionDenied}, {ENOSPC, kDiskFull},
    {EDQUOT, kDiskFull},          {EFBIG, kDiskFull},
    {EIO, kDeviceIoError},        {ENOTDIR, kPathNotFound},
    {ELOOP, kPathNotFound},       {ENAMETOOLONG, kBadFileName},
    {EINVAL, kBadFileName},       {EISDIR, kPathFileAccessError},
    {EEXIST, kFileAlreadyExists}, {EBUSY, kPathFileAccessError},
    {ENXIO, kDeviceUnavailable},  {ENODEV, kDeviceUnavailable},
    {EMFILE, kBadFileNumber},     {ENFILE, kBadFileNumber},
    {EBADF, kBadFileNumber},      {ENOMEM, kOutOfMemory},
    {ETIMEDOUT, kDeviceTimeout},
};

struct CodeMessage {
  int code;
  const char* text;
};

// A new ErrorCode needs a row here as well, or it is shown as "Undefined error".
constexpr CodeMessage kMessages[] = {
    {kSyntaxError, "Syntax Error"},
    {kIllegalFunctionCall, "Illegal Function Call"},
    {kOverflow, "Overflow"},
    {kOutOfMemory, "Out of Memory"},
    {kSubscriptOutOfRange, "Subscript out of range"},
    {kDuplicateDefinition, "Duplicate Definition"},
    {kDivisionByZero, "Division by Zero"},
    {kTypeMismatch, "Type Mismatch"},
    {kOutOfStringSpace, "Out of String Space"},
    {kDeviceTimeout, "Device Timeout"},
    {kBadFileNumber, "Bad File Number"},
    {kFileNotFound, "File not found"},
    {kBadFileMode, "Bad File Mode"},
    {kFileAlreadyOpen, "File already OPEN"},
    {kDeviceIoError, "Device I/O Error"},
    {kFileAlreadyExists, "File Already Exists"},
    {kDiskFull, "Disk Full"},
    {kInputPastEnd, "Input Past End"},
    {kBadRecordNumber, "Bad record number"},
    {kBadFileName, "Bad file name"},
    {kDeviceUnavailable, "Device unavailable"},
    {kPermissionDenied, "Permission denied"},
    {kPathFileAccessError, "Path/File access error"},
    {kPathNotFound, "Path not found"},
};

}  // namespace

// Escaping happens before the base class stores the text, so what() returns the escaped form. The
// code and errno are kept as given, with no check that they agree.
Failure::Failure(int code, std::string_view what, int sysErrno, int line)
    : std::runtime_error(EscapedControls(what)), code_(code), errno_(sysErrno), line_(line) {}

int ErrorCodeForErrno(int err) {
  for (const auto& e : kErrnoCodes) {
    if (e.err == err) return e.code;
  }
  // ECONNRESET, for example, has no row and ends up as 57, the same code as EIO.
  return kDeviceIoError;
}

std::string ErrorMessage(int code) {
  for (const auto& m : kMessages) {
    if (m.code == code) return m.text;
  }
  return "Undefined error";
}

}  // namespace bourse::platform
