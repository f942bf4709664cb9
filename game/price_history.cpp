// The visit's price history.
#include "game/price_history.h"

#include <algorithm>
#include <cmath>

namespace bourse::game {

// Keeps one price list and one news list per stock, which Take lengthens together so that an index
// means the same day in all of them.
void PriceHistory::Start(const StockTable& stocks) {
  for (auto& p : prices_) p.clear();
  for (auto& n : news_) n.clear();
  firstDay_ = 0;
  Take(stocks, false);
}

void PriceHistory::Record(const StockTable& stocks) {
  // Dropping the oldest day first holds the count at 2000; firstDay_ moves up so day numbers stay
  // true.
  if (days() >= kHistoryDays) {
    for (auto& p : prices_) p.erase(p.begin());
    for (auto& n : news_) n.erase(n.begin());
    ++firstDay_;
  }
  Take(stocks, true);
}

void PriceHistory::Take(const StockTable& stocks, bool withNews) {
  for (size_t i = 0; i < kStockCount; ++i) {
    prices_[i].push_back(stocks[i].price);
    news_[i].push_back(withNews ? NewsOf(stocks[i]) : NewsKind::None);
  }
}

// The spans point into the vectors, so a later Start or Record can leave them dangling; a stock
// out of range throws.
PriceSeries PriceHistory::Series(size_t stock) const {
  return PriceSeries{prices_.at(stock), news_.at(stock), firstDay_};
}

double PlayMarketDays(Count daysPerPlay) {
  // 2.5 gives 3 days, -1 gives 1.
  return daysPerPlay >= 0 ? std::floor(double{daysPerPlay}) + 1 : 1;
}

size_t PlayAxisDays(Count daysPerPlay, size_t daysKept) {
  // The start and every market day.
  const double wanted =
      std::min(PlayMarketDays(daysPerPlay) + 1, static_cast<double>(kHistoryDays));
  // The cap came first, as a double too big for size_t has no defined conversion.
  return std::max(daysKept, static_cast<size_t>(wanted));
}

}  // namespace bourse::game
