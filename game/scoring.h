// What the caller's play is worth: the value and profit of each holding, the
// net worth, the final score, and how the score is saved into the player
// table, the all-time high score and the top-ten list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/data/data_files.h"
#include "game/state.h"

namespace bourse::game {

// The sum over the ten stocks of floor(price * held), each converted to money.
Money StockValue(const StockTable& stocks);

// Each stock's value (the whole-dollar part of price * held) and profit
// (value - cost basis, 0 for a company out of the game), then the state's
// stock value (the sum of the values) and net worth (cash + stock value).
void ValuePortfolio(StockTable& stocks, GameState& state);

// Every record holding the name gets the net worth as its cash and today as
// its last date; the play counts stay as they are. One record at a time, as
// the player file is read, or a whole table.
// The one-record form returns whether the record was the player's.
bool SettlePlayer(PlayerRecord& p, const std::string& name, Money netWorth,
                  const std::string& today);
void SettlePlayer(std::vector<PlayerRecord>& players, const std::string& name, Money netWorth,
                  const std::string& today);

// A net worth strictly greater than the high score takes its place; returns
// whether it did.
bool RaiseHighScore(HighScore& high, const std::string& name, Money netWorth,
                    const std::string& today);

// The net worth as whole dollars for the top-ten list: the nearest dollar, an
// exact half to the even neighbour, held within the 32-bit range.
int32_t TopTenScore(Money netWorth);

}  // namespace bourse::game
