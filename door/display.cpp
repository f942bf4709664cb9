// Display and its companions: every character the game shows goes through here.
#include "door/display.h"

#include <algorithm>

#include "door/clock_routines.h"
#include "door/markup.h"
#include "door/status_lines.h"
#include "platform/text.h"

namespace bourse::door {
namespace {

bool SysopSees(const Visit& v, Audience) {
  return v.cs().localScreen;
}
bool CallerSees(const Visit& v, Audience a) {
  return a == Audience::Everyone && !v.cs().line.LocalOnly();
}

std::string ApplyCase(std::string_view text, int caseMode) {
  std::string out(text);
  if (caseMode == 1) return platform::Capitals(out);
  if (caseMode == -1) {
    for (char& c : out) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

void ClampCursor(CallState& cs) {
  cs.cursorRow = static_cast<int16_t>(std::clamp<int>(cs.cursorRow, 1, kTextRows));
  cs.cursorCol = static_cast<int16_t>(std::clamp<int>(cs.cursorCol, 1, kColumns));
}

std::string Position(int row, int col) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "f";
}

constexpr const char* kResetColours = "\x1b[0m";

// How long the ANSI probe waits for the terminal's answer, in pause units.
constexpr int kProbeSeconds = 2;

// Watches the caller's bytes for a cursor-position report: ESC [ row ; col R,
// the numbers possibly missing. Any other byte breaks a report off; ESC
// starts one again.
class CursorReport {
 public:
  // Takes one byte; true once a whole report has arrived.
  bool Take(uint8_t byte) {
    if (byte == '[') sawBracket_ = true;
    if (byte == kEsc) {
      state_ = State::Escape;
    } else if (state_ == State::Escape) {
      state_ = byte == '[' ? State::Numbers : State::None;
    } else if (state_ == State::Numbers) {
      if (byte == 'R')
        state_ = State::Whole;
      else if (!IsDigit(byte) && byte != ';')
        state_ = State::None;
    }
    return whole();
  }
  bool whole() const { return state_ == State::Whole; }
  bool sawBracket() const { return sawBracket_; }

 private:
  static constexpr uint8_t kEsc = 27;
  static bool IsDigit(uint8_t b) { return b >= '0' && b <= '9'; }
  enum class State { None, Escape, Numbers, Whole } state_ = State::None;
  bool sawBracket_ = false;
};

// The attribute of bright white on black, the console's resting colour.
constexpr uint8_t kBrightWhiteOnBlack = 0x0F;

}  // namespace

void SendToCaller(Visit& v, std::string_view bytes) {
  v.Supervise();
  if (v.cs().line.LocalOnly()) return;
  v.link().SendText(bytes);
  v.Supervise();
}

void WriteLocal(Visit& v, std::string_view bytes) {
  if (v.cs().localScreen) v.screen().Write(bytes);
}

void LocalBell(Visit& v) {
  v.screen().Write("\a");
}

void Display(Visit& v, std::string_view text, const Look& look, Audience audience) {
  v.Supervise();
  CallState& cs = v.cs();
  if (look.row != 0) cs.cursorRow = static_cast<int16_t>(look.row);
  if (look.col != 0) cs.cursorCol = static_cast<int16_t>(look.col);
  std::string shown = ApplyCase(text, look.caseMode);

  MarkedText marked = ExpandMarkup(shown, look.fg, look.bg, look.blink, cs.colour, look.markup);
  ClampCursor(cs);
  const int visible = static_cast<int>(marked.plain.size());
  if (look.centre && visible <= kColumns) {
    int w = kColumns - visible;
    cs.cursorCol = static_cast<int16_t>(w <= 1 ? 1 : w / 2);
  }

  std::string out;
  if (cs.ansi) {
    out = Position(cs.cursorRow, cs.cursorCol);
    out += cs.colour ? marked.full : marked.plain;
    out += kResetColours;
  } else {
    out = marked.plain;
  }

  if (SysopSees(v, audience)) {
    v.model().MoveCursor(cs.cursorRow, cs.cursorCol);
    // The colour prefix is made for a terminal the last Display's reset left
    // plain; the sysop's screen rests in bright white meanwhile, so it is
    // reset first: a blinking colour 7 would otherwise blink bright white.
    if (cs.ansi && cs.colour) v.screen().Write(kResetColours);
    v.screen().Write(out);
  }
  if (CallerSees(v, audience)) {
    SendToCaller(v, out);
    if (look.beep) SendToCaller(v, "\a");
  }
  cs.cursorCol = static_cast<int16_t>(std::min(kColumns, cs.cursorCol + visible));
  if (look.newLine) NewLines(v, 1, audience);
  v.model().SetAttribute(kBrightWhiteOnBlack);
}

void ClrScr(Visit& v, int bg, Audience audience) {
  CallState& cs = v.cs();
  cs.cursorRow = 1;
  cs.cursorCol = 1;
  if (bg >= 32)
    bg = 0;
  else
    bg %= 8;
  std::string seq = ColourPrefix(15, bg, cs.colour) + "\x1b[2J";
  if (CallerSees(v, audience)) SendToCaller(v, cs.ansi ? seq : std::string("\x0c"));
  if (SysopSees(v, audience)) {
    v.model().MoveCursor(1, 1);
    v.screen().Write(seq + kCrLf);
    StatusLines(v);
  }
}

void NewLines(Visit& v, int n, Audience audience) {
  CallState& cs = v.cs();
  for (int i = 0; i < n; ++i) {
    if (CallerSees(v, audience)) SendToCaller(v, kCrLf);
    if (SysopSees(v, audience)) v.screen().Write(kCrLf);
    ++cs.cursorRow;
    if (cs.cursorRow > kTextRows) {
      if (CallerSees(v, audience)) SendToCaller(v, kCrLf);
      cs.cursorRow = kTextRows;
    }
  }
  if (n >= 1) cs.cursorCol = 1;
}

void ClrEol(Visit& v, int row, int col, int bg) {
  if (row < 1 || row > kTextRows || col < 1 || col > kColumns) return;
  CallState& cs = v.cs();
  std::string seq = ColourPrefix(15, bg, cs.colour) + "\x1b[0K";
  // No line end on the local screen: at row 23, the bottom of its scrolling
  // window, one would scroll the whole screen up under the status lines.
  if (cs.localScreen) {
    v.model().MoveCursor(row, col);
    v.screen().Write(seq);
  }
  if (!cs.line.LocalOnly()) {
    Display(v, "", {.fg = 0, .bg = 0, .row = row, .col = col});
    SendToCaller(v, seq);
  }
  Display(v, "", {.fg = 0, .bg = 0});
  v.model().MoveCursor(cs.cursorRow, cs.cursorCol);
}

int ClearRegion(Visit& v, int row, int rightCol, int count) {
  count = std::min(count, rightCol);
  if (count < 0) count = 0;
  int start = rightCol - count + 1;
  Display(v, std::string(static_cast<size_t>(count), ' '),
          {.fg = 15, .bg = 0, .row = row, .col = start});
  Display(v, "", {.fg = 15, .bg = 0, .row = row, .col = start});
  return count;
}

void ProbeAnsi(Visit& v) {
  CallState& cs = v.cs();
  if (cs.line.LocalOnly()) {
    cs.ansi = true;
    return;
  }
  v.link().FlushInput();
  SendToCaller(v, " ");
  SendToCaller(v, "\x1b[6n");
  // The terminal's answer is read as it comes: a whole cursor-position report
  // ends the wait, and without one the pause runs its full length. Either way
  // an opening bracket among the bytes of the pause means ANSI, as a partial
  // answer does; what is left of the answer is flushed.
  const platform::SteadyTime deadline = PauseEnd(v, kProbeSeconds);
  CursorReport report;
  for (;;) {
    while (!report.whole() && v.link().CharWaiting()) {
      v.Supervise();
      report.Take(static_cast<uint8_t>(v.link().ReadChar()));
    }
    if (report.whole() || v.clock().Steady() >= deadline) break;
    v.WaitUntil(deadline);
    v.Supervise();
  }
  cs.ansi = report.sawBracket();
  if (cs.ansi) v.link().FlushInput();
}

}  // namespace bourse::door
