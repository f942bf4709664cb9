// Finding the game's folder from the working folder and the configuration.
#include "door/game_folder.h"

#include <filesystem>
#include <system_error>

#include "platform/dos_path.h"

namespace bourse::door {

namespace fs = std::filesystem;

// Tries the working folder first, so it wins when both folders hold the game's file; a working
// folder that cannot be determined gives nothing instead of an exception.
std::optional<std::string> FindGameFolder(const std::string& gameFile,
                                          const std::string& configFile) {
  if (gameFile.empty()) return std::nullopt;
  std::error_code err;
  const fs::path here = fs::current_path(err);
  if (err) return std::nullopt;
  if (platform::FileExists(gameFile)) return here.string();
  if (configFile.empty()) return std::nullopt;
  const std::string there = platform::FolderOf(configFile);
  // The working folder has already failed the test above. Paths compare by spelling, so another
  // spelling of it merely repeats that test.
  if (there.empty() || fs::path(there) == here) return std::nullopt;
  if (platform::FileExists((fs::path(there) / gameFile).string())) return there;
  return std::nullopt;
}

}  // namespace bourse::door
