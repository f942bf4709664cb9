// The setup utility's league entry: asks for league.cfg's settings (each
// answer left empty keeps the one set now), checks them as the game reads
// them, and writes league.cfg readable by its owner alone. The league key is
// typed, or made anew, but never shown.
#pragma once

#include "tools/console_io.h"

namespace bourse::tools {

// Returns after the sysop's Enter; throws InputEnded at the end of input.
void MakeLeagueConfig(ToolConsole& console);

}  // namespace bourse::tools
