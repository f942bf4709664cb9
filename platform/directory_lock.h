// The game directory's lock: several nodes and the tools never interleave
// their read-modify-write of the game's files.
#pragma once

#include <string_view>

#include "platform/fd.h"
#include "platform/file_error.h"

namespace bourse::platform {

// The game directory's lock, held for its lifetime: an open-file-description
// lock on a lock file of its own (bourse.lck, created when missing). Move-only.
class DirectoryLock {
 public:
  explicit DirectoryLock(std::string_view dir = "");
  DirectoryLock(DirectoryLock&& other) noexcept;
  DirectoryLock& operator=(DirectoryLock&&) = delete;
  DirectoryLock(const DirectoryLock&) = delete;
  ~DirectoryLock();

 private:
  UniqueFd fd_;
};

}  // namespace bourse::platform
