// The game's screens drawn over the installed screen files, read back from
// the sysop's screen model.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "game/data/data_files.h"
#include "game/play.h"
#include "tests/support/test_visit.h"

namespace bourse::game {
namespace {

using testing::TestVisit;

// Gives each test a private copy of the data files as its current directory and a fresh market
// with $1,000 in cash. Tests queue timed keys on t_, run a screen function on play_, then read the
// drawn rows back. t_ is declared before play_ because play_ is built from t_.v().
class ScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run at the same time out of each other's
    // directories.
    dir_ = std::filesystem::temp_directory_path() /
           ("bourse-screens-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    for (const auto& f : std::filesystem::directory_iterator(BOURSE_SOURCE_DIR "/data")) {
      std::filesystem::copy_file(f.path(), dir_ / f.path().filename());
    }
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    // Called without a path, so it comes after the change of directory.
    play_.config = ReadSysopCfg();
    SetUpMarket(play_.config, Money::FromDollars(1000), play_.stocks, play_.state);
  }
  void TearDown() override {
    // Leaves the directory before it is removed.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  // Takes the stock number from 1, as the player types it; stock n is drawn on row n + 7.
  Stock& stock(int n) { return play_.stocks[static_cast<size_t>(n - 1)]; }
  // The low four bits of the attribute are the text colour. Columns count from 1 here, whereas
  // substr on a row counts from 0.
  int Fg(int row, int col) { return t_.v().model().At(row, col).attr & 0x0F; }

  TestVisit t_;
  Play play_{t_.v()};
  std::filesystem::path dir_, old_;
};

TEST_F(ScreensTest, StockReportShowsTheMarketAndBlanksCompaniesOutOfTheGame) {
  stock(2).price = 0;
  stock(3).netChange = -3;
  stock(3).move = -3;
  t_.KeyAt(1, "x");  // no command: the report is not redrawn
  t_.KeyAt(2, "q");
  EXPECT_EQ(StockReportScreen(play_), ScreenId::EndPlay);
  EXPECT_EQ(t_.Row(3).substr(23, 4), "EVEN");
  EXPECT_EQ(t_.Row(9).size(), 8u) << t_.Row(9);  // the abbreviation alone remains
  EXPECT_EQ(t_.Row(10).substr(25, 2), "-3");
  EXPECT_EQ(Fg(10, 26), 12);
  EXPECT_EQ(Fg(10, 36), 12);
  EXPECT_EQ(t_.Row(19).substr(18, 6), "$1,000");
  EXPECT_EQ(t_.Row(20).substr(18, 2), "30");
}

TEST_F(ScreensTest, PortfolioShowsProfitAndLossInTheirColours) {
  stock(1).held = 10;
  // Cash of 1000 plus 10 shares at 35 gives the net worth of $1,350 expected on row 21.
  stock(1).costBasis = Money::FromDollars(400);  // bought at 40, now 35: a loss of $50
  stock(2).price = 0;
  t_.KeyAt(1, "m");
  EXPECT_EQ(PortfolioScreen(play_), ScreenId::StockReport);
  EXPECT_EQ(t_.Row(8).substr(64, 4), "-$50");
  EXPECT_EQ(Fg(8, 65), 12);
  // Stock 3 has no profit or loss, so the bare dollar sign stands there in colour 15 instead of
  // the loss colour 12.
  EXPECT_EQ(t_.Row(10).substr(64), "$");
  EXPECT_EQ(Fg(10, 65), 15);
  EXPECT_LE(t_.Row(9).size(), 34u) << t_.Row(9);  // the name alone
  EXPECT_EQ(t_.Row(21).substr(18, 6), "$1,350");
}

// The first try enters -5 and must buy nothing. The second buys 28, the most that $1,000 affords
// at 35: 28 * 35 = 980, leaving $20, where 29 would cost 1015.
TEST_F(ScreensTest, BuyingOffersWhatTheCashAffordsAndRefusesBadQuantities) {
  t_.KeyAt(1, "b");
  for (char c : std::string("1\r")) t_.KeyAt(1.1, std::string(1, c));
  t_.KeyAt(1.5, "-");
  t_.KeyAt(1.6, "5");
  t_.KeyAt(1.7, "\r");
  t_.KeyAt(2, "b");
  t_.KeyAt(2.1, "1");
  t_.KeyAt(2.2, "\r");
  t_.KeyAt(2.3, "2");
  t_.KeyAt(2.4, "8");
  t_.KeyAt(2.5, "\r");
  t_.KeyAt(3, "s");
  t_.KeyAt(3.1, "\r");  // an empty stock number leaves for the report
  ScreenId next = TradeScreen(play_);
  int steps = 0;
  // Stands in for the game's own dispatch: each screen function returns the next screen to run.
  // The limit of 50 steps turns an endless round of prompts into a failed check below.
  while (next != ScreenId::StockReport && ++steps < 50) {
    switch (next) {
      case ScreenId::TradePrompt:
        next = TradePrompt(play_);
        break;
      case ScreenId::Purchase:
        next = PurchaseScreen(play_);
        break;
      case ScreenId::Sale:
        next = SaleScreen(play_);
        break;
      case ScreenId::TradeRefresh:
        next = TradeRefresh(play_);
        break;
      default:
        FAIL() << "left the trade screen for screen " << static_cast<int>(next);
    }
  }
  EXPECT_EQ(next, ScreenId::StockReport);
  EXPECT_EQ(stock(1).held, 28);
  EXPECT_EQ(stock(1).available, 2000 - 28);
  EXPECT_EQ(stock(1).costBasis, Money::FromDollars(980));
  EXPECT_EQ(play_.state.cash, Money::FromDollars(20));
  EXPECT_EQ(t_.Row(8).substr(49, 2), "28");  // the refreshed row
  EXPECT_EQ(t_.Row(3).substr(13, 3), "$20");
}

}  // namespace
}  // namespace bourse::game
