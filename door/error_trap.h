// The error trap: a failure inside the framework shows a big ERROR! and its
// reason on the sysop's screen (and tells a caller whom no sysop watches),
// leaves it in the sysop's note, appends what failed and the trap's line to
// LINTEL.ERR (before anything that may end the visit) and ends the
// visit. BigText draws the big letters that call start and end use too.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "door/markup.h"
#include "door/visit.h"
#include "platform/failure.h"

namespace bourse::door {

inline constexpr const char* kErrorLog = "LINTEL.ERR";

// Draws text in 8 x 8 letters of fill characters on the sysop's screen.
void BigText(Visit& v, std::string_view text, std::string_view fill, int row, int col,
             uint8_t attribute);
// The big ERROR! banner on a cleared sysop's screen, with the bell.
void ErrorBanner(Visit& v);
// The banner with a line of its own at row 20, column 20, shown for a pause.
void ErrorScreen(Visit& v, std::string_view line, int pauseSeconds);

// "Lintel: ERROR # 53  in Line 0  ON 12-20-2026 AT 14:05:09"
std::string ErrorTrapLogLine(int code, int line, std::string_view date, std::string_view time);
// The form call end writes for an error still pending at the end of a visit.
std::string PendingErrorLogLine(int code, int32_t line, std::string_view date,
                                std::string_view time);

// Appends the failure's own description (what failed: a file and its line
// and field, a line to the caller and its setting) to LINTEL.ERR.
void LogFailureDetail(const platform::Failure& failure);

// Before the caller is let in, a failure is one the visit could not start
// for (Visit::FailStart): the first such failure writes `line` on standard
// error for the board's log. Later ones, and failures during play, write
// nothing there.
void NoteStartFailure(Visit& v, std::string_view line);

// Appends what failed (`detail`, free of control bytes) and the trap's line
// to LINTEL.ERR, leaves both in the sysop's note and tells a caller whom
// no sysop watches: what every failure shown on the sysop's screen gets.
void LogFailure(Visit& v, int code, int line, std::string_view detail);
// Shows the failure on the sysop's screen and logs it, without ending the visit.
void ReportFailure(Visit& v, int code, int line, std::string_view detail);
// The trap without the end: disarms the carrier check, shows and logs the failure.
void ReportTrap(Visit& v, const platform::Failure& failure);
// Shows, logs and ends the visit (VisitEnd::Trapped). Never returns.
[[noreturn]] void ErrorTrap(Visit& v, int code, int line, std::string_view detail = {});
[[noreturn]] void ErrorTrap(Visit& v, const platform::Failure& failure);

}  // namespace bourse::door
