// The portfolio: each holding's value and profit, the cash, the value of the
// shares and the net worth.
#include "door/display.h"
#include "door/screen_files.h"
#include "game/play.h"
#include "game/scoring.h"

namespace bourse::game {
namespace {

// Shows what the caller's holdings are worth, and in two further screens the help text and the
// best scores. PortfolioScreen has to call ValuePortfolio before it draws, because the profit
// column and the totals read the fields filled in there. Help and the high scores wait for Enter
// and lead back to the stock report.
int ProfitColour(Money profit) {
  return profit < Money() ? 12 : (profit > Money() ? 10 : 15);
}

// Each entry gives a screen column, then a function for a stock's text and one for its colour.
// Only the profit's colour depends on the stock: 12 for a loss, 10 for a gain, 15 for exactly
// zero.
constexpr StockColumn kColumns[] = {
    {6, [](const Stock& s) { return s.name; }, [](const Stock&) { return 15; }},
    {35, [](const Stock& s) { return s.abbrev; }, [](const Stock&) { return 7; }},
    {45, [](const Stock& s) { return CountText(s.held); }, [](const Stock&) { return 15; }},
    {55, [](const Stock& s) { return CountText(s.price); }, [](const Stock&) { return 7; }},
    {65, [](const Stock& s) { return MoneyText(s.profit); },
     [](const Stock& s) { return ProfitColour(s.profit); }},
};

}  // namespace

ScreenId PortfolioScreen(Play& play) {
  door::ClrScr(play.v, 0);
  door::ShowFile(play.v, "bx008.dat");
  ValuePortfolio(play.stocks, play.state);
  DrawStockColumns(play, kColumns);
  Show(play, MoneyText(play.state.cash), 14, 19, 19);
  Show(play, MoneyText(play.state.stockValue), 14, 20, 21);
  Show(play, MoneyText(play.state.netWorth), 14, 21, 19);
  BlankOutOfGameRows(play, 44);
  return CommandPrompt(play, PromptKind::Ordinary);
}

ScreenId HelpScreen(Play& play) {
  door::ClrScr(play.v, 0);
  door::ShowFile(play.v, "bx005.dat");
  door::PressEnter(play.v);
  return ScreenId::StockReport;
}

ScreenId HighScoreScreen(Play& play) {
  door::ClrScr(play.v, 0);
  door::ShowFile(play.v, "bx010.dat");
  Show(play, play.high.name, 14, 15, 34);
  Show(play, play.high.date, 14, 16, 34);
  Show(play, MoneyText(play.high.amount), 14, 17, 34);
  Show(play, play.weekly.name, 14, 20, 34);
  Show(play, MoneyText(play.weekly.amount), 14, 21, 34);
  door::PressEnter(play.v);
  return ScreenId::StockReport;
}

}  // namespace bourse::game
