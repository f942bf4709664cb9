// Call start: the command line, the door configuration, the drop file that
// fills CallState, the console's hot keys and the opening of the caller's
// line; then, once the caller has the first words, the game directory and
// the node's console.
#pragma once

#include "door/visit.h"

namespace bourse::door {

// Fills CallState for the visit and opens the caller's line, or ends the
// visit (a missing configuration, an unusable drop file). The caller can be
// shown something from here on.
void StartCall(Visit& v);

// What the caller does not wait for: enters the game directory and offers
// the node's console. The game calls it once its first words are out.
void FinishCallStart(Visit& v);

// Gives the visit the console's hot keys, which the input below the console
// runs (call start does it first).
void InstallFrameworkHooks(Visit& v);

// The local visit's caller: the sysop at the board's own keyboard.
void FillLocalProfile(Visit& v);

}  // namespace bourse::door
