// The charts screens: every company's price chart at a glance, and one
// company's chart large. The drawing is price_chart's; this screen sends its
// cells to the caller and the sysop and asks which chart to show.
#include <optional>

#include "door/display.h"
#include "door/input.h"
#include "door/screen_files.h"
#include "game/play.h"
#include "game/price_chart.h"
#include "game/trade.h"
#include "platform/text.h"

namespace bourse::game {
namespace {

constexpr int kPromptRow = 23;
// A run of blanks on black longer than this is cheaper to skip over with
// the next run's own cursor position than to send.
constexpr int kLongestBlankGap = 12;

ChartsView ViewOf(const Play& play) {
  ChartsView view;
  view.history = &play.history;
  for (size_t i = 0; i < kStockCount; ++i) {
    view.labels[i] = {static_cast<int>(i) + 1, play.stocks[i].abbrev, play.stocks[i].name};
  }
  view.axisDays = PlayAxisDays(play.config.daysPerPlay, play.history.days());
  view.marketDays = PlayMarketDays(play.config.daysPerPlay);
  view.productName = play.v.cs().productName;
  return view;
}

bool BlankOnBlack(const platform::Cell& cell) {
  return cell.ch == ' ' && (cell.attr & 0x70) == 0;
}

// One run of a row: cells from `col` that share a colour, blanks taking the
// colour of the cells around them when their background is the same.
struct Run {
  int col;
  std::string text;
  uint8_t attr;
};

Run RunFrom(const ChartPicture& pic, int row, int col) {
  const uint8_t bg = pic.At(row, col).attr & 0x70;
  std::optional<uint8_t> attr;
  Run run{col, "", pic.At(row, col).attr};
  int blankGap = 0;
  for (int c = col; c < pic.cols(); ++c) {
    const platform::Cell& cell = pic.At(row, c);
    const bool blank = cell.ch == ' ' && (cell.attr & 0x70) == bg;
    if (!blank && attr && cell.attr != *attr) break;
    if (!blank && (cell.attr & 0x70) != bg) break;
    blankGap = BlankOnBlack(cell) ? blankGap + 1 : 0;
    if (blankGap > kLongestBlankGap) break;
    if (!blank && !attr) attr = cell.attr;
    run.text += static_cast<char>(cell.ch);
  }
  if (attr) run.attr = *attr;
  // The cleared screen already shows the blanks on black at the end.
  if (bg == 0) {
    while (!run.text.empty() && run.text.back() == ' ') run.text.pop_back();
  }
  return run;
}

// Sends the picture's rows from screen row `top` on: one Display for each
// run, leaving out what the cleared screen already shows.
void Paint(Play& play, const ChartPicture& pic, int top) {
  for (int row = 0; row < pic.rows(); ++row) {
    int col = 0;
    while (col < pic.cols()) {
      if (BlankOnBlack(pic.At(row, col))) {
        ++col;
        continue;
      }
      const Run run = RunFrom(pic, row, col);
      play.v.markupOff = true;  // names and abbreviations are shown as they are
      door::Display(play.v, run.text,
                    {.fg = run.attr & 0x0F,
                     .bg = (run.attr >> 4) & 0x07,
                     .blink = (run.attr & 0x80) != 0,
                     .row = top + row,
                     .col = run.col + 1});
      col += std::max<int>(1, static_cast<int>(run.text.size()));
    }
  }
}

std::string AskForChart(Play& play) {
  play.v.noNewLineAfterInput = true;  // a line end on row 23 would scroll the screen
  door::InputLine(play.v, {.maxLen = 2,
                           .timeout = 240,
                           .fg = 14,
                           .bg = 0,
                           .autoReturn = false,
                           .prompt = "Stock [1-10] for its chart, <ENTER> for the report- ",
                           .row = kPromptRow,
                           .col = 2,
                           .echo = true});
  return play.v.inputText;
}

}  // namespace

ScreenId ChartsScreen(Play& play) {
  door::ClrScr(play.v, 0);
  Paint(play, DrawChartsScreen(ViewOf(play)), 1);
  for (;;) {
    const std::string answer = AskForChart(play);
    if (platform::Trim(answer).empty()) return ScreenId::StockReport;
    const int stock = StockNumber(answer);
    if (stock >= 1 && stock <= kStockCount) {
      play.chartStock = stock;
      return ScreenId::StockChart;
    }
    if (std::optional<ScreenId> next = CommandOf(answer, PromptKind::Ordinary)) return *next;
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
