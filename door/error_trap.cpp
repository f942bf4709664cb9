// The error trap, its log lines and the big letters.
#include "door/error_trap.h"

#include <unistd.h>

#include <filesystem>
#include <optional>

#include "door/clock_routines.h"
#include "door/display.h"
#include "door/game_folder.h"
#include "platform/append_file.h"
#include "platform/font8x8.h"
#include "platform/os.h"
#include "platform/terminal.h"

namespace bourse::door {
namespace {

// A number as the log writes it: a leading blank (or minus) and a trailing blank.
std::string LogNumber(int64_t n) {
  std::string out = n >= 0 ? " " : "";
  out += std::to_string(n);
  out += ' ';
  return out;
}

void AppendToErrorLogAt(const std::string& path, const std::string& line) {
  try {
    platform::AppendFile(path, line + "\r\n");
  } catch (const platform::Failure&) {
    // The trap does not trap itself: a log that cannot be written is left as it is.
  }
}

// LINTEL.ERR in the game's folder, found before the visit has entered it;
// in the working folder when no folder holds the game.
void AppendToErrorLog(const Visit& v, const std::string& line) {
  const std::optional<std::string> game = FindGameFolder(v.cs().gameFile, v.cs().configFile);
  AppendToErrorLogAt(game ? (std::filesystem::path(*game) / kErrorLog).string() : kErrorLog, line);
}

// With no sysop's terminal (the caller on standard I/O), nobody but the
// caller sees that the visit ends on an error: the caller is told in a line,
// and can tell the sysop. Before the caller's line is found (a door
// configuration or drop file missing), standard output is where a board
// that hands doors the caller puts it: the line goes there, or last on the
// sysop's terminal, which may be the caller's too.
void TellCallerOfFailure(Visit& v, int code) {
  const std::string sorry = "Sorry, an error ends the game here: " + platform::ErrorMessage(code) +
                            ". Please tell the sysop.";
  if (v.cs().line.state() == LineState::Undecided) {
    if (v.HasSysopTerminal()) {
      v.NoteForSysop(sorry);
    } else {
      platform::WritePlainLines(STDOUT_FILENO, {sorry}, false);
    }
    return;
  }
  if (v.HasSysopTerminal()) return;
  SendToCaller(v, std::string(kCrLf) + sorry + kCrLf);
}

}  // namespace

void LogFailureDetail(const platform::Failure& failure) {
  AppendToErrorLogAt(kErrorLog, std::string("Lintel: ") + failure.what());
}

void BigText(Visit& v, std::string_view text, std::string_view fill, int row, int col,
             uint8_t attribute) {
  const uint8_t fillChar = fill.empty() ? 219 : static_cast<uint8_t>(fill[0]);
  for (size_t k = 0; k < text.size(); ++k) {
    const platform::Glyph& g = platform::Font8x8(static_cast<uint8_t>(text[k]) & 0x7F);
    for (int r = 0; r < 8; ++r) {
      for (int c = 0; c < 8; ++c) {
        if (g[static_cast<size_t>(r)] & (0x80 >> c)) {
          int cellCol = col + static_cast<int>(8 * k) + c;
          if (cellCol <= platform::ScreenModel::kCols && row + r <= platform::ScreenModel::kRows) {
            v.model().Put(row + r, cellCol, {fillChar, attribute});
          }
        }
      }
    }
  }
}

void ErrorBanner(Visit& v) {
  v.OpenSysopTerminalForErrors();
  platform::ScreenModel& m = v.model();
  m.SetWindow(1, platform::ScreenModel::kRows);
  m.SetAttribute(0x07);
  m.Clear();
  LocalBell(v);
  BigText(v, "ERROR!", "#", 8, 20, MakeAttribute(31, 4));
}

void ErrorScreen(Visit& v, std::string_view line, int pauseSeconds) {
  ErrorBanner(v);
  v.NoteForSysop(std::string(line));
  v.model().MoveCursor(20, 20);
  v.screen().Write(line);
  WaitSeconds(v, pauseSeconds);
}

std::string ErrorTrapLogLine(int code, int line, std::string_view date, std::string_view time) {
  return "Lintel: ERROR # " + LogNumber(code) + " in Line" + LogNumber(line) + " ON " +
         std::string(date) + " AT " + std::string(time);
}

std::string PendingErrorLogLine(int code, int32_t line, std::string_view date,
                                std::string_view time) {
  return "Lintel: ERROR # " + LogNumber(code) + " AT LINE " + LogNumber(line) + " ON " +
         std::string(date) + " AT " + std::string(time);
}

void NoteStartFailure(Visit& v, std::string_view line) {
  if (v.start() != VisitStart::Starting) return;
  v.FailStart();
  platform::WriteToBoardLog(line);
}

void ReportFailure(Visit& v, int code, int line, std::string_view detail) {
  // A visit that cannot start says why in the board's log too.
  NoteStartFailure(v, detail.empty() ? platform::ErrorMessage(code) : detail);
  ErrorBanner(v);
  platform::ScreenModel& m = v.model();
  m.MoveCursor(20, 20);
  m.SetAttribute(MakeAttribute(12 + 16, 0));
  m.Write(platform::ErrorMessage(code));
  m.SetAttribute(0x0F);
  m.Write("  Aborting.......\r\n");
  if (!detail.empty()) {
    m.MoveCursor(22, 1);
    m.SetAttribute(0x07);
    std::string shown(detail.substr(0, 79));
    for (char& c : shown) {
      if (static_cast<unsigned char>(c) < 32) c = '?';
    }
    m.Write(shown);
    m.SetAttribute(0x0F);
  }
  v.NoteForSysop(platform::ErrorMessage(code) + "  Aborting.......");
  LogFailure(v, code, line, detail);
  WaitSecondsOrKey(v, 2);
}

void LogFailure(Visit& v, int code, int line, std::string_view detail) {
  NoteStartFailure(v, detail.empty() ? platform::ErrorMessage(code) : detail);
  const std::string logLine = ErrorTrapLogLine(code, line, v.DateText(), v.TimeText());
  if (!detail.empty()) v.NoteForSysop(std::string(detail));
  v.NoteForSysop(logLine + " (in " + kErrorLog + ")");
  // Logged before anything that may end the visit (the caller's line, a stop
  // signal during the pause), so the log always has what failed and where.
  if (!detail.empty()) AppendToErrorLog(v, "Lintel: " + std::string(detail));
  AppendToErrorLog(v, logLine);
  TellCallerOfFailure(v, code);
}

void ReportTrap(Visit& v, const platform::Failure& failure) {
  v.StopSupervisingLine();
  ReportFailure(v, failure.code(), failure.line(), failure.what());
}

void ErrorTrap(Visit& v, int code, int line, std::string_view detail) {
  v.StopSupervisingLine();
  ReportFailure(v, code, line, detail);
  v.End(VisitEnd::Trapped);
}

void ErrorTrap(Visit& v, const platform::Failure& failure) {
  ErrorTrap(v, failure.code(), failure.line(), failure.what());
}

}  // namespace bourse::door
