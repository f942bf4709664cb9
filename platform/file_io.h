// The descriptor-level steps the file modules share: opening with a failure
// that names the path, writing every byte, flushing a file and its folder,
// a folder's entries, and the temporary file written beside a target.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fd.h"

namespace bourse::platform {

// Opens a path (close-on-exec), retrying an interrupted open; a failure is a
// FileError naming the path and the action.
UniqueFd OpenOrThrow(const std::string& path, int flags, std::string_view action,
                     mode_t mode = 0666);
// Opens a file, creating it when missing (mode 0666 less the umask). A file
// that root creates is given to the owner and group of its folder, so a tool
// run from root's crontab never leaves the board's user a file it cannot use.
UniqueFd OpenCreated(const std::string& path, int flags, std::string_view action);
// Gives a file to the owner and group of the given entry when root runs the
// program (a replacement keeps its file's owner); nothing otherwise.
void KeepOwner(int fd, const struct stat& owner, const std::string& shownPath);

// Writes every byte, going on after partial writes and interruptions.
// Returns 0 or the errno of the failure.
int WriteAll(int fd, std::string_view bytes);
// fsync retried when interrupted: 0 or the errno of the failure.
int FsyncRetry(int fd);
// Starts writing a file's data to the disk, so the flushes that follow for a
// whole set of files wait on writes already under way. Only a hint: a file
// system that cannot do it loses nothing.
void StartWriteBack(int fd);
// Flushes a directory's entries; file systems that cannot do it are no failure.
// Returns 0 or the errno of the failure.
int SyncDirectory(const std::string& dir);
// Flushes a written file to the disk and closes it; a failure is a FileError
// naming `shownPath` (the target a temporary file stands for).
void SyncAndClose(UniqueFd& fd, const std::string& shownPath);

// The failure of a read bigger than it may be: code 14 ("Out of String
// Space"), naming the file and the bound.
[[noreturn]] void ThrowTooLarge(const std::string& path, unsigned long long maxBytes);

// Sorted entry names of a directory (without "." and ".."); errno set and
// false returned when it cannot be read.
bool ReadDirectory(const std::string& dir, std::vector<std::string>& names);
// The folder part of a path: "." for a bare name, "/" for a name at the root.
std::string ParentOf(const std::string& path);
// The last component of a path.
std::string BaseNameOf(const std::string& path);
// base and name joined by one slash; name alone when base is empty.
std::string JoinPath(const std::string& base, std::string_view name);
// The absolute path of an existing entry, with no link, "." or ".." in it;
// nullopt, with errno saying why, when it cannot be found.
std::optional<std::string> RealPath(const std::string& path);

// The temporary file beside a target (the name with a leading dot and ".tmp"
// added): one fixed name per target, so a crash leaves at most one stale
// copy, which the next write reuses.
std::string TemporaryFor(const std::string& path);
// Creates the temporary file beside a target afresh: a stale copy from an
// interrupted write goes first, and the new one is never opened through
// whatever else might stand under its name.
UniqueFd CreateTemporary(const std::string& temp, mode_t mode = 0666);
// Writes the bytes, flushed, to a new temporary file beside a target and
// returns its name. On failure nothing is left behind.
std::string WriteTemporary(const std::string& path, std::string_view bytes);

}  // namespace bourse::platform
