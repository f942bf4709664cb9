// Call start: the command line, the door configuration, the drop file that
// fills CallState, and the opening of the caller's line.
#pragma once

#include "door/visit.h"

namespace bourse::door {

// Fills CallState for the visit, or ends the program itself.
void StartCall(Visit& v);

// The local visit's caller: the sysop at the board's own keyboard.
void FillLocalProfile(Visit& v);

}  // namespace bourse::door
