// Whole-file replacement, one file or a set: the new bytes are written beside
// each target and take its place only once every file is written and flushed,
// so a crash never leaves a file half-written.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fd.h"
#include "platform/file_error.h"

namespace bourse::platform {

// Whole-file replacements made together. A file's new bytes go to a
// temporary file beside it (the name with a leading dot and ".tmp" added:
// one fixed name per target, a stale one removed first); Commit flushes every
// temporary file, renames each over its target in the order they were begun,
// and then flushes each target's directory once. The old files' permission
// bits are kept, and a target that is a symbolic link (a bulletin linked into
// a board's directory) is followed: the file it names is replaced and the
// link stays. A target is left as it was until its rename: a failure, or a
// set dropped without Commit, removes the temporary files not yet renamed.
// A set replaces each target once.
class FileReplacements {
 public:
  // One file's replacement while it is written. Appends are buffered.
  class File {
   public:
    File(std::string path, std::string temp, UniqueFd fd);
    void Append(std::string_view bytes);
    const std::string& path() const { return path_; }

   private:
    friend class FileReplacements;
    void WriteOut(std::string_view bytes);
    void Flush();
    void Sync();

    std::string path_;  // the target
    std::string temp_;
    UniqueFd fd_;
    std::string buffer_;
    bool renamed_ = false;
  };

  FileReplacements() = default;
  FileReplacements(const FileReplacements&) = delete;
  FileReplacements& operator=(const FileReplacements&) = delete;
  ~FileReplacements();

  // Starts a file's replacement (its temporary file is created now); the
  // file lives as long as the set.
  File& Begin(std::string_view dosPath);
  // Begins a replacement with all of its bytes.
  void Add(std::string_view dosPath, std::string_view bytes);
  // Flushes, renames and flushes the directories, as above.
  void Commit();

 private:
  std::vector<std::unique_ptr<File>> files_;
};

// Replaces the whole file as a set of one replacement does. On failure the
// temporary file is removed and the old file is left as it was.
void ReplaceFile(std::string_view dosPath, std::string_view bytes);
// Copies a file's bytes to another path (replacing it).
void CopyFile(std::string_view fromDosPath, std::string_view toDosPath);

}  // namespace bourse::platform
