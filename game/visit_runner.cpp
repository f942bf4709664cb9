// Runs a visit: every way out unwinds to here as VisitEnded; a failure that
// nothing else handled goes to the error trap.
#include "game/visit_runner.h"

#include <exception>

#include "door/error_trap.h"
#include "game/startup.h"
#include "platform/failure.h"

namespace bourse::game {

int RunVisit(door::Visit& v) {
  try {
    try {
      PlayVisit(v);
    } catch (const platform::Failure& f) {
      door::ErrorTrap(v, f);
    } catch (const std::bad_alloc&) {
      door::ErrorTrap(v, platform::kOutOfMemory, 0);
    }
  } catch (const door::VisitEnded& end) {
    v.screen().Present();
    return end.exitCode();
  }
  v.screen().Present();
  return 0;
}

}  // namespace bourse::game
