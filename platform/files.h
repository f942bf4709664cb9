// Files as the program sees them: DOS-style names found without regard to
// case, lines ended by CR LF or LF, whole-file replacement that a crash can
// never leave half-written, appending, and the game directory's lock.
// Every failure is a FileError with the program's error code, the path and errno.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"
#include "platform/fd.h"

namespace bourse::platform {

class FileError : public Failure {
 public:
  FileError(int code, std::string path, int sysErrno, std::string_view action);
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

std::string ReadFile(std::string_view dosPath);
// The file's lines without their CR LF or LF. A last line without an ending counts.
std::vector<std::string> ReadLines(std::string_view dosPath);
// Splits text into lines the same way.
std::vector<std::string> SplitLines(std::string_view text);

// Replaces the whole file: writes a temporary file beside it (the name with a
// leading dot and ".tmp" added), flushes it, renames it over the old one and
// flushes the directory. Keeps the old file's permission bits. On failure the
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
