// How a visit ends. Every end of a visit is one of these; the code that sees
// it calls Visit::End, which unwinds to the visit's runner as VisitEnded, and
// the runner carries the end out in one place (FinishVisit, door/call_end):
// the farewell, the drop file written back, the line released.
#pragma once

#include <exception>

namespace bourse::door {

enum class VisitEnd {
  Returned,       // the play is over or the game sends the caller back: farewell, write-back
  KeyboardIdle,   // no key for the keyboard timeout: farewell, write-back
  TimeUp,         // the caller's time is used up: farewell, write-back
  SysopHangUp,    // the sysop's hang-up key: farewell, write-back
  CarrierLost,    // the caller is gone: the sysop is told; write-back, no farewell
  Stopped,        // a stop signal (SIGTERM, SIGINT, SIGQUIT): write-back, no farewell
  HungUp,         // a hang-up of a local visit (SIGHUP, its terminal gone): write-back, no farewell
  RefusedSystem,  // an operating system too old for the door: write-back, no farewell
  Trapped,        // the error trap has shown and logged a failure: nothing more
  NotStarted,     // no configuration, an unusable drop file: nothing more
  Declined,       // the drop file asks for no visit (PCBOARD.SYS, a blank connect speed):
                  // nothing more, and no failure
};

// How a visit ended, as a log says it: "the caller hung up".
constexpr const char* VisitEndText(VisitEnd how) {
  switch (how) {
    case VisitEnd::Returned:
      return "back to the board";
    case VisitEnd::KeyboardIdle:
      return "no key for the keyboard's time limit";
    case VisitEnd::TimeUp:
      return "the caller's time was up";
    case VisitEnd::SysopHangUp:
      return "the sysop hung up";
    case VisitEnd::CarrierLost:
      return "the caller hung up";
    case VisitEnd::Stopped:
      return "stopped by a signal";
    case VisitEnd::HungUp:
      return "stopped by a signal or a hang-up";
    case VisitEnd::RefusedSystem:
      return "an operating system too old";
    case VisitEnd::Trapped:
      return "an error (see LINTEL.ERR)";
    case VisitEnd::NotStarted:
      return "not started";
    case VisitEnd::Declined:
      return "declined by the drop file";
  }
  return "not known";
}

// Thrown by Visit::End: every owner unwinds (terminal mode, open files, the
// lock) on the way to the runner.
class VisitEnded : public std::exception {
 public:
  explicit VisitEnded(VisitEnd how) : how_(how) {}
  VisitEnd how() const { return how_; }
  const char* what() const noexcept override { return "visit ended"; }

 private:
  VisitEnd how_;
};

}  // namespace bourse::door
