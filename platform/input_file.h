// Bounded reading of regular files: a file open for reading that is never a
// FIFO or a device, a file read whole up to a limit, and a part of one.
#pragma once

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

#include "platform/fd.h"
#include "platform/file_error.h"

namespace bourse::platform {

// The most a file read whole may hold: far more than any drop file,
// configuration, screen or bulletin holds, so that a name standing for
// something else (a link to /dev/zero, a runaway file) ends in an error at
// once instead of filling memory.
inline constexpr size_t kMaxFileBytes = size_t{1} << 20;
inline constexpr unsigned long long kAnySize = std::numeric_limits<unsigned long long>::max();

// A regular file open for reading. It is opened without blocking, so a FIFO
// or a device under its name never holds the program, and only when it is a
// regular file (a symbolic link to one is followed); anything else is a
// FileError naming the file, code 75 ("Path/File access error").
class InputFile {
 public:
  explicit InputFile(std::string_view dosPath);
  const std::string& path() const { return path_; }
  // The size when it was opened.
  unsigned long long size() const { return size_; }
  // Reads up to `size` bytes into `buffer`; 0 at the end of the file.
  size_t Read(char* buffer, size_t size);
  // The same from a given offset on, leaving the reading position alone.
  size_t ReadAt(unsigned long long offset, char* buffer, size_t size);

 private:
  // A read retried when a signal interrupts it; its failure a FileError.
  template <typename Call>
  size_t Retried(Call call) const;

  std::string path_;
  UniqueFd fd_;
  unsigned long long size_ = 0;
};

// The whole of a regular file; one of more than maxBytes is a FileError naming
// it, code 14 ("Out of String Space").
std::string ReadFile(std::string_view dosPath, size_t maxBytes = kMaxFileBytes);
// At most size bytes of a regular file from offset on; fewer where it ends.
std::string ReadFilePart(std::string_view dosPath, unsigned long long offset, size_t size);

}  // namespace bourse::platform
