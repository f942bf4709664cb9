// The course of the market during one visit: every company's price at the
// start and after each market day, with the news the day brought. It lives
// in memory only; nothing of it is stored between visits.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <vector>

#include "game/market.h"
#include "game/state.h"

namespace bourse::game {

// The most days the history keeps. A play longer than this (a sysop's
// days per play beyond it) keeps its latest days, so a visit's memory stays
// bounded however many market days the caller runs.
inline constexpr size_t kHistoryDays = 2000;

// One company's course: its price on consecutive days from firstDay on (day 0
// is the start of the visit) and the news each day brought.
struct PriceSeries {
  std::span<const Count> prices;
  std::span<const NewsKind> news;
  int firstDay = 0;
};

class PriceHistory {
 public:
  // Forgets what was kept and takes the prices of the visit's start as day 0.
  void Start(const StockTable& stocks);
  // Takes the prices and the news of the market day just run.
  void Record(const StockTable& stocks);

  // Days kept so far (0 before Start).
  size_t days() const { return prices_[0].size(); }
  // The day number of the first day kept.
  int firstDay() const { return firstDay_; }
  // Stock 0 to 9.
  PriceSeries Series(size_t stock) const;

 private:
  void Take(const StockTable& stocks, bool withNews);
  std::array<std::vector<Count>, kStockCount> prices_;
  std::array<std::vector<NewsKind>, kStockCount> news_;
  int firstDay_ = 0;
};

// The market days a play offers: daysLeft starts at daysPerPlay and the play
// goes on while it is 0 or more, so floor(daysPerPlay) + 1 of them, and 1
// when it is below 0.
double PlayMarketDays(Count daysPerPlay);

// The days a play's time axis spans: the start and every market day the
// configured days per play offer (days per play + 1 of them, whole days),
// never fewer than the days already kept and never more than the history keeps.
size_t PlayAxisDays(Count daysPerPlay, size_t daysKept);

}  // namespace bourse::game
