// The trade screen: the companies with their pools, holdings and prices, the
// cash, and the sell and buy prompts.
#include "door/display.h"
#include "door/input.h"
#include "door/screen_files.h"
#include "game/play.h"
#include "game/trade.h"

namespace bourse::game {
namespace {

constexpr int kPromptRow = 19;

struct TradeColumn {
  int col;
  std::string (*text)(const Stock&);
  int colour;
};

constexpr TradeColumn kColumns[] = {
    {11, [](const Stock& s) { return s.name; }, 15},
    {38, [](const Stock& s) { return CountText(s.available); }, 7},
    {50, [](const Stock& s) { return CountText(s.held); }, 15},
    {61, [](const Stock& s) { return CountText(s.price); }, 7},
};

void DrawRow(Play& play, int i, const TradeColumn& column) {
  Show(play, column.text(play.stocks[static_cast<size_t>(i)]), column.colour, i + 8, column.col);
}

Stock* TradeStock(Play& play) {
  if (play.tradeStock < 1 || play.tradeStock > kStockCount) return nullptr;
  return &play.stocks[static_cast<size_t>(play.tradeStock - 1)];
}

// Asks a trade question and returns the answer.
std::string Ask(Play& play, std::string_view prompt, int maxLen, int fg, int row, int col) {
  door::InputLine(play.v, {.maxLen = maxLen, .timeout = 240, .fg = fg, .bg = 0,
                           .autoReturn = false, .prompt = prompt, .row = row, .col = col,
                           .echo = true});
  return play.v.inputText;
}

}  // namespace

ScreenId TradeScreen(Play& play) {
  door::ClrScr(play.v, 0);
  door::ShowFile(play.v, "bx009.dat");
  for (const TradeColumn& column : kColumns) {
    for (int i = 0; i < kStockCount; ++i) DrawRow(play, i, column);
  }
  for (int i = 0; i < kStockCount; ++i) {
    if (OutOfGame(play.stocks[static_cast<size_t>(i)])) door::ClearRegion(play.v, i + 8, 78, 43);
  }
  return ScreenId::TradePrompt;
}

ScreenId TradePrompt(Play& play) {
  Show(play, std::string(29, ' '), 0, 3, 14, 1);
  Show(play, MoneyText(play.state.cash), 14, 3, 14, 1);
  return CommandPrompt(play, PromptKind::Trade);
}

ScreenId SaleScreen(Play& play) {
  play.tradeStock = StockNumber(Ask(play, "Sell Stock in [1-10]- ", 3, 13, kPromptRow, 2));
  if (play.tradeStock == 0) return ScreenId::StockReport;
  Stock* stock = TradeStock(play);
  if (stock == nullptr || !CanSell(*stock)) return ScreenId::TradeRefresh;
  const Count quantity = Quantity(Ask(play, "Sell How Many- ", 20, 13, kPromptRow + 1, 2));
  Sell(*stock, play.state.cash, quantity);
  return ScreenId::TradeRefresh;
}

ScreenId PurchaseScreen(Play& play) {
  play.tradeStock = StockNumber(Ask(play, "Buy Stock in [1-10]- ", 3, 12, kPromptRow, 2));
  Stock* stock = TradeStock(play);
  if (stock == nullptr || !CanBuy(*stock)) return ScreenId::TradeRefresh;
  const Count affordable = Affordable(play.state.cash, stock->price, stock->available);
  Show(play, "You can afford " + CountText(affordable) + " shares.", 11, 20, 2);
  Show(play, "Purchase how many? ", 15, 21, 2);
  const Count quantity = Quantity(Ask(play, "", 20, 12, 0, 0));
  Buy(*stock, play.state.cash, quantity);
  return ScreenId::TradeRefresh;
}

ScreenId TradeRefresh(Play& play) {
  for (int row = 19; row <= 23; ++row) Show(play, std::string(42, ' '), 0, row, 2);
  Stock* stock = TradeStock(play);
  if (stock != nullptr && !OutOfGame(*stock)) {
    const int i = play.tradeStock - 1;
    door::ClearRegion(play.v, i + 8, 78, 70);
    for (const TradeColumn& column : kColumns) DrawRow(play, i, column);
  }
  return ScreenId::TradePrompt;
}

}  // namespace bourse::game
