// Where the game's folder is before the visit has entered it: a board may
// start the door in another folder than the game's, and the door
// configuration named on the command line then shows the way.
#pragma once

#include <optional>
#include <string>

namespace bourse::door {

// The working folder when it holds the game's file; else the folder of the
// configuration file when that one does; nothing when neither does (or no
// game file is named).
std::optional<std::string> FindGameFolder(const std::string& gameFile,
                                          const std::string& configFile);

}  // namespace bourse::door
