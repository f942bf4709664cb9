// One play of the game: the records that live for a visit and the screens a
// play moves through. Each screen draws itself, reads what it needs and
// returns the next screen; the play loop runs them until the play ends.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "door/display.h"
#include "door/visit.h"
#include "game/data/data_files.h"
#include "game/price_history.h"
#include "game/state.h"
#include "platform/append_file.h"
#include "platform/random.h"

namespace bourse::game {

enum class ScreenId {
  StockReport,
  Portfolio,
  Help,
  HighScores,
  TradeScreen,
  TradePrompt,
  Sale,
  Purchase,
  TradeRefresh,
  MarketDay,
  News,
  Bankrupt,
  Charts,
  StockChart,
  League,
  EndPlay,
  Done,
};

struct Play {
  explicit Play(door::Visit& visit) : v(visit) {}
  door::Visit& v;
  GameConfig config;
  StockTable stocks;
  GameState state;
  HighScore high;
  WeeklyBest weekly;
  platform::AppendFileHandle log;
  std::unique_ptr<platform::RandomSource> random;
  // The last stock number typed at a sell or buy prompt.
  int tradeStock = 0;
  // Every company's price at the start and after each market day.
  PriceHistory history;
  // The stock whose chart is shown large, 1 to 10.
  int chartStock = 0;
};

// Runs screens from first until one returns Done: the end of play does, once
// the score is saved and the caller has seen the list.
void RunScreens(Play& play, ScreenId first);

// The screens, each returning the next one.
ScreenId StockReportScreen(Play& play);
ScreenId PortfolioScreen(Play& play);
ScreenId HelpScreen(Play& play);
ScreenId HighScoreScreen(Play& play);
ScreenId TradeScreen(Play& play);
ScreenId TradePrompt(Play& play);
ScreenId SaleScreen(Play& play);
ScreenId PurchaseScreen(Play& play);
ScreenId TradeRefresh(Play& play);
ScreenId MarketDayScreen(Play& play);
ScreenId NewsScreen(Play& play);
ScreenId BankruptScreen(Play& play);
ScreenId ChartsScreen(Play& play);
ScreenId StockChartScreen(Play& play);
ScreenId LeagueScreen(Play& play);
ScreenId EndPlayScreen(Play& play);

// The command prompt shared by the report, the portfolio and the trade screen:
// reads keys until one is a command and returns its screen.
enum class PromptKind { Ordinary, Trade };
ScreenId CommandPrompt(Play& play, PromptKind kind);
// The screen a one-key command leads to (either case), none for a key that
// is no command.
std::optional<ScreenId> CommandOf(std::string_view key, PromptKind kind);

// One column of a table of the ten stocks: where it starts, what it shows of
// a stock and in which colour.
struct StockColumn {
  int col;
  std::string (*text)(const Stock&);
  int (*colour)(const Stock&);
};
// Draws the columns one after the other, stocks 1 to 10 on rows 8 to 17.
template <size_t N>
void DrawStockColumns(Play& play, const StockColumn (&columns)[N]);
// Draws one stock's row of the columns.
void DrawStockRow(Play& play, int stockIndex, const StockColumn* columns, size_t count);
// Blanks the row of every company out of the game, count columns ending at column 78,
// so that only what stands left of them remains.
void BlankOutOfGameRows(Play& play, int count);

// Draws a text with Display: no blink, beep, line end, centring or case change.
void Show(Play& play, std::string_view text, int fg, int row, int col, int bg = 0);
// The shortest number text of a count.
std::string CountText(Count value);
// The colour of a change: 12 below 0, 15 at 0, 10 above.
int ChangeColour(double value);

template <size_t N>
void DrawStockColumns(Play& play, const StockColumn (&columns)[N]) {
  for (const StockColumn& column : columns) {
    for (int i = 0; i < kStockCount; ++i) DrawStockRow(play, i, &column, 1);
  }
}

}  // namespace bourse::game
