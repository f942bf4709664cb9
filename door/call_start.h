// Call start: the command line, the door configuration, the drop file that
// fills CallState, the console's hot keys, the opening of the caller's line,
// the game directory and the node's console.
#pragma once

#include "door/visit.h"

namespace bourse::door {

// Fills CallState for the visit, opens the caller's line, enters the game
// directory and offers the node's console, or ends the visit (a missing
// configuration, an unusable drop file).
void StartCall(Visit& v);

// Gives the visit the console's hot keys, which the input below the console
// runs (call start does it first).
void InstallFrameworkHooks(Visit& v);

// The local visit's caller: the sysop at the board's own keyboard.
void FillLocalProfile(Visit& v);

}  // namespace bourse::door
