/*
 * Checks the money and market rules on small tables built in memory, with no files or screens
 * involved. The tests fill plain structures, call the function under test, which changes them in
 * place or returns a figure, and compare the results field by field. Amounts are fixed-point
 * Money, so a boundary can be probed one raw unit at a time.
 */
#include "game/scoring.h"

#include <gtest/gtest.h>

#include <limits>

#include "game/state.h"

namespace bourse::game {
namespace {

constexpr const char* kToday = "12-20-2026";

Money Dollars(int64_t d) {
  return Money::FromRaw(d * Money::kScale);
}

TEST(ValuePortfolio, ValuesProfitsAndNetWorth) {
  StockTable t;
  t[0].price = 40;
  t[0].held = 6;
  t[0].costBasis = Dollars(300);  // worth $240: a loss of $60
  t[1].price = 12.5f;
  t[1].held = 3;  // $37.50 -> $37
  t[2].price = 0;
  t[2].costBasis = Dollars(80);  // out of the game: no profit shown
  t[3].price = -2;
  t[3].held = 5;  // a fallen company at the end of a bankrupt day still counts
  GameState s;
  s.cash = Dollars(100);
  ValuePortfolio(t, s);
  EXPECT_EQ(t[0].value, Dollars(240));
  EXPECT_EQ(t[0].profit, Dollars(-60));
  EXPECT_EQ(t[1].value, Dollars(37));
  EXPECT_EQ(t[1].profit, Dollars(37));
  EXPECT_EQ(t[2].profit, Money());
  EXPECT_EQ(t[3].value, Dollars(-10));
  EXPECT_EQ(t[3].profit, Money());
  // The negative holding lowers the total: 240 + 37 - 10 = 267, and the cash of 100 brings the net
  // worth to 367.
  EXPECT_EQ(s.stockValue, Dollars(240 + 37 - 10));
  EXPECT_EQ(s.netWorth, Dollars(100 + 240 + 37 - 10));
  EXPECT_EQ(StockValue(t), s.stockValue);
}

// Names match by exact case, so "jo" keeps its record. Both "Jo" records take the new cash and
// date but keep their own play counts.
TEST(SettlePlayer, EveryRecordOfTheNameTakesTheNetWorth) {
  std::vector<PlayerRecord> players{
      {"Jo", "12-19-2026", Dollars(5), 2},
      {"jo", "12-19-2026", Dollars(6), 1},
      {"Jo", "12-18-2026", Dollars(7), 3},
  };
  SettlePlayer(players, "Jo", Dollars(1234), kToday);
  EXPECT_EQ(players[0], (PlayerRecord{"Jo", kToday, Dollars(1234), 2}));
  EXPECT_EQ(players[1], (PlayerRecord{"jo", "12-19-2026", Dollars(6), 1}));
  EXPECT_EQ(players[2], (PlayerRecord{"Jo", kToday, Dollars(1234), 3}));
}

// A tie leaves the holder in place; one raw unit more replaces name, amount and date together.
TEST(RaiseHighScore, OnlyAStrictlyGreaterScoreTakesIt) {
  HighScore h{"Al", Dollars(5000), "01-02-2026"};
  EXPECT_FALSE(RaiseHighScore(h, "Jo", Dollars(5000), kToday));
  EXPECT_EQ(h.name, "Al");
  EXPECT_TRUE(RaiseHighScore(h, "Jo", Money::FromRaw(Dollars(5000).raw() + 1), kToday));
  EXPECT_EQ(h.name, "Jo");
  EXPECT_EQ(h.date, kToday);
  EXPECT_EQ(h.amount.raw(), Dollars(5000).raw() + 1);
}

// With 10000 raw units to the dollar, 12345000 is 1234.5 and goes to the even 1234, while one unit
// more gives 1235. An amount beyond int32_t is held at its maximum.
TEST(TopTenScore, NearestDollarHalvesToEven) {
  struct Case {
    int64_t raw;
    int32_t score;
  } cases[] = {
      {12345000, 1234},
      {12355000, 1236},
      {12344999, 1234},
      {12345001, 1235},
      {-12345000, -1234},
      {-12355000, -1236},
      {-12345001, -1235},
      {0, 0},
      {5000, 0},
      {15000, 2},
      {std::numeric_limits<int64_t>::max(), std::numeric_limits<int32_t>::max()},
  };
  for (const Case& c : cases) EXPECT_EQ(TopTenScore(Money::FromRaw(c.raw)), c.score) << c.raw;
}

TEST(SetUpMarket, FreshMarketFromTheConfiguration) {
  GameConfig cfg;
  cfg.daysPerPlay = 7;
  for (size_t i = 0; i < cfg.stocks.size(); ++i) {
    cfg.stocks[i] = StockDefinition{"Company", "CO", 10.0 + static_cast<double>(i)};
  }
  cfg.stocks[0] = StockDefinition{"A name longer than twenty-five bytes", "ACME", 35.5};
  StockTable t;
  // Leftovers here and in the trend must be cleared by the set-up, while playsLeft must come
  // through unchanged.
  t[3].held = 9;
  t[3].earningsMod = 25;
  GameState s;
  s.trend = 4;
  s.playsLeft = 2;
  SetUpMarket(cfg, Dollars(1500), t, s);
  EXPECT_EQ(t[0].name, "A name longer than twenty");
  EXPECT_EQ(t[0].abbrev, "ACM");
  EXPECT_EQ(t[1].name, "Company                  ");
  EXPECT_EQ(t[1].abbrev, "CO ");
  EXPECT_EQ(t[0].price, 35.5f);
  for (const Stock& st : t) {
    EXPECT_EQ(st.available, 2000);
    EXPECT_EQ(st.held, 0);
    EXPECT_EQ(st.earningsMod, 0);
  }
  EXPECT_EQ(s.cash, Dollars(1500));
  EXPECT_EQ(s.daysLeft, 7);
  EXPECT_EQ(s.trend, 0);
  // The index is the plain sum of the ten opening prices: 35.5 + 135 = 170.5.
  EXPECT_EQ(s.marketIndex, 35.5f + 11 + 12 + 13 + 14 + 15 + 16 + 17 + 18 + 19);
  EXPECT_EQ(s.playsLeft, 2);
}

}  // namespace
}  // namespace bourse::game
