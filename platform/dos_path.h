// DOS-style names on Linux: backslashes or slashes and an optional drive
// letter, every component found without regard to case, and what the program
// asks of a file by such a name (is it there, its size, its removal).
#pragma once

#include <string>
#include <string_view>

#include "platform/file_error.h"

namespace bourse::platform {

// Maps a DOS-style name (backslashes or slashes, an optional drive letter) to
// a Linux path, matching every component without regard to case. An existing
// entry wins; a component that does not exist keeps the spelling given.
std::string ResolvePath(std::string_view dosPath);

// Whether a file is there: anything but a folder (a FIFO or a device is
// there too, for the reader to refuse).
bool FileExists(std::string_view dosPath);
// Whether anything at all stands at the name, a folder too (links followed).
bool PathExists(std::string_view dosPath);
// The absolute folder a name is looked for in: its own folder, or the
// working folder for a bare name (for messages about a missing file).
std::string FolderOf(std::string_view dosPath);
// Size in bytes, or -1 when the file does not exist.
long long FileSize(std::string_view dosPath);
// Removes the file; a missing file is no failure.
void RemoveFile(std::string_view dosPath);

}  // namespace bourse::platform
