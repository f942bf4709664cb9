// The records of one play: the ten stocks of the market and the visit's own
// state, and how a visit's market is set up from the sysop's configuration.
#pragma once

#include <array>
#include <string>

#include "game/data/data_files.h"
#include "game/data/records.h"

namespace bourse::game {

// Shares the market offers of every company at the start of a visit.
inline constexpr Count kStartingAvailable = 2000;

struct Stock {
  std::string name;    // fixed text (25)
  std::string abbrev;  // fixed text (3)
  Count price = 0;     // dollars; 0 or below: out of the game
  Count available = 0;
  Count held = 0;
  Money costBasis;
  // The average price the caller paid a share of those held, from the
  // visit's purchases; a sale leaves it as it is. costBasis cannot tell
  // it after a partial sale, which leaves costBasis unchanged.
  double averagePaid = 0;
  Count move = 0;       // the last market day's price change
  Count netChange = 0;  // the price change since the visit began
  Money value;          // worked out for the portfolio screen
  Money profit;
  // The market day's draw and score, and the news drawn for the next day.
  Count draw = 0;
  Count score = 0;
  Count earningsMod = 0;
  Count layoffMod = 0;
  Count dividend = 0;
  Count distribution = 0;
};

// Stocks 1 to 10 are entries 0 to 9.
using StockTable = std::array<Stock, kStockCount>;

struct GameState {
  Money cash;
  Count daysLeft = 0;
  Count trend = 0;
  Count marketIndex = 0;
  Count playsLeft = 0;
  std::string startTime;
  Count playerCount = 0;
  Money stockValue;
  Money netWorth;
  bool playEnded = false;  // the log has the play's end: the final score follows
};

inline bool OutOfGame(const Stock& s) {
  return s.price <= 0;
}

// The market of a fresh visit: the configured names and prices, 2000 shares
// offered of each, nothing held, no moves and no news. In the state, cash
// becomes visitCash, daysLeft the configured days per play, trend 0 and the
// market index the sum of the ten prices added in stock order; the other
// fields of the state are left as they are.
void SetUpMarket(const GameConfig& cfg, Money visitCash, StockTable& stocks, GameState& state);

}  // namespace bourse::game
