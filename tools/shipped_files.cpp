// Finding the game's shipped files from the running program's own place.
#include "tools/shipped_files.h"

#include <filesystem>
#include <system_error>

#include "game/data/data_files.h"
#include "platform/folders.h"
#include "platform/os.h"

namespace bourse::tools {

namespace {

// Cuts at the last slash: "/opt/b/prog" gives "/opt/b", "/prog" gives "/", and a bare "prog" gives
// ".".
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The path with its links and dots taken out, as far as it exists.
std::string Canonical(const std::string& path) {
  // With an error code passed in, a failed lookup is reported here instead of thrown, and the path
  // is then used as given.
  std::error_code failed;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, failed);
  return failed ? path : canonical.string();
}

}  // namespace

ShippedFileSearch BuiltInSearch() {
  return {platform::ProgramPath(), BOURSE_BUILD_DIR, BOURSE_SOURCE_DATA_DIR,
          BOURSE_DATA_FROM_PROGRAM, BOURSE_INSTALL_DATA_DIR};
}

std::vector<std::string> ShippedFileCandidates(const ShippedFileSearch& search) {
  std::vector<std::string> candidates;
  if (!search.program.empty()) {
    const std::string folder = FolderOf(Canonical(search.program));
    // Both sides are canonical, so a link or ".." in either path cannot hide a match. Only the
    // build folder itself matches, not a folder below it.
    if (!search.buildDir.empty() && folder == Canonical(search.buildDir)) {
      candidates.push_back(search.sourceDataDir);
    } else if (!search.dataFromProgram.empty()) {
      // A program in /opt/b/bin with "../share/b" gives /opt/b/share/b.
      candidates.push_back(Canonical(folder + "/" + search.dataFromProgram));
    }
  }
  // The empty test must come before back(), which needs at least one element.
  if (!search.installDataDir.empty() &&
      (candidates.empty() || Canonical(search.installDataDir) != candidates.back())) {
    candidates.push_back(search.installDataDir);
  }
  return candidates;
}

std::optional<std::string> FindShippedFiles(const ShippedFileSearch& search) {
  for (const std::string& dir : ShippedFileCandidates(search)) {
    // A directory named like the file does not count.
    if (platform::KindOfEntry(dir + "/" + game::kSysopCfg) == platform::EntryKind::RegularFile) {
      return dir;
    }
  }
  return std::nullopt;
}

}  // namespace bourse::tools
