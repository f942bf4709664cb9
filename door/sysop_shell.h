// The sysop's shell while it runs, on the sysop's own terminal (lent to it)
// or in a watcher's terminal (its client runs it there). The visit waits
// for it as for anything else: every wake runs the supervision step, so a
// stop signal or the caller's hang-up ends the visit, and the shell first
// (hung up, killed after a grace period; a watcher is told the visit has
// ended and ends its own). A shell lasts at most as long as the caller's
// time: when that runs out, the shell is ended and the visit goes on to its
// time-up. The visit goes on when the shell is over.
#pragma once

#include "door/node_console.h"
#include "door/visit.h"

namespace bourse::door {

// Runs the user's shell on the sysop's terminal; nothing without one.
void RunShellOnSysopTerminal(Visit& v);
// Runs it in the watcher's terminal; nothing when the watcher cannot be told.
void RunShellAtWatcher(Visit& v, NodeConsole& console);

}  // namespace bourse::door
