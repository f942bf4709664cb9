// The visit's runner, the carrying out of an ending, and EndCall: the
// farewell, the write-back, the release of the line.
#include "door/call_end.h"

#include <cmath>
#include <new>
#include <string>

#include "door/clock_routines.h"
#include "door/display.h"
#include "door/drop_file_io.h"
#include "door/error_trap.h"
#include "platform/append_file.h"
#include "platform/text.h"

namespace bourse::door {
namespace {

// Blanks that centre a text on a screen without positioning.
std::string CentringBlanks(size_t length) {
  if (length > 78) length = 78;
  double w = (80.0 - static_cast<double>(length)) / 2.0;
  return std::string(static_cast<size_t>(platform::RoundHalfEven(w)), ' ');
}

void Farewell(Visit& v) {
  CallState& cs = v.cs();
  const bool ansi = cs.ansi;
  NewLines(v, 1);
  std::string thanks = "Thank you for using ^" + cs.productName + "^";
  if (!ansi) thanks = CentringBlanks(20 + cs.productName.size()) + thanks;
  Display(v, thanks, {.fg = 14, .bg = 0, .newLine = true, .centre = ansi});
  NewLines(v, 1);
  const std::string bbs = platform::Trim(cs.bbsName);
  std::string wait = "Please wait while |" + bbs + "| reloads.";
  if (!ansi)
    wait = CentringBlanks(std::string("Please wait while ").size() + bbs.size() + 9) + wait;
  Display(v, wait, {.fg = 11, .bg = 0, .centre = ansi});
  Display(v, " ", {.fg = 15, .bg = 0, .newLine = true});
  v.NoteForSysop("Thank you for using " + cs.productName);
  v.NoteForSysop("Please wait while " + bbs + " reloads.");
}

// The caller is gone: the sysop sees it on a cleared screen.
void TellSysopCarrierLost(Visit& v) {
  if (!v.cs().localScreen) return;
  ClrScr(v, 0, Audience::SysopOnly);
  Display(v, "Carrier lost ...", {.fg = 12, .bg = 0, .row = 10, .col = 20}, Audience::SysopOnly);
  Display(v, " Loading " + v.cs().bbsName, {.fg = 11, .bg = 0, .newLine = true},
          Audience::SysopOnly);
  v.NoteForSysop("Carrier lost ...");
}

}  // namespace

VisitEnd RunUntilEnd(Visit& v, const std::function<void()>& body) {
  try {
    try {
      body();
      return VisitEnd::Returned;
    } catch (const platform::Failure& f) {
      ErrorTrap(v, f);
    } catch (const std::bad_alloc&) {
      ErrorTrap(v, platform::kOutOfMemory, 0);
    }
  } catch (const VisitEnded& end) {
    return end.how();
  }
}

namespace {

// Could not start: call start stopped it, or a failure was reported before
// the caller was let in. However the visit then ended (the error's pause
// returned, or a stop signal or a hang-up cut it short), it is one that
// never started.
bool NeverStarted(const Visit& v, VisitEnd how) {
  return how == VisitEnd::NotStarted || v.start() == VisitStart::Failed;
}

}  // namespace

int FinishVisit(Visit& v, VisitEnd how) {
  const int status = NeverStarted(v, how) ? kVisitNotStarted : 0;
  v.BeginTheEnd();
  switch (how) {
    case VisitEnd::Returned:
    case VisitEnd::KeyboardIdle:
    case VisitEnd::TimeUp:
    case VisitEnd::SysopHangUp:
      EndCall(v, "Y");
      break;
    case VisitEnd::CarrierLost:
      TellSysopCarrierLost(v);
      EndCall(v, "N");
      break;
    case VisitEnd::Stopped:
    case VisitEnd::HungUp:
    case VisitEnd::RefusedSystem:
      EndCall(v, "N");
      break;
    case VisitEnd::Trapped:
    case VisitEnd::NotStarted:
    case VisitEnd::Declined:
      break;
  }
  v.CloseSysopTerminal();
  return status;
}

void EndCall(Visit& v, std::string_view mode) {
  v.StopSupervisingLine();
  try {
    if (v.command().local) {
      WriteLocal(v, "\r\nReturning you to DOS\r\n");
      v.NoteForSysop("Returning you to DOS");
    } else {
      if (platform::Capitals(mode) == "Y") Farewell(v);
      // A drop file that was never read whole (the start failed on it, or
      // was stopped before it) is left as the board wrote it.
      if (v.cs().dropFileRead && !WriteDropFileForVisit(v)) {
        ErrorScreen(v, "Error writing System File!!", 4);
      }
    }
    if (v.pendingErrorCode != 0) {
      platform::AppendFile(kErrorLog, PendingErrorLogLine(v.pendingErrorCode, v.pendingErrorLine,
                                                          v.DateText(), v.TimeText()) +
                                          "\r\n");
    }
  } catch (const platform::Failure& f) {
    ReportTrap(v, f);
    return;
  }
  v.CloseLine();
}

}  // namespace bourse::door
