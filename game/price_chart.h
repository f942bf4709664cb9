// The price charts as character cells: the charts screen with the ten
// companies side by side on one time axis, and one company's chart large.
// Pure drawing: a price history in, CP437 characters with PC attributes out;
// the charts screen sends them to the caller and the sysop.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "game/price_history.h"
#include "platform/screen_model.h"

namespace bourse::game {

// A rectangle of cells, positions from 0.
class ChartPicture {
 public:
  ChartPicture(int rows, int cols);
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  const platform::Cell& At(int row, int col) const;
  // A cell outside the picture is left out.
  void Put(int row, int col, uint8_t ch, uint8_t attr);
  // Text from col on, cut at the picture's edge; a control byte shows as a blank.
  void Text(int row, int col, std::string_view text, uint8_t attr);
  // Copies another picture in with its top left corner at row, col.
  void Paste(int row, int col, const ChartPicture& part);
  // The row's characters as CP437 bytes.
  std::string RowBytes(int row) const;

 private:
  int rows_;
  int cols_;
  std::vector<platform::Cell> cells_;
};

// How days map to the columns of a chart: `days` days from the first one
// kept across `width` columns. With room for them, every day takes the same
// whole number of columns from the left; with more days than columns, each
// column takes a run of consecutive days.
struct TimeAxis {
  size_t days = 1;
  int width = 1;
};
// Days begin to end (end not included), counted from the first day kept;
// begin == end for a column past the axis' last day.
struct DayRange {
  size_t begin = 0;
  size_t end = 0;
};
DayRange ColumnDays(const TimeAxis& axis, int col);
// Columns each day takes; 0 when several days share a column.
int ColumnsPerDay(const TimeAxis& axis);
// The columns that show days, from the left.
int UsedColumns(const TimeAxis& axis);
// The first column that shows a day.
int ColumnOfDay(const TimeAxis& axis, size_t day);

// How a chart names its company.
struct ChartLabel {
  int number = 0;      // 1 to 10
  std::string abbrev;  // fixed text (3)
  std::string name;    // fixed text (25)
};

// What the caller holds of a company: the shares and the average price paid
// a share (the stock's averagePaid).
struct Holding {
  Count shares = 0;
  double averagePaid = 0;
};

// What the charts screen shows.
struct ChartsView {
  const PriceHistory* history = nullptr;
  std::array<ChartLabel, kStockCount> labels;
  std::array<Holding, kStockCount> holdings{};
  size_t axisDays = 1;    // the days the time axis spans (PlayAxisDays)
  double marketDays = 0;  // the market days the play offers
  std::string productName;
};

// The colours the charts use (PC colour numbers).
inline constexpr uint8_t kRoseColour = 10;  // a day the price rose
inline constexpr uint8_t kFellColour = 12;  // a day it fell
inline constexpr uint8_t kSameColour = 7;   // a day it stayed, and the start
inline constexpr uint8_t kGridColour = 8;   // the middle gridline, the days to come
inline constexpr uint8_t kPaidColour = 11;  // the average price paid
// The abbreviation of a company the caller holds: black on cyan.
inline constexpr uint8_t kHeldAttr = 0x30;

// One small chart: a label row (number, abbreviation, highlighted when the
// caller holds shares, the price now and its change since the first day, and
// the shares held, a note on the first day or for a company out of the game)
// over three rows of columns scaled between the company's own low and high.
// A column's top cell is a quarter, a half, three quarters or wholly filled
// (shades, then a block): twelve heights. The high, the middle and the low
// label the scale, the middle with a gridline.
inline constexpr int kSmallChartRows = 4;
inline constexpr int kSmallChartCols = 39;
ChartPicture DrawSmallChart(const PriceSeries& series, const ChartLabel& label, size_t axisDays,
                            const Holding& holding = {});

// The screen's rows 1 to 22: the title bar with the day reached, the legend,
// and the ten small charts, stocks 1 to 5 on the left and 6 to 10 on the right.
inline constexpr int kChartScreenRows = 22;
ChartPicture DrawChartsScreen(const ChartsView& view);

// Rows 1 to 22 of one company's chart: the title bar, the company with its
// price now, low and high and the average price paid, a note, the chart in
// half blocks with its price scale, the middle gridline and the line of the
// average price paid, the day axis, the row of its news days, the legend of
// the news marks and the legend of the chart.
ChartPicture DrawStockChartScreen(const ChartsView& view, size_t stock);

}  // namespace bourse::game
