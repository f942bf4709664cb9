// A visit to the game from start to return: start-up, the play, the end.
#pragma once

#include "door/visit.h"

namespace bourse::game {

// Runs the visit and returns the process's exit code: 1 for a visit that
// could not start, else 0 (door::FinishVisit).
int RunVisit(door::Visit& v);

}  // namespace bourse::game
