// Folders and what stands at a path: the kind of an entry, making a folder
// with its parents, and a folder's names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/file_error.h"

namespace bourse::platform {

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

}  // namespace bourse::platform
