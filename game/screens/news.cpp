// The market day as the caller sees it: the day itself, the news of the day,
// and the bankruptcy screen.
#include "door/display.h"
#include "door/screen_files.h"
#include "game/market.h"
#include "game/play.h"

namespace bourse::game {

// Runs one market day and shows its outcome. MarketDayScreen records the prices in the history
// before the news is drawn, so the charts already hold the new day. A bankruptcy skips both the
// record and the news and ends the play after one screen.
ScreenId MarketDayScreen(Play& play) {
  if (MarketDay(play.stocks, play.state, *play.random) == DayOutcome::Bankrupt) {
    return ScreenId::Bankrupt;
  }
  play.history.Record(play.stocks);
  return ScreenId::News;
}

ScreenId NewsScreen(Play& play) {
  door::ClrScr(play.v, 0);
  door::ShowFile(play.v, "bx007.dat");
  for (int i = 0; i < kStockCount; ++i) {
    Show(play, play.stocks[static_cast<size_t>(i)].name, 15, i + 8, 4);
  }
  for (int i = 0; i < kStockCount; ++i) {
    const Stock& s = play.stocks[static_cast<size_t>(i)];
    const std::string news = NewsText(s);
    if (news.empty()) continue;
    door::Display(play.v, news, {.fg = 7, .bg = 0, .blink = OutOfGame(s), .row = i + 8, .col = 36});
  }
  door::PressEnter(play.v);
  // With daysLeft at 0 the caller still returns to the report; only a value below zero ends the
  // play.
  return play.state.daysLeft >= 0 ? ScreenId::StockReport : ScreenId::EndPlay;
}

ScreenId BankruptScreen(Play& play) {
  door::ClrScr(play.v, 0);
  door::ShowFile(play.v, "bx003.dat");
  door::PressEnter(play.v);
  return ScreenId::EndPlay;
}

}  // namespace bourse::game
