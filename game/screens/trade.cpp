// The trade screen: the companies with their pools, holdings and prices, the
// cash, and the sell and buy prompts.
#include "game/trade.h"

#include <iterator>

#include "door/display.h"
#include "door/input.h"
#include "door/screen_files.h"
#include "game/play.h"

namespace bourse::game {
namespace {

// Runs buying and selling as a loop of small screens. TradeScreen draws the table, TradePrompt
// renews the cash and waits for a command, and SaleScreen or PurchaseScreen asks for a stock and a
// quantity. Both leave the choice in play.tradeStock, from which TradeRefresh redraws that one
// company's row before going back to TradePrompt. The choice is therefore set even on a time-out;
// otherwise the number of an earlier trade would linger.
constexpr int kPromptRow = 19;
// The trade stock of a question that timed out: none.
constexpr int kNoStock = -1;

constexpr StockColumn kColumns[] = {
    {11, [](const Stock& s) { return s.name; }, [](const Stock&) { return 15; }},
    {38, [](const Stock& s) { return CountText(s.available); }, [](const Stock&) { return 7; }},
    {50, [](const Stock& s) { return CountText(s.held); }, [](const Stock&) { return 15; }},
    {61, [](const Stock& s) { return CountText(s.price); }, [](const Stock&) { return 7; }},
};

// Turns the number, which counts from 1, into a stock: 3 gives stocks[2]. Numbers outside 1 to
// kStockCount, kNoStock and 0 among them, give null, so the result has to be tested before use.
Stock* TradeStock(Play& play) {
  if (play.tradeStock < 1 || play.tradeStock > kStockCount) return nullptr;
  return &play.stocks[static_cast<size_t>(play.tradeStock - 1)];
}

// Asks a trade question and returns the answer.
door::Answer Ask(Play& play, std::string_view prompt, int maxLen, int fg, int row, int col) {
  return door::InputLine(play.v, {.maxLen = maxLen,
                                  .timeout = 240,
                                  .fg = fg,
                                  .bg = 0,
                                  .autoReturn = false,
                                  .prompt = prompt,
                                  .row = row,
                                  .col = col,
                                  .echo = true});
}

}  // namespace

ScreenId TradeScreen(Play& play) {
  door::ClrScr(play.v, 0);
  door::ShowFile(play.v, "bx009.dat");
  DrawStockColumns(play, kColumns);
  BlankOutOfGameRows(play, 43);
  return ScreenId::TradePrompt;
}

ScreenId TradePrompt(Play& play) {
  // The old amount is blanked first, because a shorter text would leave the tail of a longer one
  // standing.
  Show(play, std::string(29, ' '), 0, 3, 14, 1);
  Show(play, MoneyText(play.state.cash), 14, 3, 14, 1);
  return CommandPrompt(play, PromptKind::Trade);
}

ScreenId SaleScreen(Play& play) {
  const door::Answer which = Ask(play, "Sell Stock in [1-10]- ", 3, 13, kPromptRow, 2);
  // A question left unanswered until its time-out names no stock and trades nothing.
  play.tradeStock = which.typed() ? StockNumber(which.text) : kNoStock;
  if (!which.typed()) return ScreenId::TradeRefresh;
  // An answer that StockNumber reads as 0 leaves trading for the stock report, whereas a time-out
  // has already gone to TradeRefresh.
  if (play.tradeStock == 0) return ScreenId::StockReport;
  Stock* stock = TradeStock(play);
  if (stock == nullptr || !CanSell(*stock)) return ScreenId::TradeRefresh;
  const door::Answer howMany = Ask(play, "Sell How Many- ", 20, 13, kPromptRow + 1, 2);
  if (howMany.typed()) Sell(*stock, play.state.cash, Quantity(howMany.text));
  return ScreenId::TradeRefresh;
}

ScreenId PurchaseScreen(Play& play) {
  const door::Answer which = Ask(play, "Buy Stock in [1-10]- ", 3, 12, kPromptRow, 2);
  play.tradeStock = which.typed() ? StockNumber(which.text) : kNoStock;
  Stock* stock = TradeStock(play);
  // Both 0 and a time-out give a null stock here, so either returns to the trade prompt; a 0 does
  // not lead to the report as it does in a sale.
  if (stock == nullptr || !CanBuy(*stock)) return ScreenId::TradeRefresh;
  // This figure is for display. The quantity typed below goes to Buy without being compared with
  // it here.
  const Count affordable = Affordable(play.state.cash, stock->price, stock->available);
  Show(play, "You can afford " + CountText(affordable) + " shares.", 11, 20, 2);
  Show(play, "Purchase how many? ", 15, 21, 2);
  // The question already stands on row 21 in its own colour, so the prompt passed is empty.
  const door::Answer howMany = Ask(play, "", 20, 12, 0, 0);
  if (howMany.typed()) Buy(*stock, play.state.cash, Quantity(howMany.text));
  return ScreenId::TradeRefresh;
}

ScreenId TradeRefresh(Play& play) {
  // Covers columns 2 to 43 of the rows where sales and purchases ask their questions.
  for (int row = 19; row <= 23; ++row) Show(play, std::string(42, ' '), 0, row, 2);
  Stock* stock = TradeStock(play);
  // A company out of the game is not redrawn, so its row stays as TradeScreen left it. For the
  // others the row is i + 8: stock 3 has i at 2 and is on row 10.
  if (stock != nullptr && !OutOfGame(*stock)) {
    const int i = play.tradeStock - 1;
    door::ClearRegion(play.v, i + 8, 78, 70);
    DrawStockRow(play, i, kColumns, std::size(kColumns));
  }
  return ScreenId::TradePrompt;
}

}  // namespace bourse::game
