// Appending to a file: once, or through a handle held open (the game log).
#pragma once

#include <string>
#include <string_view>

#include "platform/fd.h"
#include "platform/file_error.h"

namespace bourse::platform {

// Appends bytes, creating the file when missing.
void AppendFile(std::string_view dosPath, std::string_view bytes);

// An append-only file held open (the game log): each Append writes at once.
// A FIFO without a reader under the name is a FileError at once.
class AppendFileHandle {
 public:
  AppendFileHandle() = default;
  explicit AppendFileHandle(std::string_view dosPath);
  AppendFileHandle(AppendFileHandle&& other) noexcept;
  AppendFileHandle& operator=(AppendFileHandle&& other) noexcept;
  AppendFileHandle(const AppendFileHandle&) = delete;
  ~AppendFileHandle();
  void Append(std::string_view bytes);
  bool IsOpen() const { return fd_.valid(); }

 private:
  UniqueFd fd_;
  std::string path_;
};

}  // namespace bourse::platform
