// The layout of a game directory from the shipped files.
#include "tools/game_directory.h"

#include <cerrno>

#include "game/data/data_files.h"
#include "platform/dos_path.h"
#include "platform/failure.h"
#include "platform/file_error.h"
#include "platform/folders.h"
#include "platform/input_file.h"
#include "platform/new_file.h"
#include "platform/text.h"

namespace bourse::tools {

namespace {

using platform::EntryKind;

// An empty dir means the current directory and gives the bare name; a slash at the end of dir is
// not doubled.
std::string Inside(const std::string& dir, std::string_view name) {
  if (dir.empty()) return std::string(name);
  return dir.back() == '/' ? dir + std::string(name) : dir + "/" + std::string(name);
}

// The entry's name as the directory spells it.
std::string SpelledName(const std::string& resolved) {
  const size_t slash = resolved.rfind('/');
  return slash == std::string::npos ? resolved : resolved.substr(slash + 1);
}

// The size is checked before reading, so an oversized file is reported as an EFBIG error and never
// loaded.
std::string ShippedFileBytes(const std::string& path) {
  if (platform::FileSize(path) > kMaxShippedFileBytes) {
    throw platform::FileError(platform::ErrorCodeForErrno(EFBIG), path, EFBIG, "Cannot read");
  }
  return platform::ReadFile(path);
}

// Copies a file only where nothing has its name, so an operator's own version is kept. If the name
// appears between the check and the creation, the entry is looked at again and treated as kept.
void CopyShippedFile(const std::string& dir, const std::string& shippedDir, const std::string& name,
                     GameDirectoryLayout& layout) {
  const std::string target = platform::ResolvePath(Inside(dir, name));
  EntryKind kind = platform::KindOfEntry(target);
  if (kind == EntryKind::Missing) {
    if (platform::CreateNewFile(target, ShippedFileBytes(Inside(shippedDir, name)))) {
      layout.entries.push_back({name, EntryOutcome::Copied});
      return;
    }
    kind = platform::KindOfEntry(target);  // the name was taken meanwhile
  }
  const std::string spelled = SpelledName(target);
  layout.entries.push_back({spelled, EntryOutcome::Kept});
  if (kind != EntryKind::RegularFile) {
    layout.problems.push_back(spelled + " is there but is no file");
  }
}

// The folder of a bulletin path that lies inside the game directory
// ("bulletins" of "bulletins\\BOURSE.BLT"); empty for a bulletin in the
// directory itself, an absolute path (with or without a drive letter) or a
// path that climbs out with "..".
std::string BulletinFolder(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  // The drive letter goes before the test for an absolute path: C:\BBS\X.BLT becomes /BBS/X.BLT
  // and gives no folder.
  if (path.size() >= 2 && path[1] == ':') path.erase(0, 2);
  const size_t slash = path.rfind('/');
  if (path.empty() || path.front() == '/' || slash == std::string::npos) return {};
  std::string folder = path.substr(0, slash);
  for (size_t at = 0; at <= folder.size();) {
    size_t end = folder.find('/', at);
    if (end == std::string::npos) end = folder.size();
    // Whole parts are compared, so a/../b is refused but a folder named a..b is not.
    if (folder.compare(at, end - at, "..") == 0) return {};
    at = end + 1;
  }
  return folder;
}

// Makes the folder only if the name is free; a file in its place is left alone and reported as a
// problem.
void MakeBulletinFolder(const std::string& dir, const std::string& folder,
                        GameDirectoryLayout& layout) {
  const std::string target = platform::ResolvePath(Inside(dir, folder));
  switch (platform::KindOfEntry(target)) {
    case EntryKind::Missing:
      platform::MakeDirectories(target);
      layout.entries.push_back({folder + "/", EntryOutcome::Made});
      return;
    case EntryKind::Directory:
      layout.entries.push_back({folder + "/", EntryOutcome::Kept});
      return;
    case EntryKind::RegularFile:
    case EntryKind::Other:
      layout.problems.push_back(folder +
                                " is there but is no folder: sysop.cfg copies the "
                                "bulletins into it");
      return;
  }
}

// Reads the sysop.cfg of the game directory, so the shipped files must be in place first. If it
// cannot be read, that is noted as a problem and no folder is made.
void MakeBulletinFolders(const std::string& dir, GameDirectoryLayout& layout) {
  game::GameConfig config;
  try {
    config = game::ReadSysopCfg(Inside(dir, game::kSysopCfg));
  } catch (const platform::Failure& e) {
    layout.problems.push_back(std::string(e.what()));
    return;
  }
  const std::string colour = BulletinFolder(config.colourBulletinPath);
  const std::string mono = BulletinFolder(config.monoBulletinPath);
  if (!colour.empty()) MakeBulletinFolder(dir, colour, layout);
  // Compared without regard to letter case, so BLT and blt count as one folder and are listed
  // once.
  if (!mono.empty() && platform::Capitals(mono) != platform::Capitals(colour)) {
    MakeBulletinFolder(dir, mono, layout);
  }
}

}  // namespace

// The order matters: the directory must exist before files are copied into it, and the bulletin
// folders come from the sysop.cfg copied or kept there.
GameDirectoryLayout LayOutGameDirectory(const std::string& dir, const std::string& shippedDir) {
  GameDirectoryLayout layout;
  layout.directoryMade = platform::MakeDirectories(dir);
  for (const std::string& name : platform::ListDirectory(shippedDir)) {
    // Names that begin with a dot, and anything but regular files, are not part of the layout.
    if (!name.starts_with('.') &&
        platform::KindOfEntry(Inside(shippedDir, name)) == EntryKind::RegularFile) {
      CopyShippedFile(dir, shippedDir, name, layout);
    }
  }
  MakeBulletinFolders(dir, layout);
  return layout;
}

}  // namespace bourse::tools
