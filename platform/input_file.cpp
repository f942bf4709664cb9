// Regular files opened for reading without waiting, and bounded whole reads.
#include "platform/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/dos_path.h"
#include "platform/file_io.h"
#include "platform/retry.h"

namespace bourse::platform {

InputFile::InputFile(std::string_view dosPath) : path_(ResolvePath(dosPath)) {
  auto notRegular = [&] {
    throw FileError(kPathFileAccessError, path_, 0, "Cannot read", "not a regular file");
  };
  // A device is refused before it is opened (opening some has effects of its
  // own); the check after the open catches a name changed in between.
  struct stat st {};
  if (::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) notRegular();
  fd_ = OpenOrThrow(path_, O_RDONLY | O_NONBLOCK | O_NOCTTY, "Cannot open");
  if (::fstat(fd_.get(), &st) != 0) ThrowFileError(errno, path_, "Cannot read");
  if (!S_ISREG(st.st_mode)) notRegular();
  size_ = static_cast<unsigned long long>(st.st_size);
}

size_t InputFile::Read(char* buffer, size_t size) {
  return Retried([&] { return ::read(fd_.get(), buffer, size); });
}

size_t InputFile::ReadAt(unsigned long long offset, char* buffer, size_t size) {
  return Retried([&] { return ::pread(fd_.get(), buffer, size, static_cast<off_t>(offset)); });
}

template <typename Call>
size_t InputFile::Retried(Call call) const {
  const ssize_t n = RetryOnInterrupt(call);
  if (n < 0) ThrowFileError(errno, path_, "Cannot read");
  return static_cast<size_t>(n);
}

std::string ReadFile(std::string_view dosPath, size_t maxBytes) {
  InputFile file(dosPath);
  if (file.size() > maxBytes) ThrowTooLarge(file.path(), maxBytes);
  // A byte of room past the size seen at the open tells a file that grew.
  std::string content(static_cast<size_t>(file.size()) + 1, '\0');
  const size_t room = maxBytes < SIZE_MAX ? maxBytes + 1 : maxBytes;
  size_t have = 0;
  for (;;) {
    if (have == content.size()) content.resize(std::min(2 * have, room));
    const size_t n = file.Read(content.data() + have, content.size() - have);
    if (n == 0) break;
    have += n;
    if (have > maxBytes) ThrowTooLarge(file.path(), maxBytes);
  }
  content.resize(have);
  return content;
}

std::string ReadFilePart(std::string_view dosPath, unsigned long long offset, size_t size) {
  InputFile file(dosPath);
  std::string part(size, '\0');
  size_t have = 0;
  while (have < size) {
    const size_t n = file.ReadAt(offset + have, part.data() + have, size - have);
    if (n == 0) break;
    have += n;
  }
  part.resize(have);
  return part;
}

}  // namespace bourse::platform
