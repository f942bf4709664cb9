// Files as the program sees them: DOS-style names found without regard to
// case, reads bounded in size and taking regular files only, lines ended by
// CR LF or LF, whole-file replacement (one file or a set) that a crash can
// never leave half-written, a new file that never takes an existing one's
// place, folders and what stands at a path, appending, and the game
// directory's lock.
// Every failure is a FileError with the program's error code, the path and errno.
#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"
#include "platform/fd.h"

namespace bourse::platform {

class FileError : public Failure {
 public:
  // The message is the action, the path and the reason: the reason given,
  // else errno's text.
  FileError(int code, std::string path, int sysErrno, std::string_view action,
            std::string_view reason = {});
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Maps a DOS-style name (backslashes or slashes, an optional drive letter) to
// a Linux path, matching every component without regard to case. An existing
// entry wins; a component that does not exist keeps the spelling given.
std::string ResolvePath(std::string_view dosPath);

bool FileExists(std::string_view dosPath);
// Size in bytes, or -1 when the file does not exist.
long long FileSize(std::string_view dosPath);

// The most a file read whole may hold, and the longest line of a file read
// line by line: far more than any drop file, configuration, screen, bulletin
// or record line holds, so that a name standing for something else (a link
// to /dev/zero, a runaway file) ends in an error at once instead of filling
// memory.
inline constexpr size_t kMaxFileBytes = size_t{1} << 20;
inline constexpr size_t kMaxLineBytes = size_t{64} << 10;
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
// The lines of a regular file of at most maxBytes, without their CR LF or LF;
// a last line without an ending counts. A line of more than kMaxLineBytes is
// a FileError naming the file and the line.
std::vector<std::string> ReadLines(std::string_view dosPath, size_t maxBytes = kMaxFileBytes);
// Splits text into lines the same way.
std::vector<std::string> SplitLines(std::string_view text);
// At most size bytes of a regular file from offset on; fewer where it ends.
std::string ReadFilePart(std::string_view dosPath, unsigned long long offset, size_t size);

// A regular file read line by line through one buffer, so a file of any
// length is read in bounded memory. Each line comes without its CR LF or LF,
// and a last line without an ending counts. A line longer than kMaxLineBytes,
// or a file of more than maxBytes, is a FileError naming the file (and the
// line), code 14 ("Out of String Space").
class LineReader {
 public:
  explicit LineReader(std::string_view dosPath, unsigned long long maxBytes = kAnySize);
  // The next line, valid until the next call; nullopt at the end of the file.
  std::optional<std::string_view> Next();
  // The number of the line Next returned last, from 1.
  int lineNumber() const { return lineNumber_; }
  const std::string& path() const { return file_.path(); }

 private:
  [[noreturn]] void TooLong() const;
  void Fill();
  std::string_view Take(size_t length, size_t used);

  InputFile file_;
  unsigned long long maxBytes_;
  unsigned long long bytesRead_ = 0;
  std::unique_ptr<char[]> buffer_;
  size_t start_ = 0;  // the unread bytes are buffer_[start_, end_)
  size_t end_ = 0;
  bool atEnd_ = false;
  int lineNumber_ = 0;
};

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
// Appends bytes, creating the file when missing.
void AppendFile(std::string_view dosPath, std::string_view bytes);
// Removes the file; a missing file is no failure.
void RemoveFile(std::string_view dosPath);
// Copies a file's bytes to another path (replacing it).
void CopyFile(std::string_view fromDosPath, std::string_view toDosPath);
// Writes a file that is not there yet: the bytes go to a temporary file beside
// it, flushed, which then takes the name only while no file holds it (in any
// spelling of its case), so an existing file is never replaced and an
// interrupted write never leaves part of a file under the name. False, with
// nothing written, when the name is taken.
bool CreateNewFile(std::string_view dosPath, std::string_view bytes);

// What stands at a path, symbolic links followed (a dangling link is Other).
enum class EntryKind { Missing, RegularFile, Directory, Other };
EntryKind KindOfEntry(std::string_view path);
// Makes a directory and whatever parents it lacks (mode 0777 less the umask);
// true when the directory itself was made, false when it was there already.
// A component that exists and is no directory is a failure.
bool MakeDirectories(std::string_view path);
// Names in a directory (the game directory when dir is empty), sorted,
// without "." and "..".
std::vector<std::string> ListDirectory(std::string_view dir);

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

// The game directory's lock, held for its lifetime: an open-file-description
// lock on a lock file of its own (bourse.lck, created when missing), so several nodes never
// interleave their read-modify-write of the game's files. Move-only.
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
