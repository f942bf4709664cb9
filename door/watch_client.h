// `bourse WATCH N`: the thin client that attaches the terminal it runs on to
// node N's console. It puts the terminal into raw mode (put back on every
// way out), shows the door's screen bytes as they come (only the drawing a
// renderer makes: nothing else reaches the terminal), sends its keys as
// the sysop's keys, runs the sysop's shell here when the door asks, and ends
// when the visit ends, when its terminal goes, at a stop signal, or at the
// detach key; a shell it runs then goes first, with all it started.
#pragma once

#include <cstdint>
#include <ostream>

#include "door/node_sockets.h"

namespace bourse::door {

// Ctrl-] detaches the watcher and leaves the visit running.
inline constexpr uint8_t kDetachKey = 0x1D;

// Watches node `node` of `sockets` from the terminal on standard input and
// output; what it has to say goes to `out` once the terminal is back in its
// own mode. The exit code: 0 after a detach or the end of the visit, 128 +
// the signal after a stop signal (SIGHUP, SIGTERM, SIGINT, SIGQUIT) detached
// it, 1 when the node has no visit, refuses, cannot be reached or is not the
// door's, or there is no terminal.
int WatchNode(const NodeSockets& sockets, int node, std::ostream& out);

}  // namespace bourse::door
