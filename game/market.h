// The market day: the random price model with its momentum, companies going
// out of the game, the bankruptcy test, and the news drawn for the next day.
// No screen in it: the news screen shows NewsText of each stock.
#pragma once

#include <cstdint>
#include <string>

#include "game/state.h"
#include "platform/random.h"

namespace bourse::game {

// For every company whose price is 0 or below: price, move, net change,
// holding and pool become 0, and so does the cost basis.
void ClearOutStocks(StockTable& stocks);

enum class DayOutcome {
  News,      // the day went on: its news is ready to be shown
  Bankrupt,  // the caller's worth sank to $20 or less; the play ends
};

// Advances the market by one day. Every draw is floor(r * n) + 1 with r from
// draws, taken in this order: the day's draw of each stock 1 to 10; the size
// of the move of each stock whose score leaves 30 to 69, in stock order; then
// for each stock its news roll, followed at once by the size of its dividend
// or distribution when the roll gives one. A bankrupt day takes no news
// draws and leaves daysLeft as it was. Money overflow throws Failure 6.
DayOutcome MarketDay(StockTable& stocks, GameState& state, platform::RandomSource& draws);

// What the news of the last market day says of a stock: at most one item,
// in this order of precedence; a company out of the game has no news.
enum class NewsKind : uint8_t {
  None,
  EarningsDown,
  EarningsUp,
  Layoffs,
  Dividend,
  Distribution,
};
NewsKind NewsOf(const Stock& stock);

// The news line of a stock with its colour markup, empty when there is none.
// A company out of the game shows "Out of Game" (which the screen blinks).
std::string NewsText(const Stock& stock);

// floor(r * n) + 1: a whole number from 1 to n with equal chances.
int Draw(platform::RandomSource& draws, int n);

}  // namespace bourse::game
