// The stock report: the market index and direction, each company's price,
// change, move, holding and pool, the cash and the days left.
#include "door/display.h"
#include "door/screen_files.h"
#include "game/play.h"

namespace bourse::game {
namespace {

const char* Direction(Count trend) {
  return trend < 0 ? "DOWN" : (trend > 0 ? "UP" : "EVEN");
}

// The market index keeps the leading blank of a number that is not negative.
std::string IndexText(Count index) {
  std::string text = index >= 0 ? " " : "";
  text += CountText(index);
  return text;
}

constexpr StockColumn kColumns[] = {
    {6, [](const Stock& s) { return s.abbrev; }, [](const Stock&) { return 15; }},
    {16, [](const Stock& s) { return CountText(s.price); }, [](const Stock&) { return 7; }},
    {26, [](const Stock& s) { return CountText(s.netChange); },
     [](const Stock& s) { return ChangeColour(s.netChange); }},
    {36, [](const Stock& s) { return CountText(s.move); },
     [](const Stock& s) { return ChangeColour(s.move); }},
    {50, [](const Stock& s) { return CountText(s.held); }, [](const Stock&) { return 15; }},
    {65, [](const Stock& s) { return CountText(s.available); }, [](const Stock&) { return 15; }},
};

}  // namespace

ScreenId StockReportScreen(Play& play) {
  door::ClrScr(play.v, 0);
  door::ShowFile(play.v, "bx004.dat");
  Show(play, IndexText(play.state.marketIndex), 14, 2, 31, 1);
  Show(play, Direction(play.state.trend), 14, 3, 24, 1);
  DrawStockColumns(play, kColumns);
  Show(play, MoneyText(play.state.cash), 11, 19, 19);
  Show(play, CountText(play.state.daysLeft), 11, 20, 19);
  BlankOutOfGameRows(play, 65);
  return CommandPrompt(play, PromptKind::Ordinary);
}

}  // namespace bourse::game
