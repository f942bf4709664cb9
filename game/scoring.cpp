// Values, net worth and the saving of the final score.
#include "game/scoring.h"

#include <limits>

namespace bourse::game {

// Turns share counts into money and settles the result into stored records. Each holding is
// floored before it is added, so StockValue and ValuePortfolio reach the same total, but only
// ValuePortfolio writes to the stocks and the state. The settling functions change records in
// memory and leave saving them to the calling code.
Money StockValue(const StockTable& stocks) {
  Money sum;
  for (const Stock& s : stocks) sum += Money::FromCountFloor(s.price * s.held);
  return sum;
}

void ValuePortfolio(StockTable& stocks, GameState& state) {
  Money sum;
  for (Stock& s : stocks) {
    s.value = Money::FromCountFloor(s.price * s.held);
    // A company out of the game shows neither profit nor loss, though its value still counts in
    // the sum.
    s.profit = OutOfGame(s) ? Money() : s.value - s.costBasis;
    sum += s.value;
  }
  state.stockValue = sum;
  state.netWorth = state.cash + sum;
}

bool SettlePlayer(PlayerRecord& p, const std::string& name, Money netWorth,
                  const std::string& today) {
  if (p.name != name) return false;
  p.cash = netWorth;
  p.lastDate = today;
  return true;
}

void SettlePlayer(std::vector<PlayerRecord>& players, const std::string& name, Money netWorth,
                  const std::string& today) {
  for (PlayerRecord& p : players) SettlePlayer(p, name, netWorth, today);
}

bool RaiseHighScore(HighScore& high, const std::string& name, Money netWorth,
                    const std::string& today) {
  if (!(netWorth > high.amount)) return false;
  high = HighScore{name, netWorth, today};
  return true;
}

int32_t TopTenScore(Money netWorth) {
  int64_t raw = netWorth.raw();
  int64_t dollars = raw / Money::kScale;  // towards zero
  int64_t rest = raw % Money::kScale;     // same sign as raw
  int64_t twice = 2 * (rest < 0 ? -rest : rest);
  int64_t away = raw < 0 ? -1 : 1;
  // A raw amount of 2.50 stays at 2, 3.50 goes to 4. The direction comes from raw, since -0.75 has
  // dollars of 0 and must still become -1.
  if (twice > Money::kScale || (twice == Money::kScale && dollars % 2 != 0)) dollars += away;
  if (dollars > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (dollars < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(dollars);
}

}  // namespace bourse::game
