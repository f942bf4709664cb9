// The play loop: one table from screen to routine, one loop that runs them,
// so a play of any length keeps a flat stack.
#include <array>
#include <utility>

#include "game/play.h"

namespace bourse::game {
namespace {

using ScreenRoutine = ScreenId (*)(Play&);

constexpr std::array<std::pair<ScreenId, ScreenRoutine>, 15> kScreens = {{
    {ScreenId::StockReport, StockReportScreen},
    {ScreenId::Portfolio, PortfolioScreen},
    {ScreenId::Help, HelpScreen},
    {ScreenId::HighScores, HighScoreScreen},
    {ScreenId::TradeScreen, TradeScreen},
    {ScreenId::TradePrompt, TradePrompt},
    {ScreenId::Sale, SaleScreen},
    {ScreenId::Purchase, PurchaseScreen},
    {ScreenId::TradeRefresh, TradeRefresh},
    {ScreenId::MarketDay, MarketDayScreen},
    {ScreenId::News, NewsScreen},
    {ScreenId::Bankrupt, BankruptScreen},
    {ScreenId::Charts, ChartsScreen},
    {ScreenId::StockChart, StockChartScreen},
    {ScreenId::EndPlay, EndPlayScreen},
}};

ScreenRoutine RoutineOf(ScreenId id) {
  for (const auto& [screen, routine] : kScreens) {
    if (screen == id) return routine;
  }
  return nullptr;
}

}  // namespace

void RunScreens(Play& play, ScreenId first) {
  ScreenId next = first;
  while (next != ScreenId::Done) {
    ScreenRoutine routine = RoutineOf(next);
    if (routine == nullptr) return;
    next = routine(play);
  }
}

void Show(Play& play, std::string_view text, int fg, int row, int col, int bg) {
  door::Display(play.v, text, {.fg = fg, .bg = bg, .row = row, .col = col});
}

void DrawStockRow(Play& play, int stockIndex, const StockColumn* columns, size_t count) {
  const Stock& s = play.stocks[static_cast<size_t>(stockIndex)];
  for (size_t c = 0; c < count; ++c) {
    Show(play, columns[c].text(s), columns[c].colour(s), stockIndex + 8, columns[c].col);
  }
}

void BlankOutOfGameRows(Play& play, int count) {
  for (int i = 0; i < kStockCount; ++i) {
    if (OutOfGame(play.stocks[static_cast<size_t>(i)])) door::ClearRegion(play.v, i + 8, 78, count);
  }
}

std::string CountText(Count value) {
  return NumberText(value);
}

int ChangeColour(double value) {
  return value < 0 ? 12 : (value > 0 ? 10 : 15);
}

}  // namespace bourse::game
