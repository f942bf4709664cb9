// The market day and its news.
#include "game/market.h"

#include <cmath>

namespace bourse::game {

namespace {

// Runs one market day over the stock table and words its news. MarketDay turns a random draw, the
// trend and yesterday's news into a score per stock, the score into a move, and the move into a
// price; it then draws the news that will weigh on the next day's scores. State carries over in
// two places: the sum of the moves becomes the next trend, and the earnings and layoff modifiers
// stay in each stock until the next day has scored them. The order of the steps matters, since
// companies at 0 or below are cleared at three separate points.
constexpr Count kUpScore = 70;    // a score from here up moves the price up
constexpr Count kDownScore = 30;  // a score below this moves it down
constexpr Count kEarningsMod = 25;
constexpr Count kLayoffMod = -75;
const Money kBankruptWorth = Money::FromRaw(20 * Money::kScale);

void ClearOut(Stock& s) {
  s.price = 0;
  s.move = 0;
  s.netChange = 0;
  s.held = 0;
  s.available = 0;
  s.costBasis = Money();
  s.averagePaid = 0;
}

void DrawScores(StockTable& stocks, Count trend, platform::RandomSource& draws) {
  for (Stock& s : stocks) {
    s.draw = static_cast<Count>(Draw(draws, 100));
    // A draw of 60 with trend 5 and good earnings scores 60 + 5 + 25 = 90, a rise; a draw of 40
    // with the same trend and layoffs scores 40 + 5 - 75 = -30, a doubled fall.
    s.score = s.draw + trend + s.earningsMod + s.layoffMod;
  }
}

// The move a score gives; doubled when the score lies outside 0 to 100.
Count MoveFor(Count score, platform::RandomSource& draws) {
  Count move = 0;
  if (score >= kUpScore) {
    move = static_cast<Count>(Draw(draws, 4));
  } else if (score < kDownScore) {
    move = -static_cast<Count>(Draw(draws, 4));
  }
  // A score of 120 moves the price up by 2, 4, 6 or 8; exactly 100 or exactly 0 is not doubled.
  if (score > 100) move *= 2;
  if (score < 0) move *= 2;
  return move;
}

Count SumOfMoves(const StockTable& stocks) {
  Count sum = 0;
  for (const Stock& s : stocks) sum += s.move;
  return sum;
}

void ApplyMoves(StockTable& stocks) {
  for (Stock& s : stocks) {
    s.netChange += s.move;
    // The price may drop below zero here, as 2 with a move of -4 gives -2. It stays negative until
    // the next ClearOutStocks, so that Worth can count it.
    s.price += s.move;
    if (s.price <= 0) s.netChange = 0;
  }
}

void ClearNews(StockTable& stocks) {
  for (Stock& s : stocks) {
    s.earningsMod = 0;
    s.dividend = 0;
    s.distribution = 0;
    s.layoffMod = 0;
  }
}

// Cash plus the whole-dollar value of every holding at today's prices, a
// company that fell below zero counting with its negative price.
Money Worth(const StockTable& stocks, Money cash) {
  for (const Stock& s : stocks) cash += Money::FromCountFloor(s.held * s.price);
  return cash;
}

void DrawNews(Stock& s, Money& cash, platform::RandomSource& draws) {
  int roll = Draw(draws, 100);
  // The roll ranges do not overlap, so one roll gives at most one kind of news.
  if (roll <= 5) s.earningsMod = -kEarningsMod;
  if (roll >= 95) s.earningsMod = kEarningsMod;
  if (roll >= 85 && roll <= 94) s.dividend = static_cast<Count>(Draw(draws, 4));
  if (roll >= 50 && roll <= 55) {
    s.distribution = static_cast<Count>(Draw(draws, 10) * 100);
    // Companies out of the game are rolled for too; this test keeps their pool at 0.
    if (s.price > 0) s.available += s.distribution;
  }
  // The dividend is paid as soon as it is drawn, on the shares held at that moment.
  if (s.dividend > 0 && s.held > 0) cash += Money::FromCountFloor(s.held * s.dividend);
  if (roll == 30 || roll == 31) s.layoffMod = kLayoffMod;
}

}  // namespace

int Draw(platform::RandomSource& draws, int n) {
  double r = draws.Next();
  int value = static_cast<int>(std::floor(r * n)) + 1;
  // With n = 10, r = 0.37 gives 4. An r of 1.0 would give 11, which this brings back to 10.
  return value > n ? n : value;
}

void ClearOutStocks(StockTable& stocks) {
  for (Stock& s : stocks) {
    if (OutOfGame(s)) ClearOut(s);
  }
}

DayOutcome MarketDay(StockTable& stocks, GameState& state, platform::RandomSource& draws) {
  ClearOutStocks(stocks);
  DrawScores(stocks, state.trend, draws);
  for (Stock& s : stocks) s.move = 0;
  for (Stock& s : stocks) s.move = MoveFor(s.score, draws);
  // The trend still counts the moves drawn for companies already out.
  state.trend = SumOfMoves(stocks);
  // Wipes the moves just drawn for companies already out; otherwise a price of 0 with a move of 3
  // would bring one back into the game.
  ClearOutStocks(stocks);
  ApplyMoves(stocks);
  // Yesterday's modifiers are already in the scores, so they are dropped before new ones are
  // drawn.
  ClearNews(stocks);
  state.marketIndex += SumOfMoves(stocks);
  // Must come before the next clearing, which would wipe the negative holdings that count against
  // the caller. A bankrupt return leaves those stocks uncleared.
  if (Worth(stocks, state.cash) <= kBankruptWorth) return DayOutcome::Bankrupt;
  ClearOutStocks(stocks);
  state.daysLeft -= 1;
  for (Stock& s : stocks) DrawNews(s, state.cash, draws);
  return DayOutcome::News;
}

NewsKind NewsOf(const Stock& s) {
  // Tested first because DrawNews can leave modifiers or a dividend on a company that is out.
  if (OutOfGame(s)) return NewsKind::None;
  if (s.earningsMod < 0) return NewsKind::EarningsDown;
  if (s.earningsMod > 0) return NewsKind::EarningsUp;
  if (s.layoffMod < 0) return NewsKind::Layoffs;
  if (s.dividend > 0) return NewsKind::Dividend;
  if (s.distribution > 0) return NewsKind::Distribution;
  return NewsKind::None;
}

std::string NewsText(const Stock& stock) {
  switch (NewsOf(stock)) {
    case NewsKind::None:
      return OutOfGame(stock) ? "Out of Game" : "";
    case NewsKind::EarningsDown:
      return "Reports ^DECREASED^ earnings!";
    case NewsKind::EarningsUp:
      return "Reports `INCREASED` earnings!";
    case NewsKind::Layoffs:
      return "Reports {MASSIVE LAYOFFS{!!";
    case NewsKind::Dividend:
      return "Pays `dividends` of $" + NumberText(stock.dividend) + " per share!";
    case NewsKind::Distribution:
      return "Distributes " + NumberText(stock.distribution) + " more shares!";
  }
  return "";
}

}  // namespace bourse::game
