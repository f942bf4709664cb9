// The status lines: the time figures, the two bars with the caller, the
// line, the product, the minutes and the clock, and the key legend, painted
// straight into the local screen's cells.
#include "door/status_lines.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "door/clock_routines.h"
#include "door/markup.h"
#include "platform/text.h"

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

bool SysopScreenOn(const CallState& cs) {
  return cs.localScreen;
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

// A count of minutes at the right end of a row: four wide from column 70
// above 999, else three wide from column 71.
void PutMinutes(RowPainter& p, int minutes) {
  if (minutes > 999) {
    p.At(70).Put(platform::RightAligned(std::to_string(minutes), 4), kBar);
  } else {
    p.At(71).Put(platform::RightAligned(std::to_string(minutes), 3), kBar);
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

}  // namespace

void OpenBars(platform::ScreenModel& m) {
  m.SetWindow(1, kScreenRows);
  m.SetCursorVisible(false);
  for (int row = kStatusRow; row <= kLegendRow; ++row) {
    for (int col = 1; col <= kCols; ++col) m.Put(row, col, {' ', kBar});
  }
}

namespace {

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
  if (!cs.line.LocalOnly() && cs.errorCorrecting) line += "E";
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
  return flag ? "Y" : "N";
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

}  // namespace

int MinuteOfClock(const Visit& v) {
  return MinuteOfDay(v.TimeText());
}

void ComputeTimeFigures(Visit& v) {
  CallState& cs = v.cs();
  int nowMinute = MinuteOfClock(v);
  if (nowMinute < cs.startMinute) nowMinute += 1440;
  const int minutesUsed = nowMinute - cs.startMinute;
  int minutesOn = nowMinute - cs.logonMinute;
  if (minutesOn < 0) minutesOn += 1440;
  cs.minutesOn = static_cast<int16_t>(minutesOn);
  int left = cs.minutesAllowed - cs.timeAdjust - minutesUsed;
  cs.minutesLeft = static_cast<int16_t>(std::clamp<int>(left, 0, kMostMinutesLeft));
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

}  // namespace bourse::door
