// The sysop's console: the hot keys of the local keyboard and a watcher's (a
// table of key code and handler), chat and shell, saving and replaying the
// screen around them, and the node's console offered to watchers.
#include "door/console.h"

#include <array>
#include <string>
#include <string_view>

#include "door/display.h"
#include "door/input.h"
#include "door/markup.h"
#include "door/screen_files.h"
#include "door/status_lines.h"
#include "door/sysop_shell.h"
#include "platform/keys.h"

namespace bourse::door {
namespace {

constexpr int kScreenRows = platform::ScreenModel::kRows;
constexpr int kCols = platform::ScreenModel::kCols;
const uint8_t kWhite = MakeAttribute(7, 0);

// ---- Hot keys ----

void MoreTime(Visit& v) {
  v.cs().timeAdjust = static_cast<int16_t>(v.cs().timeAdjust - 5);
  StatusLines(v);
}
void LessTime(Visit& v) {
  v.cs().timeAdjust = static_cast<int16_t>(v.cs().timeAdjust + 5);
  StatusLines(v);
}
void LevelDown(Visit& v) {
  --v.cs().securityLevel;
  StatusLines(v);
}
void LevelUp(Visit& v) {
  ++v.cs().securityLevel;
  StatusLines(v);
}

// Switches one of the drop file's flags and shows the legend with its new mark.
template <MinusOneFlag CallState::*Flag>
void ToggleSwitch(Visit& v) {
  CallState& cs = v.cs();
  cs.*Flag = Toggled(cs.*Flag);
  cs.legendShown = false;
  ShowKeyLegend(v);
}

void Dump(Visit& v) {
  v.End(VisitEnd::SysopHangUp);
}

void ToggleSysopScreen(Visit& v) {
  CallState& cs = v.cs();
  platform::ScreenModel& m = v.model();
  if (!cs.localScreen) {
    cs.localScreen = true;
    OpenBars(m);
    m.SetAttribute(kWhite);
    m.SetWindow(1, kTextRows);
    m.MoveCursor(1, 1);
    m.SetCursorVisible(true);
    StatusLines(v);
    return;
  }
  cs.localScreen = false;
  m.SetWindow(1, kScreenRows);
  m.SetAttribute(kWhite);
  m.SetCursorVisible(false);
  m.MoveCursor(1, 1);
  m.Clear();
}

void Chat(Visit& v) {
  if (v.cs().inChat) return;
  SysopChat(v);
}

// The shell runs on the terminal of the key that asked for it: a watcher's
// (its client runs it there), or the sysop's own in its normal mode. Without
// either the door never starts one.
void Shell(Visit& v) {
  if (NodeConsole* console = v.console(); console != nullptr && console->LastKeyFromWatcher()) {
    SysopShell(v, [&v, console] { RunShellAtWatcher(v, *console); });
    return;
  }
  if (v.terminal() == nullptr) return;
  SysopShell(v, [&v] { RunShellOnSysopTerminal(v); });
}

// PCBoard's "sysop next" flag: the key's letter, or a blank when it held it.
template <char Letter>
void ToggleNextFlag(Visit& v) {
  CallState& cs = v.cs();
  if (!IsPcboard(cs)) return;
  const std::string letter(1, Letter);
  cs.sysopNextFlag = cs.sysopNextFlag == letter ? std::string(" ") : letter;
  if (cs.localScreen) StatusLines(v);
}

constexpr uint16_t Extended(uint8_t scanCode) {
  return static_cast<uint16_t>(scanCode << 8);
}

struct HotKey {
  uint16_t code;
  void (*run)(Visit&);
};

namespace scan = platform::scan;
const std::array<HotKey, 14> kHotKeys{{
    {Extended(scan::kUp), MoreTime},
    {Extended(scan::kDown), LessTime},
    {Extended(scan::kLeft), LevelDown},
    {Extended(scan::kRight), LevelUp},
    {Extended(scan::kHome), ShowKeyLegend},
    {Extended(scan::kF3), ToggleSwitch<&CallState::printerOn>},
    {Extended(scan::kF4), ToggleSwitch<&CallState::pageOn>},
    {Extended(scan::kF7), ToggleSwitch<&CallState::alarmOn>},
    {Extended(scan::kF5), Shell},
    {Extended(scan::kF8), Dump},
    {Extended(scan::kF9), ToggleSysopScreen},
    {Extended(scan::kF10), Chat},
    {Extended(scan::kAltX), ToggleNextFlag<'X'>},
    {Extended(scan::kAltN), ToggleNextFlag<'N'>},
}};

// ---- Chat and shell ----

std::string ClockHoursMinutes(const Visit& v) {
  return v.TimeText().substr(0, 5);
}

// What a chat or a shell puts aside and gives back: the screen and the
// tracked position. (The interrupted input keeps its own text.)
struct Interruption {
  platform::ScreenModel::Cells screen;
  int16_t row;
  int16_t col;
};

Interruption PutAside(Visit& v) {
  return {ScrSave(v), v.cs().cursorRow, v.cs().cursorCol};
}

void TakeBack(Visit& v, const Interruption& saved) {
  RestoreScreen(v, saved.screen);
  v.cs().cursorRow = saved.row;
  v.cs().cursorCol = saved.col;
  Display(v, "");
}

}  // namespace

void OfferNodeConsole(Visit& v) {
  const std::string arrived = ClockHoursMinutes(v);
  v.OfferConsole(v.cs().nodeNumber, [&v, arrived] {
    ComputeTimeFigures(v);
    NodeFacts facts;
    facts.caller = v.cs().userName;
    facts.minutesLeft = v.cs().minutesLeft;
    facts.arrived = arrived;
    return facts;
  });
}

bool DispatchHotKey(Visit& v, uint16_t keyCode) {
  for (const HotKey& k : kHotKeys) {
    if (k.code == keyCode) {
      k.run(v);
      return true;
    }
  }
  return false;
}

void SysopChat(Visit& v) {
  CallState& cs = v.cs();
  const MinusOneFlag screenWas = cs.localScreen;
  cs.localScreen = true;
  const Interruption saved = PutAside(v);

  ClrScr(v, 0);
  Display(v, "Sysop CHAT active at " + ClockHoursMinutes(v), {.fg = 15, .bg = 0, .newLine = true});
  const int startMinute = MinuteOfClock(v);
  cs.inChat = true;
  cs.cursorRow = 3;
  cs.cursorCol = 1;
  for (;;) {
    v.model().MoveCursor(cs.cursorRow, cs.cursorCol);
    const Answer line = InputLine(
        v, {.maxLen = 0, .timeout = 0, .fg = 10, .bg = 0, .autoReturn = true, .echo = true});
    if (line.end == InputEnd::ChatEnded) break;
  }

  NewLines(v, 2);
  Display(v, "Sysop CHAT ended at " + ClockHoursMinutes(v), {.fg = 15, .bg = 0, .newLine = true});
  // A chat that runs past midnight still gives back the minutes it took.
  int length = MinuteOfClock(v) - startMinute;
  if (length < 0) length += 1440;
  cs.timeAdjust = static_cast<int16_t>(cs.timeAdjust - length);
  StatusLines(v);
  cs.inChat = false;

  cs.localScreen = screenWas;
  if (!cs.localScreen) {
    platform::ScreenModel& m = v.model();
    m.SetAttribute(kWhite);
    m.SetWindow(1, kScreenRows);
    m.Clear();
  }
  PressEnter(v);
  TakeBack(v, saved);
}

void SysopShell(Visit& v, const std::function<void()>& runInterpreter) {
  const Interruption saved = PutAside(v);
  NewLines(v, 1);
  Display(v, "Sysop has exited to DOS ...", {.fg = 12, .bg = 0, .newLine = true});
  NewLines(v, 1);

  platform::ScreenModel& m = v.model();
  m.SetWindow(1, kScreenRows);
  m.Clear();
  runInterpreter();
  m.Clear();
  // The time away is not the caller's idleness (it still counts against the allowance).
  v.cs().lastKeySecond = v.SecondsOfDay();

  ClrScr(v, 0);
  NewLines(v, 2);
  Display(v, "I'm back. Thanks for waiting!", {.fg = 11, .bg = 0, .newLine = true, .centre = true});
  PressEnter(v);
  TakeBack(v, saved);
}

platform::ScreenModel::Cells ScrSave(Visit& v) {
  return v.model().cells();
}

namespace {

struct Colours {
  int fg;
  int bg;
  bool blink;
  bool operator==(const Colours&) const = default;
};

Colours ColoursOf(platform::Cell cell) {
  return {cell.attr & 0x0F, (cell.attr >> 4) & 0x07, (cell.attr & 0x80) != 0};
}

void SendPiece(Visit& v, const std::string& text, const Colours& c, bool newLine = false) {
  Display(v, text, {.fg = c.fg, .bg = c.bg, .blink = c.blink, .newLine = newLine, .markup = false});
}

// The sysop's console moves to the next row as soon as a character lands in
// column 80; the replay ends every row itself, so the console stops wrapping
// while it runs (else each full row would end two rows down and the bottom
// rows would scroll the window).
class LocalWrapOff {
 public:
  explicit LocalWrapOff(Visit& v) : v_(v) { WriteLocal(v_, "\x1b[?7l"); }
  ~LocalWrapOff() { WriteLocal(v_, "\x1b[?7h"); }
  LocalWrapOff(const LocalWrapOff&) = delete;
  LocalWrapOff& operator=(const LocalWrapOff&) = delete;

 private:
  Visit& v_;
};

}  // namespace

void RestoreScreen(Visit& v, const platform::ScreenModel::Cells& cells) {
  ClrScr(v, 0);
  LocalWrapOff wrapOff(v);
  Colours previous = ColoursOf(cells[0]);
  std::string run;
  for (int row = 0; row < kTextRows; ++row) {
    for (int col = 0; col < kCols; ++col) {
      const platform::Cell cell = cells[static_cast<size_t>(row * kCols + col)];
      const Colours colours = ColoursOf(cell);
      if (colours == previous) {
        run += static_cast<char>(cell.ch);
        continue;
      }
      SendPiece(v, run, previous);
      SendPiece(v, std::string(1, static_cast<char>(cell.ch)), colours);
      run.clear();
      previous = colours;
    }
    SendPiece(v, run, previous, row + 1 < kTextRows);
    run.clear();
  }
}

}  // namespace bourse::door
