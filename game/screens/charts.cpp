// The charts screens: every company's price chart at a glance, and one
// company's chart large. The drawing is price_chart's; this screen sends its
// cells to the caller and the sysop and asks which chart to show.
#include <algorithm>
#include <optional>
#include <string>

#include "door/display.h"
#include "door/input.h"
#include "door/markup.h"
#include "door/screen_files.h"
#include "game/play.h"
#include "game/price_chart.h"
#include "game/trade.h"
#include "platform/text.h"

namespace bourse::game {
namespace {

constexpr int kPromptRow = 23;
// A run of blanks on black longer than this costs less as a cursor
// position than as blanks.
constexpr int kLongestBlankGap = 7;

ChartsView ViewOf(const Play& play) {
  ChartsView view;
  view.history = &play.history;
  for (size_t i = 0; i < kStockCount; ++i) {
    view.labels[i] = {static_cast<int>(i) + 1, play.stocks[i].abbrev, play.stocks[i].name};
    view.holdings[i] = {play.stocks[i].held, play.stocks[i].averagePaid};
  }
  view.axisDays = PlayAxisDays(play.config.daysPerPlay, play.history.days());
  view.marketDays = PlayMarketDays(play.config.daysPerPlay);
  view.productName = play.v.cs().productName;
  return view;
}

bool BlankOnBlack(const platform::Cell& cell) {
  return cell.ch == ' ' && (cell.attr & 0x70) == 0;
}

// The shortest way from the colours of one attribute to those of another:
// nothing when they look the same, the codes that change when the colour
// keeps or gains intensity, and the whole prefix (which resets first) when it
// loses it or blinks, since a reset is the one way back every terminal knows.
std::string ColourChange(std::optional<uint8_t> from, uint8_t to, bool colour) {
  const int fg = to & 0x0F;
  const int bg = (to >> 4) & 0x07;
  if ((to & 0x80) != 0) return door::BlinkingPrefix(fg, bg, colour);
  const door::ColourCodePair next = door::ColourCodes(fg, bg, colour);
  if (!from || (*from & 0x80) != 0) return door::ColourPrefix(fg, bg, colour);
  const door::ColourCodePair now = door::ColourCodes(*from & 0x0F, (*from >> 4) & 0x07, colour);
  // "[0;32;" and "[1;32;": the intensity, then the colour's code.
  const bool brightNow = now.fg[1] == '1';
  const bool brightNext = next.fg[1] == '1';
  if (brightNow && !brightNext) return door::ColourPrefix(fg, bg, colour);
  std::string codes;
  if (brightNext && !brightNow) codes += "1;";
  if (now.fg.substr(3) != next.fg.substr(3)) codes += next.fg.substr(3);
  if (now.bg != next.bg) codes += next.bg;
  if (codes.empty()) return "";
  if (codes.back() == ';') codes.back() = 'm';
  return "\x1b[" + codes;
}

std::string Position(int row, int col) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

// The picture as the bytes of a screen drawn over a cleared one, from
// screen row `top` on: each row placed once, a colour sent only where it
// changes, and the blanks on black that the cleared screen already shows
// left out (a long run of them is stepped over with the cursor). A chart
// has a colour change at nearly every day, so this keeps the screen small
// for a caller on a slow modem; each change sends only the codes that differ.
std::string PictureBytes(const ChartPicture& pic, int top, bool colour) {
  std::string out;
  std::optional<uint8_t> current;
  for (int row = 0; row < pic.rows(); ++row) {
    bool placed = false;
    int gap = 0;
    for (int col = 0; col < pic.cols(); ++col) {
      const platform::Cell& cell = pic.At(row, col);
      if (BlankOnBlack(cell)) {
        ++gap;
        continue;
      }
      const bool blackNow = current && (*current & 0x70) == 0;
      if (!placed || gap > kLongestBlankGap || (gap > 0 && !blackNow)) {
        out += Position(top + row, col + 1);
      } else {
        out.append(static_cast<size_t>(gap), ' ');
      }
      placed = true;
      gap = 0;
      const bool fits = current && (cell.ch == ' ' ? (*current & 0x70) == (cell.attr & 0x70)
                                                   : *current == cell.attr);
      if (!fits) {
        out += ColourChange(current, cell.attr, colour);
        current = cell.attr;
      }
      out += static_cast<char>(cell.ch);
    }
  }
  return out + "\x1b[0m";
}

// Sends the picture to the caller and the sysop from screen row `top` on.
void Paint(Play& play, const ChartPicture& pic, int top) {
  const std::string bytes = PictureBytes(pic, top, play.v.cs().colour);
  door::WriteLocal(play.v, bytes);
  door::SendToCaller(play.v, bytes);
  play.v.cs().cursorRow = static_cast<int16_t>(top + pic.rows() - 1);
  play.v.cs().cursorCol = 1;
}

door::Answer AskForChart(Play& play) {
  return door::InputLine(play.v, {.maxLen = 2,
                                  .timeout = 240,
                                  .fg = 14,
                                  .bg = 0,
                                  .autoReturn = false,
                                  .prompt = "Stock [1-10] for its chart, <ENTER> for the report- ",
                                  .row = kPromptRow,
                                  .col = 2,
                                  .echo = true,
                                  // A line end on row 23 would scroll the screen.
                                  .newLineAfter = false});
}

}  // namespace

ScreenId ChartsScreen(Play& play) {
  door::ClrScr(play.v, 0);
  Paint(play, DrawChartsScreen(ViewOf(play)), 1);
  for (;;) {
    const door::Answer answer = AskForChart(play);
    if (answer.typed()) {
      if (platform::Trim(answer.text).empty()) return ScreenId::StockReport;
      const int stock = StockNumber(answer.text);
      if (stock >= 1 && stock <= kStockCount) {
        play.chartStock = stock;
        return ScreenId::StockChart;
      }
      if (std::optional<ScreenId> next = CommandOf(answer.text, PromptKind::Ordinary)) {
        return *next;
      }
    }
    // Anything else, and the prompt's own time-out, asks again.
    door::ClrEol(play.v, kPromptRow, 1, 0);
  }
}

ScreenId StockChartScreen(Play& play) {
  door::ClrScr(play.v, 0);
  const size_t stock = static_cast<size_t>(std::clamp(play.chartStock, 1, kStockCount) - 1);
  Paint(play, DrawStockChartScreen(ViewOf(play), stock), 1);
  door::PressEnter(play.v);
  return ScreenId::Charts;
}

}  // namespace bourse::game
