// Log groups and deletions by name for the operator tools.
#include "tools/game_files.h"

#include <string>

#include "game/data/data_files.h"
#include "platform/append_file.h"
#include "platform/dos_path.h"
#include "platform/folders.h"
#include "platform/text.h"

namespace bourse::tools {

// Works on the game log and on file names in the current directory, comparing names in capitals so
// that every spelling of a name is caught. None of these functions takes the directory lock; the
// maintenance and the setup utility hold it around their calls.
void AppendLogGroup(std::string_view line) {
  platform::AppendFile(game::kGameLog, game::LogSeparator() + "\r\n" + std::string(line) + "\r\n");
}

void RemoveMatching(std::string_view prefix, std::string_view suffix) {
  for (const std::string& name : platform::ListDirectory("")) {
    const std::string upper = platform::Capitals(name);
    // The length test keeps prefix and suffix from overlapping: with AB and BC, the name ABC is
    // too short, and ABBC is the shortest that matches.
    if (upper.size() >= prefix.size() + suffix.size() && upper.starts_with(prefix) &&
        platform::EndsWith(upper, suffix)) {
      platform::RemoveFile(name);
    }
  }
}

void RemoveAllSpellings(std::string_view name) {
  const std::string upper = platform::Capitals(name);
  for (const std::string& entry : platform::ListDirectory("")) {
    if (platform::Capitals(entry) == upper) platform::RemoveFile(entry);
  }
}

}  // namespace bourse::tools
