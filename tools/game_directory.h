// Laying out a new game directory: the shipped files copied in, the folders
// that sysop.cfg copies the bulletins into made, and nothing that is already
// there touched, so the same step completes a half-made directory and leaves
// a running game exactly as it was.
#pragma once

#include <string>
#include <vector>

namespace bourse::tools {

// What happened to one entry of the game directory.
enum class EntryOutcome { Copied, Made, Kept };

struct LaidOutEntry {
  std::string name;  // as it is spelled in the directory; folders end with '/'
  EntryOutcome outcome;
};

struct GameDirectoryLayout {
  bool directoryMade = false;
  std::vector<LaidOutEntry> entries;  // the shipped files in name order, then the folders
  // What keeps the directory from being played as it stands (a kept entry of
  // the wrong type, a sysop.cfg that does not read); empty when it is ready.
  std::vector<std::string> problems;
};

// The shipped files larger than this are no shipped files.
inline constexpr long long kMaxShippedFileBytes = 1 << 20;

// Lays out dir (made with its parents when missing) from the regular files
// of shippedDir. A file already in dir under any spelling of its case is
// kept as it is. The bulletin paths of dir's sysop.cfg that name a folder
// inside dir get that folder. Throws platform::FileError when a file or
// folder cannot be read or made.
GameDirectoryLayout LayOutGameDirectory(const std::string& dir, const std::string& shippedDir);

}  // namespace bourse::tools
