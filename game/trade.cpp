// Trades and the numbers of the trade screen's answers.
#include "game/trade.h"

#include <algorithm>
#include <cmath>

#include "platform/text.h"

namespace bourse::game {

// Checks trades and applies them to a stock and the caller's cash, moving shares between held and
// available. Sell and Buy refuse bad quantities first, then price the trade through TradeAmount
// and work out the new Money values before changing any field, so a refusal or a throw there
// leaves everything as it was.
Money TradeAmount(Count price, Count quantity) {
  Count amount = std::floor(price * quantity);
  return Money::FromCountFloor(amount);
}

Count Affordable(Money cash, Count price, Count available) {
  if (price <= 0) return 0;
  // Cash 1000 at price 30 pays for 33 shares.
  Count affordable = static_cast<Count>(std::floor(cash.ToDouble() / price));
  return available < affordable ? available : affordable;
}

bool IsTradeQuantity(Count quantity) {
  // Infinity equals its own floor, so isfinite is needed to refuse it.
  return std::isfinite(quantity) && quantity >= 1 && std::floor(quantity) == quantity;
}

bool CanSell(const Stock& stock) {
  return stock.held > 0;
}

bool CanBuy(const Stock& stock) {
  return stock.price > 0 && stock.available > 0;
}

bool Sell(Stock& stock, Money& cash, Count quantity) {
  if (!IsTradeQuantity(quantity) || !CanSell(stock) || stock.held < quantity) return false;
  Money amount = TradeAmount(stock.price, quantity);
  Money newCash = cash + amount;  // may throw before anything has changed
  stock.held -= quantity;
  cash = newCash;
  stock.available += quantity;
  if (stock.held <= 0) {
    stock.costBasis = Money();
    stock.averagePaid = 0;
  }
  return true;
}

bool Buy(Stock& stock, Money& cash, Count quantity) {
  if (!IsTradeQuantity(quantity) || !CanBuy(stock)) return false;
  if (quantity > Affordable(cash, stock.price, stock.available) || quantity > stock.available) {
    return false;
  }
  Money amount = TradeAmount(stock.price, quantity);
  Money newCash = cash - amount;
  Money newBasis = stock.costBasis + amount;
  const double heldBefore = std::max(double{stock.held}, 0.0);
  // Weights the old average by the shares held before: 10 at 20 plus 10 bought for 300 gives 500 /
  // 20 = 25.
  stock.averagePaid =
      (stock.averagePaid * heldBefore + amount.ToDouble()) / (heldBefore + quantity);
  stock.held += quantity;
  cash = newCash;
  stock.available -= quantity;
  stock.costBasis = newBasis;
  return true;
}

int StockNumber(std::string_view answer) {
  return platform::ToInt32(platform::NumericValue(answer));
}

// Fractions pass through here; IsTradeQuantity refuses them later.
Count Quantity(std::string_view answer) {
  return static_cast<Count>(platform::NumericValue(answer));
}

}  // namespace bourse::game
