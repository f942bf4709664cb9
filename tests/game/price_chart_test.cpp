// The price charts: the visit's price history, the time axis, and the
// drawing as golden rows over fixed histories, first as the drawing's own
// CP437 cells, then as the caller and the sysop receive them on their screens.
#include "game/price_chart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/play.h"
#include "platform/cp437.h"
#include "platform/screen_model.h"
#include "tests/support/test_visit.h"

namespace bourse::game {
namespace {

// One company's course for a test history: its price on each day and the
// news drawn on that day.
struct Course {
  std::vector<Count> prices;
  std::vector<NewsKind> news = {};
};

void SetNews(Stock& s, NewsKind kind) {
  s.earningsMod = kind == NewsKind::EarningsDown ? -25 : kind == NewsKind::EarningsUp ? 25 : 0;
  s.layoffMod = kind == NewsKind::Layoffs ? -75 : 0;
  s.dividend = kind == NewsKind::Dividend ? 2 : 0;
  s.distribution = kind == NewsKind::Distribution ? 500 : 0;
}

// A history as the game records it: the table of the start, then one table
// a market day. Stock i follows courses[i % courses.size()].
PriceHistory HistoryOf(const std::vector<Course>& courses) {
  PriceHistory history;
  StockTable table{};
  for (size_t day = 0; day < courses[0].prices.size(); ++day) {
    for (size_t i = 0; i < kStockCount; ++i) {
      const Course& c = courses[i % courses.size()];
      table[i].price = c.prices[day];
      SetNews(table[i], day < c.news.size() ? c.news[day] : NewsKind::None);
    }
    if (day == 0) {
      history.Start(table);
    } else {
      history.Record(table);
    }
  }
  return history;
}

const Course kRising{{10, 11, 12, 13, 14, 15}};
const Course kFalling{{20, 18, 16, 14, 12, 10}};
const Course kFlat{{30, 30, 30, 30, 30, 30}};
const Course kFailing{{5, 3, 1, 0, 0, 0}};  // out of the game on day 3

std::string Utf8Row(const ChartPicture& pic, int row) {
  return platform::Cp437StringToUtf8(pic.RowBytes(row));
}

// A row's colours: the foreground as a hex digit, "." for a blank.
std::string ColourRow(const ChartPicture& pic, int row) {
  std::string out;
  for (int col = 0; col < pic.cols(); ++col) {
    const platform::Cell& cell = pic.At(row, col);
    out += cell.ch == ' ' ? '.' : "0123456789abcdef"[cell.attr & 0x0F];
  }
  return out;
}

struct SmallChartCase {
  const char* name;
  std::vector<Course> courses;
  std::vector<std::string> rows;
  std::vector<std::string> colours;
};

void PrintTo(const SmallChartCase& c, std::ostream* out) {
  *out << c.name;
}

// With 11 days on the axis each day takes three columns: two of blocks and
// a blank one. A column's top cell is filled by quarters (light, medium and
// dark shade, then a block): the low is one quarter, the high twelve. Green
// (a) for a rise, red (c) for a fall, grey (7) for no change and for the
// start, dark grey (8) for the middle gridline and the days still to come.
const SmallChartCase kSmallCharts[] = {
    {"Rising",
     {kRising},
     {" 1 ABC  15 +50%                        ", "   15┤            ▒▒ ██                ",
      " 12.5┤──────░░─██─██─██────────────────", "   10┤░░ ▓▓ ██ ██ ██ ██ ···············"},
     {".7.fff..ee.aaaa........................", "...778............aa.aa................",
      ".77778888888aa8aa8aa8aa8888888888888888", "...77877.aa.aa.aa.aa.aa.888888888888888"}},
    {"Falling",
     {kFalling},
     {" 1 ABC  10 -50%                        ", "   20┤██ ▒▒                            ",
      "   15┤██─██─██─░░──────────────────────", "   10┤██ ██ ██ ██ ▓▓ ░░ ···············"},
     {".7.fff..ee.cccc........................", "...77877.cc............................",
      "...778778cc8cc8cc8888888888888888888888", "...77877.cc.cc.cc.cc.cc.888888888888888"}},
    {"FlatHasOneLabelBesideItsColumnsAndNoGridline",
     {kFlat},
     {" 1 ABC  30 0%                          ", "     │                                 ",
      "   30┤▒▒ ▒▒ ▒▒ ▒▒ ▒▒ ▒▒                ", "     │██ ██ ██ ██ ██ ██ ···············"},
     {".7.fff..ee.77..........................", ".....8.................................",
      "...77877.77.77.77.77.77................", ".....877.77.77.77.77.77.888888888888888"}},
    {"OutOfTheGameFallsToTheFloorThenShowsNothing",
     {kFailing},
     {" 1 ABC                  out of the game", "    5┤██                               ",
      "  2.5┤██─██────────────────────────────", "    0┤██ ██ ▓▓ __       ···············"},
     {".7.fff..................ccc.cc.ccc.cccc", "....7877...............................",
      "..7778778cc8888888888888888888888888888", "....7877.cc.cc.cc.......888888888888888"}},
    {"OnePointOnlySaysSo",
     {{{35}}},
     {" 1 ABC  35            no market day yet", "     │                                 ",
      "   35┤▒▒                               ", "     │██ ······························"},
     {".7.fff..ee............77.777777.777.777", ".....8.................................",
      "...77877...............................", ".....877.888888888888888888888888888888"}},
};

class SmallChart : public ::testing::TestWithParam<SmallChartCase> {};

TEST_P(SmallChart, DrawsItsGoldenRows) {
  const SmallChartCase& c = GetParam();
  const PriceHistory history = HistoryOf(c.courses);
  const ChartPicture pic = DrawSmallChart(history.Series(0), {1, "ABC", "A Company"}, 11);
  ASSERT_EQ(pic.rows(), kSmallChartRows);
  ASSERT_EQ(pic.cols(), kSmallChartCols);
  for (int row = 0; row < pic.rows(); ++row) {
    EXPECT_EQ(Utf8Row(pic, row), c.rows[static_cast<size_t>(row)]) << "row " << row;
    EXPECT_EQ(ColourRow(pic, row), c.colours[static_cast<size_t>(row)]) << "row " << row;
  }
}

INSTANTIATE_TEST_SUITE_P(Courses, SmallChart, ::testing::ValuesIn(kSmallCharts),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SmallChart, ShowsLabelsAsGivenWithoutControlBytesAndLongPricesShortened) {
  const PriceHistory history = HistoryOf({{{1234567, 2345678}}});
  const ChartPicture pic = DrawSmallChart(history.Series(0), {10, "A\x1b[", "x"}, 2);
  EXPECT_EQ(Utf8Row(pic, 0).substr(0, 22), "10 A [  2345678 +90%  ");
  EXPECT_EQ(Utf8Row(pic, 1).substr(0, 8), "2346k┤");  // the box-drawing character is 3 bytes
  EXPECT_EQ(Utf8Row(pic, 3).substr(0, 5), "1235k");
}

struct AxisCase {
  size_t days;
  int width;
  int col;
  DayRange expected;
};

TEST(TimeAxis, GivesEveryDayItsColumnsOrEveryColumnItsRunOfDays) {
  const AxisCase cases[] = {
      {32, 33, 0, {0, 1}},  {32, 33, 31, {31, 32}},   {32, 33, 32, {0, 0}},
      {11, 33, 5, {1, 2}},  {11, 33, 32, {10, 11}},   {2, 72, 71, {1, 2}},
      {100, 33, 0, {0, 3}}, {100, 33, 32, {96, 100}}, {2000, 72, 71, {1972, 2000}},
      {32, 33, -1, {0, 0}}, {32, 33, 33, {0, 0}},
  };
  for (const AxisCase& c : cases) {
    const DayRange r = ColumnDays({c.days, c.width}, c.col);
    EXPECT_EQ(r.begin, c.expected.begin)
        << c.days << " days, " << c.width << " wide, col " << c.col;
    EXPECT_EQ(r.end, c.expected.end) << c.days << " days, " << c.width << " wide, col " << c.col;
  }
  // Squeezed, the columns cover every day once, in order.
  for (size_t days : {73, 100, 999, 2000}) {
    size_t next = 0;
    for (int col = 0; col < 72; ++col) {
      const DayRange r = ColumnDays({days, 72}, col);
      EXPECT_EQ(r.begin, next) << days << " days, col " << col;
      EXPECT_GT(r.end, r.begin);
      next = r.end;
    }
    EXPECT_EQ(next, days);
    EXPECT_EQ(ColumnOfDay({days, 72}, days - 1), 71);
  }
}

TEST(PriceHistory, SpansThePlayAndKeepsItsLatestDaysWhenThePlayIsLonger) {
  EXPECT_EQ(PlayAxisDays(30, 1), 32u);   // the start and 31 market days
  EXPECT_EQ(PlayAxisDays(2.5f, 1), 4u);  // daysLeft 2.5, 1.5, .5, then the end
  EXPECT_EQ(PlayAxisDays(0, 1), 2u);
  EXPECT_EQ(PlayAxisDays(-3, 1), 2u);
  EXPECT_EQ(PlayAxisDays(1e30f, 1), kHistoryDays);
  EXPECT_EQ(PlayAxisDays(3, 9), 9u);  // never fewer than the days kept

  PriceHistory history;
  StockTable table{};
  history.Start(table);
  for (int day = 1; day <= static_cast<int>(kHistoryDays) + 4; ++day) {
    for (Stock& s : table) s.price = static_cast<Count>(day);
    history.Record(table);
  }
  EXPECT_EQ(history.days(), kHistoryDays);
  EXPECT_EQ(history.firstDay(), 5);
  const PriceSeries s = history.Series(9);
  EXPECT_EQ(s.prices.front(), 5);
  EXPECT_EQ(s.prices.back(), static_cast<Count>(kHistoryDays + 4));
}

// The rows of a picture without their trailing blanks.
void ExpectRows(const ChartPicture& pic, const std::vector<std::pair<int, std::string>>& golden) {
  for (const auto& [row, text] : golden) {
    std::string shown = Utf8Row(pic, row);
    shown.erase(shown.find_last_not_of(' ') + 1);
    EXPECT_EQ(shown, text) << "row " << row;
  }
}

ChartsView ViewOf(const PriceHistory& history, size_t axisDays) {
  ChartsView view;
  view.history = &history;
  view.axisDays = axisDays;
  view.marketDays = static_cast<double>(axisDays) - 1;
  view.productName = "Bourselot!";
  view.labels[0] = {1, "BSM", "Bluestone Mining         "};
  return view;
}

// A company's chart large, with its news days: days across, price up, the
// middle gridline where a column of the middle price ends, the news marks
// told apart by sign as well as colour.
TEST(StockChart, DrawsDaysAcrossPriceUpAndMarksTheNewsDays) {
  Course course = kRising;
  course.news = {NewsKind::None,       NewsKind::Dividend, NewsKind::EarningsDown,
                 NewsKind::EarningsUp, NewsKind::Layoffs,  NewsKind::Distribution};
  const PriceHistory history = HistoryOf({course});
  const ChartPicture pic = DrawStockChartScreen(ViewOf(history, 11), 0);
  ASSERT_EQ(pic.rows(), kChartScreenRows);
  ExpectRows(
      pic, {
               {0, " Bourselot!                       PRICE CHART"},
               {1, " 1 BSM  Bluestone Mining           now 15   low 10   high 15"},
               {3, "    15┤                              █████"},
               {8, "      │                  ▄▄▄▄▄ █████ █████"},
               {9, "  12.5┤──────────────────█████─█████─█████───────────────────────────────"},
               {16, "    10┤▄▄▄▄▄ █████ █████ █████ █████ █████ ······························"},
               {17, "      └┬─────┬─────┬─────┬─────┬─────┬─────┬─────┬─────┬─────┬─────┬─────"},
               {18, "  day  0     1     2     3     4     5     6     7     8     9     10"},
               {19, " news        D     -     +     L     S"},
               {20, " + earnings up  - earnings down  L layoffs  D dividend  S shares distributed"},
               {21, " █ rose  █ fell  █ unchanged  · to come  ─ middle price"},
           });
  // Each news mark in its colour: earnings down red, up green.
  EXPECT_EQ(pic.At(19, 19).attr, kFellColour);
  EXPECT_EQ(pic.At(19, 25).attr, kRoseColour);
  EXPECT_EQ(pic.At(9, 7).attr, kGridColour);
  EXPECT_EQ(pic.At(2, 1).ch, ' ');  // no note for a company in the game after a market day
}

// The caller's shares: the abbreviation highlighted and the shares beside
// the small chart (in place of the first day's note); on the large chart
// the average price paid, to the cent, as a line across the blank cells of
// its row with its label, and in the legend.
TEST(StockChart, MarksTheCallersHoldingAndTheAveragePricePaid) {
  const PriceHistory rising = HistoryOf({kRising});
  const ChartPicture small = DrawSmallChart(rising.Series(0), {1, "ABC", "A"}, 11, {120, 11});
  EXPECT_EQ(Utf8Row(small, 0), " 1 ABC  15 +50%                held 120");
  EXPECT_EQ(small.At(0, 3).attr, kHeldAttr);
  const PriceHistory firstDay = HistoryOf({{{35}}});
  EXPECT_EQ(Utf8Row(DrawSmallChart(firstDay.Series(0), {1, "ABC", "A"}, 11, {5, 35}), 0),
            " 1 ABC  35                       held 5");

  ChartsView view = ViewOf(rising, 11);
  view.holdings[0] = {40, 37.0 / 3};
  const ChartPicture pic = DrawStockChartScreen(view, 0);
  ExpectRows(pic,
             {
                 {1, " 1 BSM  Bluestone Mining           now 15   low 10   high 15   paid 12.33"},
                 {10,
                  " 12.33┤──────────────────█████─█████─█████──────────────────────────────"
                  "─"},
                 {21,
                  " █ rose  █ fell  █ unchanged  · to come  ─ middle price  ─ you paid "
                  "(average)"},
             });
  EXPECT_EQ(pic.At(10, 0).attr, kPaidColour);
  EXPECT_EQ(pic.At(10, 8).attr, kPaidColour);
  EXPECT_EQ(pic.At(10, 25).attr, kRoseColour);  // the line goes behind the columns
}

TEST(StockChart, SaysWhenItsCompanyWentOutOfTheGame) {
  const PriceHistory history = HistoryOf({kFailing});
  ChartsView view;
  view.history = &history;
  view.axisDays = 6;
  view.labels[0] = {1, "ABC", "A Company"};
  const ChartPicture pic = DrawStockChartScreen(view, 0);
  EXPECT_EQ(Utf8Row(pic, 2).substr(0, 35), " Out of the game since market day 3");
  EXPECT_EQ(Utf8Row(pic, 1).substr(0, 47), " 1 ABC  A Company                  low 0   high");
}

// The charts screen through the real output: what reaches the sysop's screen
// model and what a remote caller's terminal shows are the drawing, cell for cell.
class ChartsScreenTest : public ::testing::TestWithParam<bool> {
 protected:
  ChartsScreenTest() : t_({.remote = GetParam()}) {
    play_.config.daysPerPlay = 9;  // 10 market days: 11 days on the axis
    for (size_t i = 0; i < kStockCount; ++i) {
      std::string& abbrev = play_.stocks[i].abbrev;
      abbrev = "S";
      abbrev += std::to_string(i);
      abbrev += '~';  // a markup character, shown as it is
      play_.stocks[i].name = "Company " + std::to_string(i);
    }
    t_.v().cs().productName = "Bourselot!";
  }
  ChartsView View() const {
    ChartsView view{.history = &play_.history,
                    .labels = {},
                    .axisDays = 11,
                    .marketDays = 10,
                    .productName = "Bourselot!"};
    for (size_t i = 0; i < kStockCount; ++i) {
      view.labels[i] = {static_cast<int>(i) + 1, play_.stocks[i].abbrev, play_.stocks[i].name};
    }
    return view;
  }
  // The screen the caller's terminal shows from what was sent, or the sysop's.
  platform::ScreenModel Shown() {
    if (!GetParam()) return t_.v().model();
    platform::ScreenModel caller;
    caller.Write(t_.link().Sent());
    return caller;
  }
  static void ExpectShows(const platform::ScreenModel& screen, const ChartPicture& pic) {
    for (int row = 0; row < pic.rows(); ++row) {
      for (int col = 0; col < pic.cols(); ++col) {
        const platform::Cell& want = pic.At(row, col);
        const platform::Cell& got = screen.At(row + 1, col + 1);
        // A blank shows only its background.
        if (want.ch == ' ' && got.ch == ' ' && (want.attr & 0x70) == (got.attr & 0x70)) continue;
        ASSERT_EQ(got, want) << "row " << row + 1 << ", column " << col + 1 << ": "
                             << screen.RowText(row + 1);
      }
    }
  }
  testing::TestVisit t_;
  Play play_{t_.v()};
};

TEST_P(ChartsScreenTest, ShowsTheDrawingAndEnterAloneGoesToTheReport) {
  play_.history = HistoryOf({kRising, kFalling, kFlat, kFailing, {{35, 36, 37, 38, 37, 36}}});
  t_.KeyAt(1, "\r");
  EXPECT_EQ(ChartsScreen(play_), ScreenId::StockReport);
  const platform::ScreenModel shown = Shown();
  ExpectShows(shown, DrawChartsScreen(View()));
  EXPECT_EQ(shown.RowText(1).substr(60), "Market day 5 of 10");
  EXPECT_EQ(shown.RowText(3), " 1 S0~  15 +50%                          6 S5~  15 +50%");
  EXPECT_EQ(shown.RowText(6),
            "   10┤░░ ▓▓ ██ ██ ██ ██ ···············    10┤░░ ▓▓ ██ ██ ██ ██ ···············");
  EXPECT_EQ(shown.RowText(23), " Stock [1-10] for its chart, <ENTER> for the report-");
}

TEST_P(ChartsScreenTest, OnTheFirstDayEveryChartShowsItsOnePointAndSaysSo) {
  play_.history = HistoryOf({{{35}}, {{22}}});
  t_.KeyAt(1, "\r");
  ChartsScreen(play_);
  const platform::ScreenModel shown = Shown();
  ExpectShows(shown, DrawChartsScreen(View()));
  EXPECT_EQ(shown.RowText(1).substr(61), "Start of the play");
  for (int row = 3; row <= 19; row += 4) {
    EXPECT_EQ(shown.RowText(row).substr(22, 17), "no market day yet") << row;
    EXPECT_EQ(shown.RowText(row).substr(62), "no market day yet") << row;
  }
}

TEST_P(ChartsScreenTest, AStockNumberShowsItsChartLargeAndEnterGoesBackToTheCharts) {
  play_.history = HistoryOf({kRising, kFalling});
  t_.KeyAt(1, "x");  // no stock and no command: asked again
  t_.KeyAt(1.1, "\r");
  t_.KeyAt(2, "2");
  t_.KeyAt(2.1, "\r");
  EXPECT_EQ(ChartsScreen(play_), ScreenId::StockChart);
  EXPECT_EQ(play_.chartStock, 2);
  t_.KeyAt(3, "\r");
  EXPECT_EQ(StockChartScreen(play_), ScreenId::Charts);
  const platform::ScreenModel shown = Shown();
  ExpectShows(shown, DrawStockChartScreen(View(), 1));
  EXPECT_EQ(shown.RowText(2).substr(0, 17), " 2 S1~  Company 1");
}

// A whole play of 30 days with a move nearly every day, news and shares
// held of every company: the screen is still one stream of less than 8 KB
// (a colour change sends only the codes that differ), and it shows the drawing.
TEST_P(ChartsScreenTest, AThirtyDayPlayIsOneStreamOfLessThan8KB) {
  std::vector<Course> courses;
  for (int i = 0; i < kStockCount; ++i) {
    Course c;
    for (int day = 0; day <= 31; ++day) {
      c.prices.push_back(static_cast<Count>(20 + (day * 7 + i * 3) % 17 + day / 2));
      c.news.push_back(static_cast<NewsKind>((day + i) % 6));
    }
    courses.push_back(c);
  }
  play_.history = HistoryOf(courses);
  play_.config.daysPerPlay = 30;
  for (Stock& s : play_.stocks) {
    s.held = 1500;
    s.averagePaid = 27.25;
  }
  t_.KeyAt(1, "\r");
  ChartsScreen(play_);
  ChartsView view = View();
  view.axisDays = PlayAxisDays(30, play_.history.days());
  view.marketDays = PlayMarketDays(30);
  for (Holding& h : view.holdings) h = {1500, 27.25};
  ExpectShows(Shown(), DrawChartsScreen(view));
  EXPECT_LT(t_.link().Sent().size(), 8192u);
}

TEST_P(ChartsScreenTest, ACommandKeyAndEnterDoWhatTheyDoAtTheCommandPrompt) {
  play_.history = HistoryOf({kRising});
  t_.KeyAt(1, "p");
  t_.KeyAt(1.1, "\r");
  EXPECT_EQ(ChartsScreen(play_), ScreenId::Portfolio);
}

INSTANTIATE_TEST_SUITE_P(SysopAndCaller, ChartsScreenTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Caller" : "Sysop"; });

}  // namespace
}  // namespace bourse::game
