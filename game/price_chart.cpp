// Drawing the price charts into cells.
#include "game/price_chart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>

#include "platform/text.h"

namespace bourse::game {
namespace {

// CP437 characters.
constexpr uint8_t kFullBlock = 219;
constexpr uint8_t kLowerHalf = 220;
constexpr uint8_t kLightShade = 176;
constexpr uint8_t kMediumShade = 177;
constexpr uint8_t kDarkShade = 178;
constexpr uint8_t kMiddleDot = 250;
constexpr uint8_t kFloor = '_';
constexpr uint8_t kVertical = 179;
constexpr uint8_t kTickLeft = 180;
constexpr uint8_t kCorner = 192;
constexpr uint8_t kHorizontal = 196;
constexpr uint8_t kTickDown = 194;

// PC colours.
constexpr uint8_t kBlue = 1;
constexpr uint8_t kDarkGrey = kGridColour;
constexpr uint8_t kGrey = 7;
constexpr uint8_t kLightRed = 12;
constexpr uint8_t kYellow = 14;
constexpr uint8_t kWhite = 15;

constexpr uint8_t Attr(uint8_t fg, uint8_t bg = 0) {
  return static_cast<uint8_t>(fg | (bg << 4));
}

constexpr int kScreenCols = 80;
constexpr int kBarCols = 79;  // column 80 stays blank, as on every screen

// The small charts: a gutter of price labels and the axis line, then the columns.
constexpr int kSmallPlotRows = kSmallChartRows - 1;
constexpr int kSmallGutter = 6;
constexpr int kSmallPlotCols = kSmallChartCols - kSmallGutter;
constexpr int kRightChartCol = 40;  // the right-hand charts start at screen column 41

// The large chart.
constexpr int kLargeTop = 3;
constexpr int kLargePlotRows = 14;
constexpr int kLargeGutter = 7;
constexpr int kLargePlotCols = kBarCols - kLargeGutter;

struct PriceRange {
  double lo = 0;
  double hi = 0;
};

// The company went out of the game on day i: its price fell to 0 there.
bool FailedOn(const PriceSeries& s, size_t i) {
  return i > 0 && s.prices[i] <= 0 && s.prices[i - 1] > 0;
}

std::optional<size_t> FailureDay(const PriceSeries& s) {
  for (size_t i = 1; i < s.prices.size(); ++i) {
    if (FailedOn(s, i)) return i;
  }
  return std::nullopt;
}

bool OutNow(const PriceSeries& s) {
  return s.prices.empty() || s.prices.back() <= 0;
}

// The low and high of the days the company was in the game, and 0 for the
// day it fell out; none when it never was in the game.
std::optional<PriceRange> RangeOf(const PriceSeries& s) {
  std::optional<PriceRange> range;
  for (size_t i = 0; i < s.prices.size(); ++i) {
    if (s.prices[i] <= 0 && !FailedOn(s, i)) continue;
    const double p = std::max(0.0, double{s.prices[i]});
    if (!range) range = PriceRange{p, p};
    range->lo = std::min(range->lo, p);
    range->hi = std::max(range->hi, p);
  }
  return range;
}

// How a column's top cell shows the part of it that the price fills: the
// glyph for 1 to perCell steps of the cell, the last a full block.
struct CellSteps {
  int perCell;
  std::array<uint8_t, 4> glyphs;
};
constexpr CellSteps kQuarters{4, {kLightShade, kMediumShade, kDarkShade, kFullBlock}};
constexpr CellSteps kHalves{2, {kLowerHalf, kFullBlock}};

// The middle of the range, the price of the gridline: half dollars shown as such.
double MiddleOf(const PriceRange& r) {
  return platform::RoundHalfAway(r.lo + r.hi) / 2;
}

// Levels 1 to `levels`: the low at 1, the high at `levels`, a price that
// never moved in the middle.
int Level(double value, const PriceRange& r, int levels) {
  if (r.hi <= r.lo) return (levels + 1) / 2;
  const double share = (value - r.lo) / (r.hi - r.lo);
  const long level = 1 + static_cast<long>(platform::RoundHalfAway(share * (levels - 1)));
  return static_cast<int>(std::clamp<long>(level, 1, levels));
}

enum class ColumnState { PastTheAxis, ToCome, Out, Drawn };

struct ColumnLook {
  ColumnState state = ColumnState::PastTheAxis;
  double value = 0;
  uint8_t colour = kSameColour;
  NewsKind news = NewsKind::None;
};

NewsKind LastNews(const PriceSeries& s, size_t first, size_t last) {
  NewsKind news = NewsKind::None;
  for (size_t i = first; i <= last && i < s.news.size(); ++i) {
    if (s.news[i] != NewsKind::None) news = s.news[i];
  }
  return news;
}

uint8_t MoveColour(double value, double before) {
  if (value > before) return kRoseColour;
  if (value < before) return kFellColour;
  return kSameColour;
}

// A column shows the price of the last day it holds, coloured by how it
// moved from the day before the column's first.
ColumnLook LookOf(const PriceSeries& s, DayRange r) {
  const size_t kept = s.prices.size();
  if (r.begin == r.end) return {};
  if (r.begin >= kept) return {.state = ColumnState::ToCome};
  const size_t last = std::min(r.end, kept) - 1;
  ColumnLook look{.state = ColumnState::Drawn, .value = s.prices[last]};
  if (look.value <= 0) {
    bool failedHere = false;
    for (size_t i = r.begin; i <= last; ++i) failedHere = failedHere || FailedOn(s, i);
    if (!failedHere) return {.state = ColumnState::Out};
    look.value = 0;
  }
  if (r.begin > 0 || last > 0) {
    look.colour = MoveColour(look.value, s.prices[r.begin > 0 ? r.begin - 1 : 0]);
  }
  look.news = LastNews(s, r.begin, last);
  return look;
}

// A price in at most `width` characters: its number text, rounded to whole
// dollars, or in thousands (k), millions (M) and so on when it is longer.
std::string PriceLabel(double value, size_t width) {
  std::string text = NumberText(static_cast<Count>(value));
  if (text.size() <= width) return text;
  constexpr std::pair<double, const char*> kScales[] = {{1, ""},    {1e3, "k"},  {1e6, "M"},
                                                        {1e9, "G"}, {1e12, "T"}, {1e15, "P"}};
  for (const auto& [scale, suffix] : kScales) {
    text = NumberText(static_cast<Count>(platform::RoundHalfAway(value / scale))) + suffix;
    if (text.size() <= width) return text;
  }
  return std::string(width, '#');
}

// Where a chart goes in its picture.
struct PlotArea {
  int top;
  int rows;
  int gutter;  // columns of the price labels and the axis line
  TimeAxis axis;
  CellSteps steps;
  int left() const { return gutter; }
  int bottom() const { return top + rows - 1; }
  int levels() const { return rows * steps.perCell; }
  // The row where a column of this price ends.
  int RowOf(double value, const PriceRange& range) const {
    return bottom() - (Level(value, range, levels()) - 1) / steps.perCell;
  }
};

void ScaleLabel(ChartPicture& pic, const PlotArea& area, int row, double value, uint8_t colour) {
  const int axisCol = area.gutter - 1;
  const size_t width = static_cast<size_t>(axisCol);
  pic.Text(row, 0, platform::RightAligned(PriceLabel(value, width), width), Attr(colour));
  pic.Put(row, axisCol, kTickLeft, kDarkGrey);
}

// The price labels left of the axis line: the high at the top, the middle
// where a column of the middle price ends, the low at the bottom; a price
// that never moved has one label, beside its columns.
void DrawScale(ChartPicture& pic, const PlotArea& area, const std::optional<PriceRange>& range) {
  const int axisCol = area.gutter - 1;
  for (int row = area.top; row <= area.bottom(); ++row) pic.Put(row, axisCol, kVertical, kDarkGrey);
  if (!range) return;
  if (range->hi <= range->lo) {
    ScaleLabel(pic, area, area.RowOf(range->lo, *range), range->lo, kGrey);
    return;
  }
  ScaleLabel(pic, area, area.top, range->hi, kGrey);
  ScaleLabel(pic, area, area.RowOf(MiddleOf(*range), *range), MiddleOf(*range), kGrey);
  ScaleLabel(pic, area, area.bottom(), range->lo, kGrey);
}

// A line across the columns that show days, in the cells left blank.
void DrawLine(ChartPicture& pic, const PlotArea& area, int row, uint8_t colour) {
  const int used = UsedColumns(area.axis);
  for (int col = area.left(); col < area.left() + used; ++col) {
    if (pic.At(row, col).ch == ' ') pic.Put(row, col, kHorizontal, colour);
  }
}

// One column per day (or run of days): full blocks and at the top the part
// of a cell the price fills, in the colour of the day's move; a price of 0
// as the floor; days still to come as a dotted track on the bottom row.
void DrawColumns(ChartPicture& pic, const PlotArea& area, const PriceSeries& s,
                 const std::optional<PriceRange>& range) {
  const int perCell = area.steps.perCell;
  for (int col = 0; col < area.axis.width; ++col) {
    const DayRange days = ColumnDays(area.axis, col);
    const ColumnLook look = LookOf(s, days);
    if (look.state == ColumnState::ToCome) {
      pic.Put(area.bottom(), area.left() + col, kMiddleDot, kDarkGrey);
    }
    if (look.state != ColumnState::Drawn || !range) continue;
    // Days three or more columns wide keep a blank column between them.
    if (ColumnsPerDay(area.axis) >= 3 && ColumnDays(area.axis, col + 1).begin != days.begin) {
      continue;
    }
    if (look.value <= 0) {
      pic.Put(area.bottom(), area.left() + col, kFloor, look.colour);
      continue;
    }
    const int level = Level(look.value, *range, area.levels());
    for (int k = 0; k < area.rows; ++k) {
      const int inCell = std::min(level - perCell * k, perCell);
      if (inCell <= 0) break;
      pic.Put(area.bottom() - k, area.left() + col,
              area.steps.glyphs[static_cast<size_t>(inCell - 1)], look.colour);
    }
  }
}

// The chart with its scale and the middle gridline; the line of the average
// price paid, with its label, when there is one.
void DrawChart(ChartPicture& pic, const PlotArea& area, const PriceSeries& s,
               std::optional<double> paid = std::nullopt) {
  const std::optional<PriceRange> range = RangeOf(s);
  DrawScale(pic, area, range);
  DrawColumns(pic, area, s, range);
  if (!range) return;
  if (paid) {
    const int row = area.RowOf(*paid, *range);
    DrawLine(pic, area, row, kPaidColour);
    ScaleLabel(pic, area, row, *paid, kPaidColour);
  }
  if (range->hi > range->lo) DrawLine(pic, area, area.RowOf(MiddleOf(*range), *range), kDarkGrey);
}

void DrawTitleBar(ChartPicture& pic, std::string_view productName, std::string_view title) {
  pic.Text(0, 0, std::string(kBarCols, ' '), Attr(kGrey, kBlue));
  pic.Text(0, 1, productName, Attr(kYellow, kBlue));
  pic.Text(0, static_cast<int>(kScreenCols - title.size()) / 2, title, Attr(kWhite, kBlue));
}

// Text that ends at column `end` (not included).
void TextEndingAt(ChartPicture& pic, int row, int end, std::string_view text, uint8_t attr) {
  pic.Text(row, end - static_cast<int>(text.size()), text, attr);
}

std::string DayNumber(size_t day) {
  return std::to_string(day);
}

size_t LastDay(const PriceSeries& s) {
  return static_cast<size_t>(s.firstDay) + (s.prices.empty() ? 0 : s.prices.size() - 1);
}

// The company's number and abbreviation, which begin both charts' first line.
void DrawNumberAndAbbrev(ChartPicture& pic, int row, const ChartLabel& label) {
  pic.Text(row, 0, platform::RightAligned(std::to_string(label.number), 2), Attr(kGrey));
  pic.Text(row, 3, label.abbrev, Attr(kWhite));
}

// The change since the first day kept, as a whole percentage with its sign
// ("+12%", "-8%", "0%"); none for a company out of the game or one that
// began at no price.
struct Change {
  std::string text;
  uint8_t colour;
};
std::optional<Change> ChangeSinceStart(const PriceSeries& s) {
  if (OutNow(s) || s.prices.front() <= 0) return std::nullopt;
  const double first = s.prices.front();
  const double percent = platform::RoundHalfAway((s.prices.back() - first) / first * 100);
  if (percent == 0) return Change{"0%", kSameColour};
  const std::string magnitude = PriceLabel(std::fabs(percent), 5);
  return percent > 0 ? Change{"+" + magnitude + "%", kRoseColour}
                     : Change{"-" + magnitude + "%", kFellColour};
}

// The label row: number, abbreviation (highlighted when held), price and its
// change; at the end the one note that applies, a company out of the game
// first, then the shares held, then the first day.
void DrawLabelRow(ChartPicture& pic, const PriceSeries& s, const ChartLabel& label,
                  const Holding& holding) {
  DrawNumberAndAbbrev(pic, 0, label);
  if (OutNow(s)) {
    TextEndingAt(pic, 0, kSmallChartCols, "out of the game", Attr(kLightRed));
    return;
  }
  const std::string price = PriceLabel(s.prices.back(), 7);
  pic.Text(0, 8, price, Attr(kYellow));
  if (s.prices.size() > 1) {
    if (const std::optional<Change> change = ChangeSinceStart(s)) {
      pic.Text(0, 9 + static_cast<int>(price.size()), change->text, Attr(change->colour));
    }
  }
  if (holding.shares > 0) {
    pic.Text(0, 3, label.abbrev, kHeldAttr);
    TextEndingAt(pic, 0, kSmallChartCols, "held " + PriceLabel(holding.shares, 6), Attr(kWhite));
  } else if (s.prices.size() == 1) {
    TextEndingAt(pic, 0, kSmallChartCols, "no market day yet", Attr(kGrey));
  }
}

// A legend: each key's characters in its colour and its text in grey, `gap`
// blanks between keys; returns the column after the last.
struct LegendKey {
  std::string_view glyphs;  // CP437
  uint8_t colour;
  std::string_view text;
};
int DrawLegend(ChartPicture& pic, int row, int col, std::span<const LegendKey> keys, int gap = 2) {
  for (const LegendKey& key : keys) {
    pic.Text(row, col, key.glyphs, Attr(key.colour));
    col += static_cast<int>(key.glyphs.size()) + 1;
    pic.Text(row, col, key.text, Attr(kGrey));
    col += static_cast<int>(key.text.size()) + gap;
  }
  return col;
}

constexpr char kBlockGlyph[] = {static_cast<char>(kFullBlock), 0};
constexpr char kShadeGlyphs[] = {static_cast<char>(kLightShade), static_cast<char>(kMediumShade),
                                 static_cast<char>(kDarkShade), 0};
constexpr char kLineGlyph[] = {static_cast<char>(kHorizontal), 0};
constexpr char kDotGlyph[] = {static_cast<char>(kMiddleDot), 0};

constexpr LegendKey kMoveKeys[] = {{kBlockGlyph, kRoseColour, "rose"},
                                   {kBlockGlyph, kFellColour, "fell"},
                                   {kBlockGlyph, kSameColour, "unchanged"}};

// The day reached on the title bar, and what the charts' marks mean.
void DrawDayAndLegend(ChartPicture& pic, const ChartsView& view) {
  const PriceSeries first = view.history->Series(0);
  const std::string day = first.prices.size() <= 1
                              ? "Start of the play"
                              : "Market day " + DayNumber(LastDay(first)) + " of " +
                                    NumberText(static_cast<Count>(view.marketDays));
  TextEndingAt(pic, 0, kBarCols - 1, day, Attr(kWhite, kBlue));
  const std::string since = "since day " + DayNumber(static_cast<size_t>(first.firstDay));
  const LegendKey keys[] = {{kShadeGlyphs, kSameColour, "1/4 1/2 3/4"},
                            {kLineGlyph, kDarkGrey, "middle"},
                            {kDotGlyph, kDarkGrey, "to come"},
                            {"%", kSameColour, since}};
  DrawLegend(pic, 1, DrawLegend(pic, 1, 1, kMoveKeys, 1), keys, 1);
}

struct NewsMark {
  NewsKind kind;
  char letter;
  uint8_t colour;
  const char* legend;
};
constexpr NewsMark kNewsMarks[] = {
    {NewsKind::EarningsUp, '+', 10, "earnings up"},
    {NewsKind::EarningsDown, '-', 12, "earnings down"},
    {NewsKind::Layoffs, 'L', 13, "layoffs"},
    {NewsKind::Dividend, 'D', 14, "dividend"},
    {NewsKind::Distribution, 'S', 11, "shares distributed"},
};

const NewsMark* MarkOf(NewsKind kind) {
  for (const NewsMark& mark : kNewsMarks) {
    if (mark.kind == kind) return &mark;
  }
  return nullptr;
}

void DrawCompanyLine(ChartPicture& pic, const PriceSeries& s, const ChartLabel& label,
                     std::optional<double> paid) {
  DrawNumberAndAbbrev(pic, 1, label);
  pic.Text(1, 8, label.name, Attr(kWhite));
  int col = 35;
  auto figure = [&](std::string_view word, double value, uint8_t colour) {
    pic.Text(1, col, word, Attr(kGrey));
    const std::string text = PriceLabel(value, 10);
    pic.Text(1, col + static_cast<int>(word.size()), text, Attr(colour));
    col += static_cast<int>(word.size() + text.size()) + 3;
  };
  if (!OutNow(s)) figure("now ", s.prices.back(), kYellow);
  if (const std::optional<PriceRange> range = RangeOf(s)) {
    figure("low ", range->lo, kWhite);
    figure("high ", range->hi, kWhite);
  }
  if (paid) figure("paid ", *paid, kPaidColour);
}

void DrawNote(ChartPicture& pic, const PriceSeries& s) {
  if (const std::optional<size_t> failed = FailureDay(s)) {
    pic.Text(
        2, 1,
        "Out of the game since market day " + DayNumber(static_cast<size_t>(s.firstDay) + *failed),
        Attr(kLightRed));
  } else if (OutNow(s)) {
    pic.Text(2, 1, "Out of the game", Attr(kLightRed));
  } else if (s.prices.size() == 1) {
    pic.Text(2, 1, "No market day yet: the price at the start", Attr(kGrey));
  }
}

// The step between labelled days: 1, 2, 5, 10, 20, 50 ... days, the first
// that leaves room for the longest day number and a blank.
size_t TickStep(const TimeAxis& axis, size_t lastDay) {
  const double colsPerDay = static_cast<double>(axis.width) / static_cast<double>(axis.days);
  const double room = static_cast<double>(DayNumber(lastDay).size() + 1);
  constexpr size_t kMantissas[] = {1, 2, 5};
  for (size_t scale = 1;; scale *= 10) {
    for (size_t m : kMantissas) {
      const size_t step = m * scale;
      if (static_cast<double>(step) * colsPerDay >= room || step >= axis.days) return step;
    }
  }
}

// The day axis under the chart with its labelled days, and the news marks
// of the days below them.
void DrawDayAxis(ChartPicture& pic, const PlotArea& area, const PriceSeries& s) {
  const int row = area.bottom() + 1;
  pic.Put(row, area.left() - 1, kCorner, kDarkGrey);
  const int used = UsedColumns(area.axis);
  for (int col = 0; col < used; ++col) pic.Put(row, area.left() + col, kHorizontal, kDarkGrey);
  pic.Text(row + 1, 0, platform::RightAligned("day", static_cast<size_t>(area.gutter - 2)),
           Attr(kGrey));
  pic.Text(row + 2, 0, platform::RightAligned("news", static_cast<size_t>(area.gutter - 2)),
           Attr(kGrey));
  const size_t firstDay = static_cast<size_t>(s.firstDay);
  const size_t lastDay = firstDay + area.axis.days - 1;
  const size_t step = TickStep(area.axis, lastDay);
  int freeFrom = 0;
  for (size_t day = (firstDay + step - 1) / step * step; day <= lastDay; day += step) {
    const int col = ColumnOfDay(area.axis, day - firstDay);
    const std::string text = DayNumber(day);
    if (col < freeFrom || col + static_cast<int>(text.size()) > area.axis.width) continue;
    pic.Put(row, area.left() + col, kTickDown, kDarkGrey);
    pic.Text(row + 1, area.left() + col, text, Attr(kGrey));
    freeFrom = col + static_cast<int>(text.size()) + 1;
  }
  // A day that takes several columns has its mark in the first of them.
  for (int col = 0; col < used; ++col) {
    const DayRange days = ColumnDays(area.axis, col);
    if (col > 0 && ColumnDays(area.axis, col - 1).begin == days.begin) continue;
    if (const NewsMark* mark = MarkOf(LookOf(s, days).news)) {
      pic.Put(row + 2, area.left() + col, static_cast<uint8_t>(mark->letter), mark->colour);
    }
  }
}

void DrawNewsLegend(ChartPicture& pic, int row) {
  int col = 1;
  for (const NewsMark& mark : kNewsMarks) {
    const char letter[] = {mark.letter, 0};
    col = DrawLegend(pic, row, col, std::array{LegendKey{letter, mark.colour, mark.legend}});
  }
}

// What the large chart's marks mean; the line of the price paid only when
// it is drawn.
void DrawChartLegend(ChartPicture& pic, int row, bool paid) {
  constexpr LegendKey kKeys[] = {{kDotGlyph, kDarkGrey, "to come"},
                                 {kLineGlyph, kDarkGrey, "middle price"},
                                 {kLineGlyph, kPaidColour, "you paid (average)"}};
  DrawLegend(pic, row, DrawLegend(pic, row, 1, kMoveKeys), std::span(kKeys).first(paid ? 3 : 2));
}

}  // namespace

ChartPicture::ChartPicture(int rows, int cols)
    : rows_(std::max(rows, 0)),
      cols_(std::max(cols, 0)),
      cells_(static_cast<size_t>(rows_) * static_cast<size_t>(cols_)) {}

const platform::Cell& ChartPicture::At(int row, int col) const {
  return cells_.at(static_cast<size_t>(row) * static_cast<size_t>(cols_) +
                   static_cast<size_t>(col));
}

void ChartPicture::Put(int row, int col, uint8_t ch, uint8_t attr) {
  if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return;
  cells_[static_cast<size_t>(row) * static_cast<size_t>(cols_) + static_cast<size_t>(col)] = {ch,
                                                                                              attr};
}

void ChartPicture::Text(int row, int col, std::string_view text, uint8_t attr) {
  for (char c : text) {
    Put(row, col++, platform::IsControlByte(c) ? ' ' : static_cast<uint8_t>(c), attr);
  }
}

void ChartPicture::Paste(int row, int col, const ChartPicture& part) {
  for (int r = 0; r < part.rows(); ++r) {
    for (int c = 0; c < part.cols(); ++c) {
      const platform::Cell& cell = part.At(r, c);
      Put(row + r, col + c, cell.ch, cell.attr);
    }
  }
}

std::string ChartPicture::RowBytes(int row) const {
  std::string out;
  for (int col = 0; col < cols_; ++col) out += static_cast<char>(At(row, col).ch);
  return out;
}

DayRange ColumnDays(const TimeAxis& axis, int col) {
  if (axis.days == 0 || axis.width <= 0 || col < 0 || col >= axis.width) return {};
  const size_t width = static_cast<size_t>(axis.width);
  const size_t c = static_cast<size_t>(col);
  if (const int perDay = ColumnsPerDay(axis); perDay > 0) {
    const size_t day = c / static_cast<size_t>(perDay);
    return day < axis.days ? DayRange{day, day + 1} : DayRange{};
  }
  return {c * axis.days / width, (c + 1) * axis.days / width};
}

int ColumnsPerDay(const TimeAxis& axis) {
  if (axis.days == 0 || axis.width <= 0) return 0;
  return static_cast<int>(static_cast<size_t>(axis.width) / axis.days);
}

int UsedColumns(const TimeAxis& axis) {
  const int perDay = ColumnsPerDay(axis);
  return perDay == 0 ? std::max(axis.width, 0) : perDay * static_cast<int>(axis.days);
}

int ColumnOfDay(const TimeAxis& axis, size_t day) {
  for (int col = 0; col < axis.width; ++col) {
    if (ColumnDays(axis, col).end > day) return col;
  }
  return axis.width;
}

ChartPicture DrawSmallChart(const PriceSeries& series, const ChartLabel& label, size_t axisDays,
                            const Holding& holding) {
  ChartPicture pic(kSmallChartRows, kSmallChartCols);
  DrawLabelRow(pic, series, label, holding);
  DrawChart(pic, {1, kSmallPlotRows, kSmallGutter, {axisDays, kSmallPlotCols}, kQuarters}, series);
  return pic;
}

ChartPicture DrawChartsScreen(const ChartsView& view) {
  ChartPicture pic(kChartScreenRows, kScreenCols);
  DrawTitleBar(pic, view.productName, "PRICE CHARTS");
  DrawDayAndLegend(pic, view);
  for (size_t i = 0; i < kStockCount; ++i) {
    const int band = static_cast<int>(i % 5);
    const int side = static_cast<int>(i / 5);
    pic.Paste(
        2 + band * kSmallChartRows, side * kRightChartCol,
        DrawSmallChart(view.history->Series(i), view.labels[i], view.axisDays, view.holdings[i]));
  }
  return pic;
}

ChartPicture DrawStockChartScreen(const ChartsView& view, size_t stock) {
  ChartPicture pic(kChartScreenRows, kScreenCols);
  const PriceSeries s = view.history->Series(stock);
  const ChartLabel& label = view.labels.at(stock);
  const Holding& holding = view.holdings.at(stock);
  DrawTitleBar(pic, view.productName, "PRICE CHART");
  // The average price paid, to the cent.
  std::optional<double> paid;
  if (holding.shares > 0 && holding.averagePaid > 0) {
    paid = platform::RoundHalfAway(holding.averagePaid * 100) / 100;
  }
  DrawCompanyLine(pic, s, label, paid);
  DrawNote(pic, s);
  const PlotArea area{
      kLargeTop, kLargePlotRows, kLargeGutter, {view.axisDays, kLargePlotCols}, kHalves};
  DrawChart(pic, area, s, paid);
  DrawDayAxis(pic, area, s);
  DrawNewsLegend(pic, area.bottom() + 4);
  DrawChartLegend(pic, area.bottom() + 5, paid.has_value());
  return pic;
}

}  // namespace bourse::game
