// Whole-file replacement, one file or a set: the new bytes are written beside
// each target and take its place only once every file is written and flushed,
// so a crash never leaves a file half-written, and a set of several files
// goes through a journal so a crash never leaves some files new and others old.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directory_lock.h"
#include "platform/fd.h"
#include "platform/file_error.h"
#include "platform/save_journal.h"

namespace bourse::platform {

// Who may read a file that a replacement creates: as the umask allows (the
// game's own files), or everyone, mode 0644 whatever the umask (a page or a
// bulletin that a web server or the board reads). A file already there keeps
// its own mode either way.
enum class Readers { Umask, Everyone };

// Whole-file replacements made together. A file's new bytes go to a
// temporary file beside it (the name with a leading dot and ".tmp" added:
// one fixed name per target, a stale one removed first); Commit flushes every
// temporary file, renames each over its target in the order they were begun,
// and then flushes each target's directory once.
//
// A set of several files is made under the game directory's lock and is one
// step: its journal (see save_journal.h) notes every target before its
// temporary file is made and commits once all are flushed, so after a crash
// the next taker of the lock finds either every file old or every file new.
// A set made without the lock replaces one file.
//
// A target is the file a name stands for: a symbolic link (a bulletin linked
// into a board's directory) is followed to the file it names, which is
// replaced in its own folder while the link stays. A target that is neither a
// regular file nor missing (a folder, a device, a FIFO, a socket) is refused
// with an error naming it and left alone, and so is a target that the set
// already replaces under any name. The old file's permission bits are kept,
// and when root runs the program its owner and group too (a new file gets
// its folder's). Until Commit nothing is renamed: a failure, or a set
// dropped without Commit, removes the temporary files (and the journal).
class FileReplacements {
 public:
  // One file's replacement while it is written. Appends are buffered.
  class File {
   public:
    File(std::string path, std::string temp, UniqueFd fd);
    void Append(std::string_view bytes);
    // The target, an absolute path with no link in it.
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

  // A set of one file.
  FileReplacements() = default;
  // A set of any number of files, made one step by a journal in the locked
  // game directory.
  explicit FileReplacements(const DirectoryLock& lock);
  FileReplacements(const FileReplacements&) = delete;
  FileReplacements& operator=(const FileReplacements&) = delete;
  ~FileReplacements();

  // Starts a file's replacement (its temporary file is created now); the
  // file lives as long as the set.
  File& Begin(std::string_view dosPath, Readers readers = Readers::Umask);
  // Begins a replacement with all of its bytes.
  void Add(std::string_view dosPath, std::string_view bytes, Readers readers = Readers::Umask);
  // Whether the set already replaces the file a name stands for.
  bool Replaces(std::string_view dosPath) const;
  // Flushes, commits the journal, renames and flushes the directories, as
  // above. A rename that fails after the journal's commit is a FileError,
  // and the rest of the step is left for the next taker of the lock.
  void Commit();

 private:
  std::vector<std::unique_ptr<File>> files_;
  std::optional<SaveJournal> journal_;
};

// Replaces the whole file as a set of one replacement does. On failure the
// temporary file is removed and the old file is left as it was.
void ReplaceFile(std::string_view dosPath, std::string_view bytes,
                 Readers readers = Readers::Umask);
// Copies a file's bytes to another path (replacing it).
void CopyFile(std::string_view fromDosPath, std::string_view toDosPath,
              Readers readers = Readers::Umask);

}  // namespace bourse::platform
