// The game directory's lock: several nodes and the tools never interleave
// their read-modify-write of the game's files, and whoever takes it first
// completes a save that a crash cut short.
#pragma once

#include <string>
#include <string_view>

#include "platform/fd.h"
#include "platform/file_error.h"
#include "platform/save_journal.h"

namespace bourse::platform {

// The game directory's lock, held for its lifetime: an open-file-description
// lock on a lock file of its own (bourse.lck, created when missing). Once
// the lock is held, a save journal left in the directory is completed (or
// undone, when it never committed) before anything else reads the game's
// files. Move-only.
class DirectoryLock {
 public:
  explicit DirectoryLock(std::string_view dir = "");
  DirectoryLock(DirectoryLock&& other) noexcept;
  DirectoryLock& operator=(DirectoryLock&&) = delete;
  DirectoryLock(const DirectoryLock&) = delete;
  ~DirectoryLock();

  // The game directory, an absolute path: where a save's journal goes.
  const std::string& dir() const { return dir_; }
  // What the lock found of an interrupted save when it was taken.
  JournalFound journalFound() const { return found_; }

 private:
  UniqueFd fd_;
  std::string dir_;
  JournalFound found_ = JournalFound::None;
};

}  // namespace bourse::platform
