// The end of every visit: the runner that every way out unwinds to, the one
// place that carries an ending out, and EndCall with the farewell, the drop
// file written back and the line released.
#pragma once

#include <functional>
#include <string_view>

#include "door/visit.h"

namespace bourse::door {

// Runs body, the whole of a visit, and tells how it ended: Returned when it
// returns, the end it gave Visit::End otherwise. A failure nothing else
// handled goes to the error trap (Trapped).
VisitEnd RunUntilEnd(Visit& v, const std::function<void()>& body);

// The program's exit status: 1 for a visit that could not start (its
// configuration, its drop file, its line, its terminal or the game
// directory's own files before the caller saw the game's first screen, each
// told and logged), also when a stop signal or a hang-up cut its error's
// pause short; 0 for every other end.
inline constexpr int kVisitNotStarted = 1;

// Carries out an ending: the sysop's notice of a lost carrier, then EndCall
// with the farewell or without it, or nothing more after the error trap or a
// stop at start. Never ends the visit a second time. Returns the exit status.
int FinishVisit(Visit& v, VisitEnd how);

// Shows the farewell lines when mode is "Y" (any case), writes the drop file
// back if it was read, logs an error still pending and releases the line. A local visit only
// says it returns.
void EndCall(Visit& v, std::string_view mode);

}  // namespace bourse::door
