// `bourse WHO`: the nodes in play in the game folder, each asked over its
// socket for its caller, the minutes left, the time of arrival and its
// watcher. A socket nobody listens on (left by a visit that died) is no node
// in play.
#pragma once

#include <ostream>

namespace bourse::door {

// Lists the nodes in play in the current folder on `out`; the exit code (0,
// also when no node is in play).
int ListNodes(std::ostream& out);

}  // namespace bourse::door
