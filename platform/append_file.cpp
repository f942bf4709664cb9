// Appends, opened without waiting on a FIFO.
#include "platform/append_file.h"

#include <fcntl.h>

#include <cerrno>

#include "platform/dos_path.h"
#include "platform/file_io.h"

namespace bourse::platform {

void AppendFile(std::string_view dosPath, std::string_view bytes) {
  AppendFileHandle(dosPath).Append(bytes);
}

AppendFileHandle::AppendFileHandle(std::string_view dosPath) : path_(ResolvePath(dosPath)) {
  // Opened without blocking, so a FIFO that no one reads is an error at once
  // rather than a wait for ever; the writes then block as a file's do.
  fd_ = OpenCreated(path_, O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY, "Cannot open");
  ::fcntl(fd_.get(), F_SETFL, ::fcntl(fd_.get(), F_GETFL) & ~O_NONBLOCK);
}

AppendFileHandle::AppendFileHandle(AppendFileHandle&& other) noexcept = default;
AppendFileHandle& AppendFileHandle::operator=(AppendFileHandle&& other) noexcept = default;
AppendFileHandle::~AppendFileHandle() = default;

void AppendFileHandle::Append(std::string_view bytes) {
  if (!fd_.valid()) throw FileError(kBadFileNumber, path_, EBADF, "Cannot append to");
  if (int err = WriteAll(fd_.get(), bytes)) ThrowFileError(err, path_, "Cannot append to");
}

}  // namespace bourse::platform
