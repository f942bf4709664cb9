// Setting up the market at the start of a visit.
#include "game/state.h"

namespace bourse::game {

// Turns the configured stock definitions into a new market, overwriting the table entry by entry
// and summing the prices into the index on the way.
void SetUpMarket(const GameConfig& cfg, Money visitCash, StockTable& stocks, GameState& state) {
  Count index = 0;
  for (size_t i = 0; i < stocks.size(); ++i) {
    const StockDefinition& def = cfg.stocks[i];
    // Starting from a default Stock clears any holding, cost basis and news.
    Stock fresh;
    fresh.name = FixedText(def.name, kStockNameLength);
    fresh.abbrev = FixedText(def.abbrev, kAbbrevLength);
    fresh.price = static_cast<Count>(def.price);
    fresh.available = kStartingAvailable;
    stocks[i] = fresh;
    index += fresh.price;
  }
  state.cash = visitCash;
  state.daysLeft = cfg.daysPerPlay;
  state.trend = 0;
  state.marketIndex = index;
}

}  // namespace bourse::game
