// The program's error code for a failed file or device operation.
#include "platform/failure.h"

#include <cerrno>

#include "platform/text.h"

namespace bourse::platform {

namespace {

struct ErrnoCode {
  int err;
  int code;
};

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

}  // namespace

Failure::Failure(int code, std::string_view what, int sysErrno, int line)
    : std::runtime_error(EscapedControls(what)), code_(code), errno_(sysErrno), line_(line) {}

int ErrorCodeForErrno(int err) {
  for (const auto& e : kErrnoCodes) {
    if (e.err == err) return e.code;
  }
  return kDeviceIoError;
}

}  // namespace bourse::platform
