// Buying and selling shares at today's prices: the affordable count, the
// checks a trade must pass and its effect on cash, holding, pool and cost
// basis, and how the trade screen's answers read as numbers.
#pragma once

#include <string_view>

#include "game/state.h"

namespace bourse::game {

// The money a trade of q shares at price moves: price * q rounded down to a
// whole number of dollars.
Money TradeAmount(Count price, Count quantity);

// Shares the cash can pay for at price (cash / price rounded down), at most
// what the pool offers. 0 for a company whose price is 0 or below.
Count Affordable(Money cash, Count price, Count available);

// A quantity is a whole number of at least 1.
bool IsTradeQuantity(Count quantity);

// Whether a stock can be offered for sale (the caller holds some) or for
// purchase (it has a price above 0 and shares in the pool).
bool CanSell(const Stock& stock);
bool CanBuy(const Stock& stock);

// Applies a sale or purchase of q shares when it passes every check and
// returns true; otherwise changes nothing and returns false. A sale needs a
// holding of at least q; a purchase needs q within the affordable count and
// the pool. Selling the last shares clears the cost basis; a purchase adds
// its amount to it.
bool Sell(Stock& stock, Money& cash, Count quantity);
bool Buy(Stock& stock, Money& cash, Count quantity);

// A typed stock number: the answer's numeric value rounded to the nearest
// whole number, halves to the even neighbour (0 for an empty answer).
int StockNumber(std::string_view answer);
// A typed quantity: the answer's numeric value (the time-out answer "-1"
// reads as -1).
Count Quantity(std::string_view answer);

}  // namespace bourse::game
