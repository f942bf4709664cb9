/*
 * Checks the arithmetic and the refusals of trading in one stock, then the reading of typed
 * answers. Buy and Sell take the stock and the cash by reference and change both, so a test
 * carries one pair through a run of trades and sets the price by hand between them. The expected
 * sums therefore depend on the order of the trades above them. A refused trade returns false, and
 * the tests then compare the shares and the cash with what they were before.
 */
#include "game/trade.h"

#include <gtest/gtest.h>

#include <cmath>

namespace bourse::game {
namespace {

// Raw money counts parts of a dollar, kScale to the dollar: raw 349999 below is $34.9999.
Money Dollars(int64_t d) {
  return Money::FromRaw(d * Money::kScale);
}

Stock At(Count price, Count available = 2000) {
  Stock s;
  s.price = price;
  s.available = available;
  return s;
}

TEST(Affordable, CashOverPriceRoundedDownAndCappedByThePool) {
  EXPECT_EQ(Affordable(Dollars(1000), 35, 2000), 28);
  // $5600 would pay for 800 shares at $7, but the pool holds 500.
  EXPECT_EQ(Affordable(Dollars(800 * 7), 7, 500), 500);
  EXPECT_EQ(Affordable(Money::FromRaw(349999), 35, 2000), 0);  // $34.9999
  EXPECT_EQ(Affordable(Dollars(1000), 0, 2000), 0);
  EXPECT_EQ(Affordable(Dollars(1000), -3, 2000), 0);
}

TEST(Trade, BuyingWhatTheCashAffords) {
  Stock s = At(35);
  Money cash = Dollars(1000);
  ASSERT_TRUE(Buy(s, cash, 28));
  EXPECT_EQ(cash, Dollars(20));
  EXPECT_EQ(s.costBasis, Dollars(980));
  EXPECT_EQ(s.held, 28);
  EXPECT_EQ(s.available, 2000 - 28);
}

TEST(Trade, PartialSaleKeepsTheCostBasisUntilTheLastShare) {
  Stock s = At(30);
  Money cash = Dollars(1000);
  ASSERT_TRUE(Buy(s, cash, 10));
  EXPECT_EQ(cash, Dollars(700));
  s.price = 40;
  // Four shares at $40 add $160 to the $700. The basis stays at the full $300 and is not cut by
  // the $120 those four had cost.
  ASSERT_TRUE(Sell(s, cash, 4));
  EXPECT_EQ(cash, Dollars(860));
  EXPECT_EQ(s.held, 6);
  EXPECT_EQ(s.available, 1994);
  EXPECT_EQ(s.costBasis, Dollars(300));
  ASSERT_TRUE(Sell(s, cash, 6));
  EXPECT_EQ(s.held, 0);
  EXPECT_EQ(s.costBasis, Money());
  EXPECT_EQ(cash, Dollars(1100));
}

// The average price paid a share held: purchases weigh in by their amounts,
// a partial sale leaves it (unlike the cost basis over the shares left), the
// last share sold clears it.
TEST(Trade, AveragePaidIsWhatASharePaidOnAverageWhateverWasSold) {
  Stock s = At(30);
  Money cash = Dollars(10'000);
  ASSERT_TRUE(Buy(s, cash, 10));
  EXPECT_DOUBLE_EQ(s.averagePaid, 30);
  s.price = 40;
  ASSERT_TRUE(Sell(s, cash, 4));
  EXPECT_DOUBLE_EQ(s.averagePaid, 30);  // costBasis / held would say 50
  // The old holding weighs in by the six shares left, not the ten once bought: (6 * 30 + 6 * 40) /
  // 12 is 35, where counting ten would give 33.75.
  ASSERT_TRUE(Buy(s, cash, 6));
  EXPECT_DOUBLE_EQ(s.averagePaid, 35);  // 6 at 30 and 6 at 40
  ASSERT_TRUE(Sell(s, cash, 12));
  EXPECT_DOUBLE_EQ(s.averagePaid, 0);
  s.price = 12.5f;
  ASSERT_TRUE(Buy(s, cash, 3));  // paid $37, the trade's whole dollars
  EXPECT_DOUBLE_EQ(s.averagePaid, 37.0 / 3);
}

TEST(Trade, AmountIsTheWholeDollarsOfAFractionalPrice) {
  Stock s = At(12.5f);
  Money cash = Dollars(100);
  ASSERT_TRUE(Buy(s, cash, 3));  // 37.5 -> $37
  EXPECT_EQ(cash, Dollars(63));
  EXPECT_EQ(s.costBasis, Dollars(37));
}

TEST(Trade, RefusedTradesChangeNothing) {
  // NAN compares false with everything, so a check for zero or less does not catch it. 2.5 is
  // within both the cash and the five shares held, so only its fraction refuses it.
  const Count kRefusedQuantities[] = {0, -1, 2.5f, NAN};
  for (Count q : kRefusedQuantities) {
    Stock s = At(10);
    s.held = 5;
    Money cash = Dollars(1000);
    EXPECT_FALSE(Buy(s, cash, q)) << q;
    EXPECT_FALSE(Sell(s, cash, q)) << q;
    EXPECT_EQ(s.held, 5);
    EXPECT_EQ(cash, Dollars(1000));
  }
  struct Case {
    const char* what;
    Stock stock;
    Money cash;
    Count quantity;
  } buys[] = {
      {"more than affordable", At(35), Dollars(1000), 29},
      {"more than the pool", At(1, 500), Dollars(1000), 501},
      {"empty pool", At(1, 0), Dollars(1000), 1},
      {"out of the game", At(0), Dollars(1000), 1},
      {"negative price", At(-2), Dollars(1000), 1},
  };
  // Taken by value, because Buy works on the stock and cash it is given. In the first case 29
  // shares at $35 need $1015, one share more than $1000 pays for.
  for (Case c : buys) {
    Stock before = c.stock;
    EXPECT_FALSE(Buy(c.stock, c.cash, c.quantity)) << c.what;
    EXPECT_EQ(c.stock.held, before.held) << c.what;
    EXPECT_EQ(c.stock.available, before.available) << c.what;
  }
  Stock s = At(10);
  s.held = 3;
  Money cash = Dollars(5);
  EXPECT_FALSE(Sell(s, cash, 4));
  EXPECT_EQ(s.held, 3);
  Stock none = At(10);
  EXPECT_FALSE(Sell(none, cash, 1));
  EXPECT_EQ(cash, Dollars(5));
  EXPECT_FALSE(CanSell(none));
  EXPECT_TRUE(CanSell(s));
  EXPECT_FALSE(CanBuy(At(0)));
  EXPECT_FALSE(CanBuy(At(5, 0)));
  EXPECT_TRUE(CanBuy(At(5)));
}

TEST(TradeAnswers, StockNumberRoundsHalfToEvenAndQuantityReadsAsTyped) {
  struct Case {
    const char* answer;
    int number;
  } cases[] = {{"", 0},    {"x", 0},   {"3", 3},   {" 10 ", 10}, {"2.5", 2},
               {"3.5", 4}, {"-1", -1}, {"11", 11}, {"0.4", 0}};
  // A tie goes to the even number, so 2.5 gives 2 and 3.5 gives 4. Quantity keeps the fraction
  // instead, and leaves it to the trade to refuse it.
  for (const Case& c : cases) EXPECT_EQ(StockNumber(c.answer), c.number) << c.answer;
  EXPECT_EQ(Quantity("-1"), -1);
  EXPECT_EQ(Quantity("12abc"), 12);
  EXPECT_EQ(Quantity(""), 0);
  EXPECT_EQ(Quantity("2.5"), 2.5f);
}

}  // namespace
}  // namespace bourse::game
