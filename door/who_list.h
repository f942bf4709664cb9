// `bourse WHO`: the nodes in play in the game folder, each asked over its
// socket for its caller, the minutes left, the time of arrival and its
// watcher. A socket nobody listens on (left by a visit that died) is no node
// in play; one whose listener is not the door's is named as such and never
// asked.
#pragma once

#include <ostream>

#include "door/node_sockets.h"

namespace bourse::door {

// Lists the nodes in play among `sockets` on `out`; the exit code (0, also
// when no node is in play).
int ListNodes(const NodeSockets& sockets, std::ostream& out);

}  // namespace bourse::door
