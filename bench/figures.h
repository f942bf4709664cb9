// The figures bench_visit measures, each appending its rows to the table.
#pragma once

#include <vector>

#include "bench/harness.h"

namespace bench {

// The door alone: idle CPU and wakeups, whole visits' peak memory, player
// files of many players.
// Both idle visits (and the remote one against the local), or one of them.
enum class IdleVisits { Both, Local, Remote };
void IdleFigures(int seconds, IdleVisits which, std::vector<Row>& rows);
void VisitMemoryFigures(std::vector<Row>& rows);
void PlayersFigures(int runs, std::vector<Row>& rows);

// The door beside the stand-ins for the peer door kits and the floors,
// taken in turn run after run.
void ProbeFigures(int runs, std::vector<Row>& rows);
void FirstByteFigures(int runs, std::vector<Row>& rows);
void ScreenFigures(int runs, std::vector<Row>& rows);
void EchoFigures(int keys, std::vector<Row>& rows);
void NodesMemoryFigures(std::vector<Row>& rows);

}  // namespace bench
