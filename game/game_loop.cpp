// The play loop: one switch from screen to routine, one loop that runs them,
// so a play of any length keeps a flat stack.
#include "game/play.h"

namespace bourse::game {
namespace {

// The routine of a screen. The switch has no default, so a screen missing
// here does not compile (-Werror=switch).
ScreenId RunScreen(Play& play, ScreenId id) {
  switch (id) {
    case ScreenId::StockReport:
      return StockReportScreen(play);
    case ScreenId::Portfolio:
      return PortfolioScreen(play);
    case ScreenId::Help:
      return HelpScreen(play);
    case ScreenId::HighScores:
      return HighScoreScreen(play);
    case ScreenId::TradeScreen:
      return TradeScreen(play);
    case ScreenId::TradePrompt:
      return TradePrompt(play);
    case ScreenId::Sale:
      return SaleScreen(play);
    case ScreenId::Purchase:
      return PurchaseScreen(play);
    case ScreenId::TradeRefresh:
      return TradeRefresh(play);
    case ScreenId::MarketDay:
      return MarketDayScreen(play);
    case ScreenId::News:
      return NewsScreen(play);
    case ScreenId::Bankrupt:
      return BankruptScreen(play);
    case ScreenId::Charts:
      return ChartsScreen(play);
    case ScreenId::League:
      return LeagueScreen(play);
    case ScreenId::StockChart:
      return StockChartScreen(play);
    case ScreenId::EndPlay:
      return EndPlayScreen(play);
    case ScreenId::Done:
      break;
  }
  return ScreenId::Done;
}

}  // namespace

void RunScreens(Play& play, ScreenId first) {
  for (ScreenId next = first; next != ScreenId::Done;) next = RunScreen(play, next);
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
