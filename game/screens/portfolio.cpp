// The portfolio: each holding's value and profit, the cash, the value of the
// shares and the net worth.
#include "door/display.h"
#include "door/screen_files.h"
#include "game/play.h"
#include "game/scoring.h"

namespace bourse::game {
namespace {

int ProfitColour(Money profit) {
  return profit < Money() ? 12 : (profit > Money() ? 10 : 15);
}

struct PortfolioColumn {
  int col;
  std::string (*text)(const Stock&);
  int (*colour)(const Stock&);
};

constexpr PortfolioColumn kColumns[] = {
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
  for (const PortfolioColumn& column : kColumns) {
    for (int i = 0; i < kStockCount; ++i) {
      const Stock& s = play.stocks[static_cast<size_t>(i)];
      Show(play, column.text(s), column.colour(s), i + 8, column.col);
    }
  }
  Show(play, MoneyText(play.state.cash), 14, 19, 19);
  Show(play, MoneyText(play.state.stockValue), 14, 20, 21);
  Show(play, MoneyText(play.state.netWorth), 14, 21, 19);
  for (int i = 0; i < kStockCount; ++i) {
    if (OutOfGame(play.stocks[static_cast<size_t>(i)])) door::ClearRegion(play.v, i + 8, 78, 44);
  }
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
