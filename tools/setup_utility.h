// The sysop's setup utility: a menu of six entries that writes bourse.cfg and
// sysop.cfg, resets the game or the high scores, and renames the stocks.
// Works on the game's files in the current directory.
#pragma once

#include "platform/clock.h"
#include "tools/console_io.h"

namespace bourse::tools {

inline constexpr const char* kDoorCfg = "bourse.cfg";

// Runs the utility until the sysop quits; returns the exit code (1 when
// sysop.cfg cannot be read at the start).
int RunSetupUtility(ToolConsole& console, const platform::Clock& clock);

}  // namespace bourse::tools
