// Runs a visit: the play inside the door's runner, then the one place that
// ends the call, however the visit ended.
#include "game/visit_runner.h"

#include "door/call_end.h"
#include "game/startup.h"

namespace bourse::game {

int RunVisit(door::Visit& v) {
  const door::VisitEnd how = door::RunUntilEnd(v, [&v] { PlayVisit(v); });
  const int status = door::FinishVisit(v, how);
  v.screen().Present();
  return status;
}

}  // namespace bourse::game
