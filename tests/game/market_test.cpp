/*
 * Drives MarketDay through single days with scripted draws and checks prices, news, cash and the
 * day count, then measures its chances with a seeded generator. Market and State build a calm
 * starting point that each test alters. A script lists the draws in the order the day takes them:
 * ten scores of 100, a draw of 4 for each company that moves, then the news, company by company,
 * with a size draw after each dividend or distribution. An extra or missing draw therefore shifts
 * what follows.
 */
#include "game/market.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>

#include "platform/failure.h"
#include "tests/game/scripted_draws.h"

namespace bourse::game {
namespace {

using testing::Script;
using testing::ScriptedDraws;

Money Dollars(int64_t d) {
  return Money::FromRaw(d * Money::kScale);
}

// Ten companies at one price with 2000 shares available and none held; move, news and modifiers
// keep their defaults.
StockTable Market(Count price = 50) {
  StockTable t;
  for (size_t i = 0; i < t.size(); ++i) {
    t[i].name = FixedText("Company " + std::to_string(i + 1), kStockNameLength);
    t[i].price = price;
    t[i].available = 2000;
  }
  return t;
}

// The trend keeps its default of 0, so on a first day the score equals the draw unless a test sets
// a modifier.
GameState State(Money cash, Count daysLeft = 3) {
  GameState s;
  s.cash = cash;
  s.daysLeft = daysLeft;
  s.marketIndex = 500;
  return s;
}

// Gathers the moves so that one comparison shows all ten at once.
std::array<Count, 10> Moves(const StockTable& t) {
  std::array<Count, 10> m;
  for (size_t i = 0; i < t.size(); ++i) m[i] = t[i].move;
  return m;
}

const Script kQuietNews = Script().Of(100, {40, 40, 40, 40, 40, 40, 40, 40, 40, 40});

// Tries both edges of the unmoved band: 69 and 30 stay, 70 rises and 29 falls. The six draws of 4
// go to the moving companies in table order, giving +3, -2, -4, +1, +4 and -1.
TEST(MarketDay, ScoresInsideZeroToHundredMoveByOneToFour) {
  StockTable t = Market();
  GameState s = State(Dollars(1000));
  ScriptedDraws draws(Script()
                          .Of(100, {70, 69, 30, 29, 1, 100, 50, 85, 10, 40})
                          .Of(4, {3, 2, 4, 1, 4, 1})  // only for scores >= 70 or < 30
                          .Of(100, {40, 40, 40, 40, 40, 40, 40, 40, 40, 40}));
  ASSERT_EQ(MarketDay(t, s, draws), DayOutcome::News);

  std::array<Count, 10> moves{3, 0, 0, -2, -4, 1, 0, 4, -1, 0};
  EXPECT_EQ(Moves(t), moves);
  std::array<Count, 10> drawn{70, 69, 30, 29, 1, 100, 50, 85, 10, 40};
  for (size_t i = 0; i < t.size(); ++i) {
    EXPECT_EQ(t[i].draw, drawn[i]) << i;
    EXPECT_EQ(t[i].score, drawn[i]) << i;
    EXPECT_EQ(t[i].price, 50 + moves[i]) << i;
    EXPECT_EQ(t[i].netChange, moves[i]) << i;
    EXPECT_EQ(t[i].available, 2000) << i;
    EXPECT_EQ(NewsText(t[i]), "") << i;
  }
  // The new trend is the sum of the day's moves, 3 - 2 - 4 + 1 + 4 - 1 = 1, and the index shifts
  // by the same amount.
  EXPECT_EQ(s.trend, 1);
  EXPECT_EQ(s.marketIndex, 501);
  EXPECT_EQ(s.daysLeft, 2);
  EXPECT_EQ(s.cash, Dollars(1000));
}

// The score is draw + trend + earningsMod + layoffMod. Only a score above 100 or below 0 doubles
// the move: 115 with a draw of 3 gives +6 and 101 with 1 gives +2, while exactly 100 with 4 stays
// +4 and exactly 0 with 3 stays -3.
TEST(MarketDay, TrendAndLastNewsShiftTheScoreAndMovesDoubleOutsideZeroToHundred) {
  StockTable t = Market();
  GameState s = State(Dollars(1000));
  s.trend = 40;
  t[0].earningsMod = 25;   // 50 + 40 + 25 = 115
  t[1].earningsMod = -25;  // 20 + 40 - 25 - 75 = -40
  t[1].layoffMod = -75;    //
  t[5].layoffMod = -75;    // 5 + 40 - 75 = -30
  t[6].layoffMod = -75;    // 65 + 40 - 75 = 30
  t[7].layoffMod = -75;    // 60 + 40 - 75 - 25 = 0: not below 0
  t[7].earningsMod = -25;
  t[8].dividend = 3;        // last day's news, cleared
  t[9].distribution = 500;  //
  ScriptedDraws draws(Script()
                          .Of(100, {50, 20, 29, 61, 60, 5, 65, 60, 1, 1})
                          .Of(4, {3, 2, 1, 4, 4, 3})
                          .Of(100, {40, 40, 40, 40, 40, 40, 40, 40, 40, 40}));
  ASSERT_EQ(MarketDay(t, s, draws), DayOutcome::News);

  std::array<Count, 10> scores{115, -40, 69, 101, 100, -30, 30, 0, 41, 41};
  std::array<Count, 10> moves{6, -4, 0, 2, 4, -8, 0, -3, 0, 0};
  for (size_t i = 0; i < t.size(); ++i) EXPECT_EQ(t[i].score, scores[i]) << i;
  EXPECT_EQ(Moves(t), moves);
  // The day's sum, 6 - 4 + 2 + 4 - 8 - 3, replaces the old trend of 40 and is not added to it.
  EXPECT_EQ(s.trend, -3);
  // Modifiers and news act for one day: they enter the score and are then cleared, and the rolls
  // of 40 bring nothing new.
  for (const Stock& st : t) {
    EXPECT_EQ(st.earningsMod, 0);
    EXPECT_EQ(st.layoffMod, 0);
    EXPECT_EQ(st.dividend, 0);
    EXPECT_EQ(st.distribution, 0);
  }
}

// Companies that are out still use up their draws for score, move and news, so the script must
// hold them too.
TEST(MarketDay, CompaniesOutOfTheGameAndNewsOfTheDay) {
  StockTable t = Market();
  t[0].price = 0;  // out already: still drawn, still counted in the trend
  t[0].held = 5;
  t[1].price = 3;  // falls to -1
  t[1].held = 10;
  t[1].costBasis = Dollars(40);
  t[2].price = 5;
  t[2].netChange = 2;
  t[3].price = 4;  // falls to exactly 0
  t[6].held = 7;
  GameState s = State(Dollars(1000), 0);
  s.marketIndex = 312;
  ScriptedDraws draws(Script()
                          .Of(100, {80, 10, 1, 20, 50, 50, 50, 50, 50, 50})
                          .Of(4, {4, 4, 1, 4})
                          .Of(100, {90})  // stock 1: a dividend, nothing held
                          .Of(4, {2})
                          .Of(100, {52})  // stock 2: a distribution, out of the game
                          .Of(10, {3})
                          .Of(100, {3, 30, 97, 31, 88})
                          .Of(4, {4})  // stock 7: $4 on 7 shares
                          .Of(100, {55})
                          .Of(10, {10})
                          .Of(100, {5, 95}));
  ASSERT_EQ(MarketDay(t, s, draws), DayOutcome::News);

  EXPECT_EQ(s.trend, 4 - 4 - 1 - 4);
  // The first company's +4 counts in the trend but not in the index, because it was out of the
  // game before the day began.
  EXPECT_EQ(s.marketIndex, 312 - 4 - 1 - 4);
  // The count of days goes below zero; MarketDay itself does not stop at 0.
  EXPECT_EQ(s.daysLeft, -1);
  // Only the seventh company pays, $4 on 7 shares. The first rolled a dividend as well, but its 5
  // shares were cleared before the news.
  EXPECT_EQ(s.cash, Dollars(1000 + 28));
  for (size_t i : {0, 1, 3}) {
    EXPECT_EQ(t[i].price, 0) << i;
    EXPECT_EQ(t[i].move, 0) << i;
    EXPECT_EQ(t[i].netChange, 0) << i;
    EXPECT_EQ(t[i].held, 0) << i;
    EXPECT_EQ(t[i].available, 0) << i;
    EXPECT_EQ(t[i].costBasis, Money()) << i;
    EXPECT_EQ(NewsText(t[i]), "Out of Game") << i;
  }
  // The news of a cleared company is still recorded in its fields; only the text shows "Out of
  // Game" instead. Its distribution adds no available shares.
  EXPECT_EQ(t[0].dividend, 2);
  EXPECT_EQ(t[1].distribution, 300);
  EXPECT_EQ(t[3].layoffMod, -75);
  EXPECT_EQ(t[2].price, 4);
  EXPECT_EQ(t[2].netChange, 1);
  EXPECT_EQ(t[7].available, 3000);

  EXPECT_EQ(NewsText(t[2]), "Reports ^DECREASED^ earnings!");
  EXPECT_EQ(NewsText(t[4]), "Reports `INCREASED` earnings!");
  EXPECT_EQ(NewsText(t[5]), "Reports {MASSIVE LAYOFFS{!!");
  EXPECT_EQ(NewsText(t[6]), "Pays `dividends` of $4 per share!");
  EXPECT_EQ(NewsText(t[7]), "Distributes 1000 more shares!");
  EXPECT_EQ(t[8].earningsMod, -25);
  EXPECT_EQ(t[9].earningsMod, 25);
}

// Rolls just outside the news bands give nothing: 6, 29, 32, 49, 56 and 84. With the rolls 5, 30,
// 31, 55 and 95 of the test before, they fix the edges of each band.
TEST(MarketDay, NewsRollBands) {
  StockTable t = Market();
  for (Stock& st : t) st.held = 1;
  GameState s = State(Dollars(1000));
  ScriptedDraws draws(Script()
                          .Of(100, {50, 50, 50, 50, 50, 50, 50, 50, 50, 50})
                          .Of(100, {6, 29, 32, 49, 56, 84, 94})
                          .Of(4, {1})
                          .Of(100, {85})
                          .Of(4, {4})
                          .Of(100, {50})
                          .Of(10, {1})
                          .Of(100, {100}));
  ASSERT_EQ(MarketDay(t, s, draws), DayOutcome::News);
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(NewsText(t[i]), "") << i;
  EXPECT_EQ(t[6].dividend, 1);
  EXPECT_EQ(t[7].dividend, 4);
  // One share is held of each company, so the dividends of $1 and $4 add $5.
  EXPECT_EQ(s.cash, Dollars(1005));
  EXPECT_EQ(t[8].distribution, 100);
  EXPECT_EQ(t[8].available, 2100);
  EXPECT_EQ(t[9].earningsMod, 25);
}

// Bankrupt means that cash plus the value of the shares is $20.00 or less. The first company falls
// from 1 to -2, and that negative price must count: 30 - 10 = 20 ends the game, 30 - 8 = 22 does
// not.
TEST(MarketDay, BankruptcyCountsNegativePricesBeforeClearingThem) {
  struct Case {
    Money cash;
    Count held;
    bool bankrupt;
  } cases[] = {
      {Dollars(30), 5, true},              // 30 + 5 * -2 = 20
      {Dollars(30), 4, false},             // 30 + 4 * -2 = 22
      {Dollars(20), 0, true},              // exactly $20.00
      {Money::FromRaw(200100), 0, false},  // $20.01
  };
  for (const Case& c : cases) {
    StockTable t = Market();
    t[0].price = 1;
    t[0].held = c.held;
    GameState s = State(c.cash);
    Script script = Script().Of(100, {1, 50, 50, 50, 50, 50, 50, 50, 50, 50}).Of(4, {3});
    // A bankrupt day ends before the news, so its script holds no news rolls.
    if (!c.bankrupt) script.Of(100, {40, 40, 40, 40, 40, 40, 40, 40, 40, 40});
    ScriptedDraws draws(script);
    DayOutcome outcome = MarketDay(t, s, draws);
    EXPECT_EQ(outcome == DayOutcome::Bankrupt, c.bankrupt) << c.held << " " << c.cash.raw();
    EXPECT_EQ(s.trend, -3);
    // The day is taken off only when play goes on, whereas the trend is already set in both cases.
    EXPECT_EQ(s.daysLeft, c.bankrupt ? 3 : 2);
    // A bankrupt day ends before the fallen company is cleared out.
    EXPECT_EQ(t[0].price, c.bankrupt ? -2 : 0);
    EXPECT_EQ(t[0].held, c.bankrupt ? c.held : 0);
  }
}

// The $7 of shares fit in the $10 left below the limit, so the bankruptcy sum passes and it is the
// $28 of dividends that overflows.
TEST(MarketDay, DividendBeyondTheMoneyRangeIsAnOverflow) {
  StockTable t = Market();
  t[0].price = 1;
  t[0].held = 7;  // worth $7 in the bankruptcy test, $28 of dividends
  GameState s = State(Money::FromRaw(std::numeric_limits<int64_t>::max() - Dollars(10).raw()));
  ScriptedDraws draws(
      Script().Of(100, {50, 50, 50, 50, 50, 50, 50, 50, 50, 50}).Of(100, {90}).Of(4, {4}));
  try {
    MarketDay(t, s, draws);
    FAIL() << "no overflow";
  } catch (const platform::Failure& f) {
    EXPECT_EQ(f.code(), platform::kOverflow);
  }
}

// A price of 1 is the smallest whole price that stays; that company keeps its shares held and
// available.
TEST(ClearOutStocks, ClearsOnlyCompaniesAtZeroOrBelow) {
  StockTable t = Market();
  t[0].price = -3;
  t[0].held = 4;
  t[0].move = -5;
  t[0].netChange = -7;
  t[0].costBasis = Dollars(9);
  t[0].averagePaid = 2.25;
  t[1].price = 1;
  t[1].held = 4;
  ClearOutStocks(t);
  EXPECT_EQ(t[0].price, 0);
  EXPECT_EQ(t[0].held, 0);
  EXPECT_EQ(t[0].move, 0);
  EXPECT_EQ(t[0].netChange, 0);
  EXPECT_EQ(t[0].available, 0);
  EXPECT_EQ(t[0].costBasis, Money());
  EXPECT_EQ(t[0].averagePaid, 0);
  EXPECT_EQ(t[1].held, 4);
  EXPECT_EQ(t[1].available, 2000);
}

// Many days from a fixed seed, each from a calm market (trend 0, no news):
// the share of rises, stays and falls and of every kind of news.
TEST(MarketDay, ChancesOverManyDays) {
  // The fixed seed makes each run draw the same numbers, so the tolerances below can't fail by
  // chance from run to run.
  platform::Random random(20261220);
  constexpr int kDays = 20000;
  int rise = 0, stay = 0, fall = 0, decreased = 0, increased = 0, layoffs = 0, dividends = 0,
      distributions = 0;
  std::array<int, 5> dividendSizes{};
  std::array<int, 11> distributionSizes{};
  for (int day = 0; day < kDays; ++day) {
    // A fresh table and state each day keep trend and news from carrying over. At a price of 1000
    // a fall of 4 can't put a company out, and the large cash rules out bankruptcy.
    StockTable t = Market(1000);
    GameState s = State(Dollars(1000000));
    ASSERT_EQ(MarketDay(t, s, random), DayOutcome::News);
    for (const Stock& st : t) {
      ASSERT_GE(st.move, -4);
      ASSERT_LE(st.move, 4);
      (st.move > 0 ? rise : st.move == 0 ? stay : fall)++;
      decreased += st.earningsMod < 0;
      increased += st.earningsMod > 0;
      layoffs += st.layoffMod < 0;
      if (st.dividend > 0) {
        ++dividends;
        // The sizes 1 to 4 index the array directly and slot 0 stays unused; at() throws on a
        // larger size instead of writing past the end.
        ++dividendSizes.at(static_cast<size_t>(st.dividend));
      }
      if (st.distribution > 0) {
        ++distributions;
        // Distributions come in hundreds of shares, so 100 to 1000 map to slots 1 to 10.
        ++distributionSizes.at(static_cast<size_t>(st.distribution / 100));
      }
    }
  }
  const double n = kDays * 10.0;
  // Of the 100 scores, 70 to 100 rise (31), 30 to 69 stay (40) and 1 to 29 fall (29). The shares
  // are taken over 200000 company days.
  EXPECT_NEAR(rise / n, .31, .01);
  EXPECT_NEAR(stay / n, .40, .01);
  EXPECT_NEAR(fall / n, .29, .01);
  EXPECT_NEAR(decreased / n, .05, .005);
  EXPECT_NEAR(increased / n, .06, .005);
  EXPECT_NEAR(layoffs / n, .02, .003);
  EXPECT_NEAR(dividends / n, .10, .005);
  EXPECT_NEAR(distributions / n, .06, .005);
  for (size_t d = 1; d <= 4; ++d) EXPECT_NEAR(dividendSizes[d] / double(dividends), .25, .02);
  // Ten sizes share about 12000 distributions, some 1200 each, hence a wider tolerance relative to
  // the expected share than for dividends.
  for (size_t d = 1; d <= 10; ++d) {
    EXPECT_NEAR(distributionSizes[d] / double(distributions), .10, .015);
  }
}

}  // namespace
}  // namespace bourse::game
