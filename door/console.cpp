// The sysop's console: the time figures, the status lines and the key legend
// on rows 24 and 25 of the local screen, the hot keys of the local keyboard
// (a table of key code and handler), chat and shell, and saving and replaying
// the screen around them.
#include "door/console.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string_view>

#include "door/call_end.h"
#include "door/clock_routines.h"
#include "door/display.h"
#include "door/error_trap.h"
#include "door/input.h"
#include "door/screen_files.h"
#include "platform/keys.h"
#include "platform/os.h"

namespace bourse::door {
namespace {

constexpr int kStatusRow = 24;
constexpr int kLegendRow = 25;
constexpr int kScreenRows = platform::ScreenModel::kRows;
constexpr int kCols = platform::ScreenModel::kCols;

const uint8_t kBar = MakeAttribute(0, 7);           // black on white
const uint8_t kNode = MakeAttribute(14, 4);         // yellow on red
const uint8_t kBlinkingBar = MakeAttribute(16, 7);  // blinking black on white
const uint8_t kBrightWhite = MakeAttribute(15, 0);
const uint8_t kWhite = MakeAttribute(7, 0);

bool SysopScreenOn(const CallState& cs) {
  return cs.localScreen;
}
bool IsPcboard(const CallState& cs) {
  return cs.dropFileKind == DropKind::PcboardSys || cs.dropFileKind == DropKind::UsersSys;
}

// Writes texts into one row of the model's cells, clipped at column 80.
class RowPainter {
 public:
  RowPainter(platform::ScreenModel& model, int row) : model_(model), row_(row) {}
  RowPainter& At(int col) {
    col_ = col;
    return *this;
  }
  RowPainter& Put(std::string_view text, uint8_t attr) {
    for (char c : text) {
      if (col_ >= 1 && col_ <= kCols) model_.Put(row_, col_, {static_cast<uint8_t>(c), attr});
      ++col_;
    }
    return *this;
  }
  int col() const { return col_; }

 private:
  platform::ScreenModel& model_;
  int row_;
  int col_ = 1;
};

std::string RightAligned(int n, size_t width) {
  std::string s = std::to_string(n);
  return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

// A count of minutes at the right end of a row: four wide from column 70
// above 999, else three wide from column 71.
void PutMinutes(RowPainter& p, int minutes) {
  if (minutes > 999) {
    p.At(70).Put(RightAligned(minutes, 4), kBar);
  } else {
    p.At(71).Put(RightAligned(minutes, 3), kBar);
  }
}

// The times-on figure by size: thousands with a comma, else the digits, and
// single figures as a plain number with a blank on either side.
std::string TimesOnText(int n) {
  if (n > 999) {
    std::string low = std::to_string(n % 1000);
    return std::to_string(n / 1000) + "," + std::string(3 - low.size(), '0') + low;
  }
  if (n > 9) return std::to_string(n);
  std::string text(1, n < 0 ? '-' : ' ');
  text += std::to_string(n < 0 ? -n : n);
  text += ' ';
  return text;
}

// The node number as both bars start: yellow on red, a blank after one digit.
void PutNode(RowPainter& p, int16_t node) {
  std::string text = std::to_string(node);
  if (node < 10) text += ' ';
  p.At(1).Put(text, kNode);
}

// Releases the scrolling window, hides the cursor and blanks both bars.
void OpenBars(platform::ScreenModel& m) {
  m.SetWindow(1, kScreenRows);
  m.SetCursorVisible(false);
  for (int row = kStatusRow; row <= kLegendRow; ++row) {
    for (int col = 1; col <= kCols; ++col) m.Put(row, col, {' ', kBar});
  }
}

// Back to the text window, the resting colour and the tracked position.
void CloseBars(Visit& v) {
  platform::ScreenModel& m = v.model();
  m.SetWindow(1, kTextRows);
  m.SetAttribute(kBrightWhite);
  m.MoveCursor(v.cs().cursorRow, v.cs().cursorCol);
  m.SetCursorVisible(true);
}

void PaintStatusRow(Visit& v) {
  const CallState& cs = v.cs();
  RowPainter p(v.model(), kStatusRow);
  PutNode(p, cs.nodeNumber);
  std::string line = "(" + cs.connectText;
  if (!cs.localOnly && cs.errorCorrecting) line += "E";
  p.Put(line + ") " + cs.userName, kBar);

  const std::string title = cs.productName + cs.versionText;
  const int free = 79 - static_cast<int>(title.size());
  int col = free >= 0 ? free / 2 : (free - 1) / 2;
  if (p.col() > col) col = p.col() + 2;
  p.At(col).Put(title, kBar);

  PutMinutes(p, cs.minutesOn);
  if (IsPcboard(cs)) {
    p.At(74).Put(cs.sysopNextFlag.empty() ? std::string(" ") : cs.sysopNextFlag.substr(0, 1),
                 kBlinkingBar);
  }
  p.At(75).Put(cs.logonTimeText.substr(0, 5), kBar);
}

void PaintFiguresRow(Visit& v) {
  const CallState& cs = v.cs();
  RowPainter p(v.model(), kLegendRow);
  p.At(1).Put(cs.ansi ? "G" : "A", kBar);
  p.At(3).Put("(" + cs.lastCallDate + ")  ", kBar);
  // The figure inside "Sec(...)" is a second security level that nothing keeps.
  p.At(15).Put("Sec(0)=" + std::to_string(cs.securityLevel), kBar);
  p.At(27).Put("Times On=" + TimesOnText(cs.timesOn) + "  Up:Dn=" + std::to_string(cs.uploads) +
                   ":" + std::to_string(cs.downloads),
               kBar);
  p.At(60).Put("HOME=Help", kBar);
  PutMinutes(p, cs.minutesLeft);
  p.At(75).Put(v.TimeText().substr(0, 5), kBar);
}

constexpr std::string_view kPcboardLegend =
    "ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   \x1a = Level+   \x1b = Level-";
constexpr std::string_view kPlainLegend =
    " \x18 = Add Time     \x19 = Subtract Time     \x1a = Add Level     \x1b = Subtract Level ";
constexpr std::string_view kKeysLegend =
    "  F3=Print[ ]  F4=Page[ ]  F5=Shell  F7=Alarm[ ]  F8=Dump  F9=Display  F10=Chat";

const char* Mark(bool flag) {
  return flag != 0 ? "Y" : "N";
}

void PaintLegend(Visit& v) {
  const CallState& cs = v.cs();
  RowPainter top(v.model(), kStatusRow);
  PutNode(top, cs.nodeNumber);
  top.Put(IsPcboard(cs) ? kPcboardLegend : kPlainLegend, kBar);
  RowPainter bottom(v.model(), kLegendRow);
  bottom.At(1).Put(kKeysLegend, kBar);
  bottom.At(12).Put(Mark(cs.printerOn), kBar);
  bottom.At(24).Put(Mark(cs.pageOn), kBar);
  bottom.At(47).Put(Mark(cs.alarmOn), kBar);
}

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
  EndCall(v, "Y");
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

// The shell runs on the sysop's terminal, in its normal mode, and only there:
// without a terminal of its own the door never starts one.
void Shell(Visit& v) {
  platform::RawTerminal* terminal = v.terminal();
  if (terminal == nullptr) return;
  SysopShell(v, [&v, terminal] {
    terminal->Suspend();
    RunAndWait(platform::UserShell(), terminal->fd());
    terminal->Resume();
    if (platform::Renderer* r = v.screen().renderer()) r->Invalidate();
  });
}

// PCBoard's "sysop next" flag: the key's letter, or a blank when it held it.
template <char Letter>
void ToggleNextFlag(Visit& v) {
  CallState& cs = v.cs();
  if (!IsPcboard(cs)) return;
  const std::string letter(1, Letter);
  cs.sysopNextFlag = cs.sysopNextFlag == letter ? std::string(" ") : letter;
  if (SysopScreenOn(cs)) StatusLines(v);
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

// The minute of the day of the clock's time text: the same reading that the
// start and logon minutes come from, so a start in the last half second of a
// minute (which the time text rounds up) never reads as a day ago.
int MinuteOfClock(const Visit& v) {
  return MinuteOfDay(v.TimeText());
}

std::string ClockHoursMinutes(const Visit& v) {
  return v.TimeText().substr(0, 5);
}

// What a chat or a shell puts aside and gives back: the screen, the tracked
// position and the interrupted input.
struct Interruption {
  platform::ScreenModel::Cells screen;
  int16_t row;
  int16_t col;
  std::string input;
};

Interruption PutAside(Visit& v) {
  return {ScrSave(v), v.cs().cursorRow, v.cs().cursorCol, v.inputText};
}

void TakeBack(Visit& v, const Interruption& saved) {
  RestoreScreen(v, saved.screen);
  v.cs().cursorRow = saved.row;
  v.cs().cursorCol = saved.col;
  Display(v, "");
  v.inputText = saved.input;
}

// Ignores the terminal's interrupt and quit keys while a child owns the
// terminal, as the shell's own keys must not end the door; restores them after.
class TerminalSignalsIgnored {
 public:
  TerminalSignalsIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &savedInt_);
    sigaction(SIGQUIT, &ignore, &savedQuit_);
  }
  ~TerminalSignalsIgnored() {
    sigaction(SIGINT, &savedInt_, nullptr);
    sigaction(SIGQUIT, &savedQuit_, nullptr);
  }
  TerminalSignalsIgnored(const TerminalSignalsIgnored&) = delete;
  TerminalSignalsIgnored& operator=(const TerminalSignalsIgnored&) = delete;
  const struct sigaction& savedInt() const { return savedInt_; }
  const struct sigaction& savedQuit() const { return savedQuit_; }

 private:
  struct sigaction savedInt_ {};
  struct sigaction savedQuit_ {};
};

}  // namespace

void ComputeTimeFigures(Visit& v) {
  CallState& cs = v.cs();
  int nowMinute = MinuteOfClock(v);
  if (nowMinute < cs.startMinute) nowMinute += 1440;
  const int minutesUsed = nowMinute - cs.startMinute;
  int minutesOn = nowMinute - cs.logonMinute;
  if (minutesOn < 0) minutesOn += 1440;
  cs.minutesOn = static_cast<int16_t>(minutesOn);
  int left = cs.minutesAllowed - cs.timeAdjust - minutesUsed;
  cs.minutesLeft = static_cast<int16_t>(left < 1 ? 0 : left);
  cs.timeFiguresComputed = true;
}

void StatusLines(Visit& v) {
  ComputeTimeFigures(v);
  CallState& cs = v.cs();
  if (!SysopScreenOn(cs) || cs.statusLinesOff) return;
  cs.legendShown = false;
  OpenBars(v.model());
  PaintStatusRow(v);
  PaintFiguresRow(v);
  CloseBars(v);
}

void ShowKeyLegend(Visit& v) {
  CallState& cs = v.cs();
  if (cs.legendShown) {
    cs.legendShown = false;
    if (SysopScreenOn(cs)) StatusLines(v);
    return;
  }
  cs.legendShown = true;
  if (!SysopScreenOn(cs) || cs.statusLinesOff) return;
  OpenBars(v.model());
  PaintLegend(v);
  CloseBars(v);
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
  do {
    v.model().MoveCursor(cs.cursorRow, cs.cursorCol);
    InputLine(v, {.maxLen = 0, .timeout = 0, .fg = 10, .bg = 0, .autoReturn = true, .echo = true});
  } while (v.inputText != "\x1b");

  v.inputText.clear();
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

int RunAndWait(const std::string& program, int terminalFd) {
  TerminalSignalsIgnored ignored;
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    sigaction(SIGINT, &ignored.savedInt(), nullptr);
    sigaction(SIGQUIT, &ignored.savedQuit(), nullptr);
    // The program's input and output are the sysop's terminal, never the
    // caller's line, and it inherits no other descriptor of the door.
    if (terminalFd >= 0) {
      for (int fd = 0; fd <= 2; ++fd) {
        if (terminalFd != fd && dup2(terminalFd, fd) < 0) _exit(127);
      }
    }
    closefrom(3);
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    execvp(argv[0], argv);
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
  v.markupOff = true;
  Display(v, text, {.fg = c.fg, .bg = c.bg, .blink = c.blink, .newLine = newLine});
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
