// Start-up of a visit: the game's identity, call start, the game's files, the
// log's arrival lines, the terminal check, player entry, and then the play.
#pragma once

#include "door/visit.h"
#include "game/data/top_ten_file.h"

namespace bourse::game {

inline constexpr const char* kVersionText = " v3.00";
inline constexpr int kKeyboardTimeout = 240;

// Runs the visit from call start to the end of the play. It returns when the
// play is over or the game sends the caller back (the runner then ends the
// call with the farewell); the framework's own ends unwind as door::VisitEnded.
void PlayVisit(door::Visit& v);

}  // namespace bourse::game
