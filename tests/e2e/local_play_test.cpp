// A whole local play of the real program on a pty that is the sysop's
// terminal: enrolment, the title, the stock report, a purchase, two market
// days, a sale, the portfolio, the end of play with the top-ten list, and the
// return. The screens are read through the screen model, the game's files
// are compared byte for byte (with today's date and the time of day taken
// out), and a second visit the same day finds the saved cash.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/e2e/pty_door.h"

namespace {

using namespace bourse::e2e;

const std::string kEnter = "\r";
const std::string kSeed = "12345";
constexpr uint8_t kLightRed = 0x0C;
constexpr uint8_t kBrightWhite = 0x0F;

// A value drawn at its column: the text from `col`, ended by a blank, a frame
// line or the end of the row, so that no other figure runs into it.
testing::AssertionResult ShowsValue(SysopTerminal& t, int row, int col, const std::string& text) {
  testing::AssertionResult shown = t.Shows(row, col, text);
  if (!shown) return shown;
  const size_t after = static_cast<size_t>(col - 1) + text.size();
  const std::string bytes = t.Row(row);
  if (after < bytes.size() && std::isalnum(static_cast<unsigned char>(bytes[after]))) {
    return testing::AssertionFailure() << "row " << row << ", column " << col << ": \"" << text
                                       << "\" runs on into \"" << bytes.substr(after) << "\"\n"
                                       << t.Dump();
  }
  return testing::AssertionSuccess();
}

// One local visit: the program on a fresh sysop's terminal in the game directory.
class LocalVisit {
 public:
  explicit LocalVisit(const GameDir& dir)
      : before_(term_.Mode()),
        door_(dir, {.args = {"LOCAL"},
                    .env = SysopEnvironment(kSeed),
                    .controllingTerminal = term_.slave()}) {}
  SysopTerminal& term() { return term_; }
  void Keys(const std::string& keys) { ASSERT_TRUE(term_.Send(keys)); }
  // The program's end: exit code 0 and the terminal's mode as it was before.
  void ExpectCleanExit() {
    EXPECT_EQ(term_.WaitForExit(door_), 0) << term_.Dump();
    EXPECT_TRUE(SameTerminalMode(before_, term_.Mode()));
  }

 private:
  SysopTerminal term_;
  termios before_;
  Door door_;
};

std::string Blanks(size_t n) {
  return std::string(n, ' ');
}

// The week's list after one play: the player first, nine empty places.
std::string ExpectedPlainBulletin() {
  const std::string rule(79, '=');
  // The date line is centred by its length with the real date and time in it.
  const size_t dateLine = std::string("Last updated on 12-20-2026 at 14:05").size();
  std::vector<std::string> lines = {
      Blanks(27) + "Bourselot! Top Ten Scores",
      Blanks((80 - dateLine) / 2) + "Last updated on <DATE> at <TIME>", rule,
      Blanks(10) + " 1. Sysop" + Blanks(37) + "     10400"};
  for (int i = 2; i <= 9; ++i) {
    lines.push_back(Blanks(10) + " " + std::to_string(i) + ". NO NAME" + Blanks(35) + "         0");
  }
  lines.push_back(Blanks(9) + " 10. NO NAME" + Blanks(35) + "         0");
  lines.push_back(rule);
  return CrLfText(lines);
}

std::string ExpectedColourBulletin() {
  const std::string esc = "\x1b";
  const std::string doubleRule(79, '\xcd');
  std::vector<std::string> lines = {
      esc + "[1;37;40m" + esc + "[27CBourselot! Top Ten Scores",
      esc + "[1;32;40m" + esc + "[22CLast updated on <DATE> at <TIME>",
      esc + "[1;33;40m" + doubleRule,
      esc + "[1;31;40m" + esc + "[11C 1. Sysop" + esc + "[1;31;40m" + esc + "[40C     10400"};
  const std::string cyan = esc + "[1;36;40m";
  for (int i = 2; i <= 9; ++i) {
    lines.push_back(cyan + esc + "[11C " + std::to_string(i) + ". NO NAME" + cyan + esc +
                    "[38C         0");
  }
  lines.push_back(cyan + esc + "[10C 10. NO NAME" + cyan + esc + "[38C         0");
  lines.push_back(esc + "[1;33;40m" + doubleRule);
  return CrLfText(lines);
}

// The first play: buys 100 BSM at 35, sells 40 at 39 two days later, quits
// with $8,060 cash and 60 BSM worth $2,340.
void FirstPlay(LocalVisit& visit) {
  SysopTerminal& t = visit.term();
  // The title: the version and the visits left over the screen file, which
  // keeps its own rows (row 21 is placed by the file itself).
  ASSERT_TRUE(t.Shows(12, 50, "Visits left today: 2"));
  EXPECT_TRUE(ShowsValue(t, 12, 69, "2"));
  EXPECT_TRUE(t.Shows(3, 56, " v3.00"));
  EXPECT_TRUE(t.Shows(21, 14, "Buy low, sell high"));
  EXPECT_TRUE(t.Shows(23, 27, "Press <ENTER> to Continue"));
  EXPECT_TRUE(t.Shows(24, 1, "1 (LOCAL) SysOp"));
  EXPECT_TRUE(ShowsValue(t, 25, 71, "999"));
  visit.Keys(kEnter);

  // The first stock report.
  ASSERT_TRUE(t.Shows(19, 19, "$10,000"));
  EXPECT_TRUE(t.Shows(1, 34, "STOCK REPORT"));
  EXPECT_TRUE(ShowsValue(t, 2, 31, " 335"));
  EXPECT_TRUE(ShowsValue(t, 3, 24, "EVEN"));
  EXPECT_TRUE(ShowsValue(t, 20, 19, "30"));
  for (auto [col, text] :
       {std::pair{6, "BSM"}, {16, "35"}, {26, "0"}, {36, "0"}, {50, "0"}, {65, "2000"}}) {
    EXPECT_TRUE(ShowsValue(t, 8, col, text));
  }
  EXPECT_TRUE(ShowsValue(t, 17, 6, "WPL"));
  EXPECT_TRUE(ShowsValue(t, 17, 16, "48"));

  // Buy 100 of stock 1.
  visit.Keys("b");
  ASSERT_TRUE(t.Shows(1, 34, "TRADING FLOOR"));
  EXPECT_TRUE(ShowsValue(t, 3, 14, "$10,000"));
  EXPECT_TRUE(t.Shows(8, 11, "Bluestone Mining         "));
  visit.Keys("b");
  ASSERT_TRUE(t.Shows(19, 2, "Buy Stock in [1-10]- "));
  visit.Keys("1" + kEnter);
  ASSERT_TRUE(t.Shows(20, 2, "You can afford 285 shares."));
  EXPECT_TRUE(t.Shows(21, 2, "Purchase how many? "));
  for (int row = 19; row <= 21; ++row) {
    EXPECT_EQ(t.screen().At(row, 45).ch, 0xB3) << "the frame line at row " << row << "\n"
                                               << t.Dump();
  }
  visit.Keys("100" + kEnter);
  ASSERT_TRUE(t.Shows(3, 14, "$6,500 "));
  EXPECT_TRUE(t.Shows(19, 1, Blanks(44) + "\xb3 S Sell shares"));  // the message box is cleared
  for (auto [col, text] :
       {std::pair{11, "Bluestone Mining"}, {38, "1900"}, {50, "100"}, {61, "35"}}) {
    EXPECT_TRUE(ShowsValue(t, 8, col, text));
  }

  // Day one: the news, then the report with the day's moves.
  visit.Keys("n");
  ASSERT_TRUE(t.Shows(1, 35, "MARKET NEWS"));
  EXPECT_TRUE(t.Shows(11, 4, "Amberfield Farms"));
  EXPECT_TRUE(t.Shows(11, 36, "Reports DECREASED earnings!"));
  EXPECT_TRUE(t.Shows(9, 36, "Pays dividends of $2 per share!"));
  EXPECT_EQ(t.screen().At(11, 44).attr, kLightRed);
  visit.Keys(kEnter);
  ASSERT_TRUE(ShowsValue(t, 20, 19, "29"));
  EXPECT_TRUE(ShowsValue(t, 2, 31, " 331"));
  EXPECT_TRUE(ShowsValue(t, 3, 24, "DOWN"));
  for (auto [col, text] : {std::pair{6, "RRW"}, {16, "55"}, {26, "-1"}, {36, "-1"}}) {
    EXPECT_TRUE(ShowsValue(t, 13, col, text));
  }
  EXPECT_EQ(t.screen().At(13, 26).attr, kLightRed);
  EXPECT_TRUE(ShowsValue(t, 8, 50, "100"));
  EXPECT_TRUE(ShowsValue(t, 19, 19, "$6,500"));

  // Day two.
  visit.Keys("n");
  ASSERT_TRUE(t.Shows(15, 36, "Distributes 400 more shares!"));
  visit.Keys(kEnter);
  ASSERT_TRUE(ShowsValue(t, 20, 19, "28"));
  EXPECT_TRUE(ShowsValue(t, 3, 24, "UP"));
  EXPECT_TRUE(ShowsValue(t, 8, 16, "39"));
  EXPECT_TRUE(ShowsValue(t, 15, 65, "2400"));

  // Sell 40 of stock 1 at 39.
  visit.Keys("s");
  ASSERT_TRUE(t.Shows(1, 34, "TRADING FLOOR"));
  visit.Keys("s");
  ASSERT_TRUE(t.Shows(19, 2, "Sell Stock in [1-10]- "));
  visit.Keys("1" + kEnter);
  ASSERT_TRUE(t.Shows(20, 2, "Sell How Many- "));
  visit.Keys("40" + kEnter);
  ASSERT_TRUE(t.Shows(3, 14, "$8,060 "));
  EXPECT_TRUE(ShowsValue(t, 8, 38, "1940"));
  EXPECT_TRUE(ShowsValue(t, 8, 50, "60"));

  // The portfolio: the partial sale keeps the cost basis of $3,500.
  visit.Keys("p");
  ASSERT_TRUE(t.Shows(1, 33, "YOUR PORTFOLIO"));
  for (auto [col, text] :
       {std::pair{6, "Bluestone Mining"}, {35, "BSM"}, {45, "60"}, {55, "39"}, {65, "-$1,160"}}) {
    EXPECT_TRUE(ShowsValue(t, 8, col, text));
  }
  EXPECT_EQ(t.screen().At(8, 65).attr, kLightRed);
  EXPECT_TRUE(ShowsValue(t, 9, 65, "$"));
  EXPECT_EQ(t.screen().At(9, 65).attr, kBrightWhite);
  EXPECT_TRUE(ShowsValue(t, 19, 19, "$8,060"));
  EXPECT_TRUE(ShowsValue(t, 20, 21, "$2,340"));
  EXPECT_TRUE(ShowsValue(t, 21, 19, "$10,400"));

  // Quit: the final score, the top-ten list, the return.
  visit.Keys("q");
  ASSERT_TRUE(t.Shows(1, 26, "Your final score is $10,400"));
  for (int row = 2; row <= 22; ++row) EXPECT_EQ(t.Row(row), Blanks(80)) << t.Dump();
  visit.Keys(kEnter);
  ASSERT_TRUE(t.Shows(11, 17, "Would you like to see the Top Ten List? [Y/n] > "));
  visit.Keys("y");
  ASSERT_TRUE(t.Shows(1, 28, "Bourselot! Top Ten Scores"));
  EXPECT_TRUE(t.Shows(4, 11, " 1. Sysop" + Blanks(37) + "     10400"));
  EXPECT_TRUE(t.Shows(13, 10, " 10. NO NAME"));
  EXPECT_TRUE(t.Shows(14, 1, std::string(79, '=')));
  visit.Keys(kEnter);
  visit.ExpectCleanExit();
  EXPECT_NE(t.Dump().find("Returning you to DOS"), std::string::npos) << t.Dump();
}

TEST(LocalPlay, AWholePlaySavesEverythingAndASecondVisitStartsFromIt) {
  const std::string today = TodayText();
  GameDir dir;
  {
    LocalVisit visit(dir);
    FirstPlay(visit);
  }
  if (HasFatalFailure()) return;
  if (TodayText() != today) GTEST_SKIP() << "the date changed during the play";

  EXPECT_EQ(WithoutClock(ReadFile(dir.path() / "players.dat")), "\"SysOp\",\"<DATE>\",10400,1\r\n");
  EXPECT_EQ(WithoutClock(ReadFile(dir.path() / "bxhighs.dat")), "\"SysOp\",10400,\"<DATE>\"\r\n");
  EXPECT_EQ(ReadFile(dir.path() / "BOURSE.BUL"),
            CrLfText({"BOURSE.BLT", " 10400 ,Sysop", " 0 ,NO NAME", " 0 ,NO NAME", " 0 ,NO NAME",
                      " 0 ,NO NAME", " 0 ,NO NAME", " 0 ,NO NAME", " 0 ,NO NAME", " 0 ,NO NAME",
                      " 0 ,NO NAME"}));
  const std::string plain = ReadFile(dir.path() / "BOURSE.BLT");
  const std::string colour = ReadFile(dir.path() / "BOURSEG.BLT");
  EXPECT_EQ(WithoutClock(plain), ExpectedPlainBulletin());
  EXPECT_EQ(WithoutClock(colour), ExpectedColourBulletin());
  EXPECT_EQ(ReadFile(dir.path() / "bulletins" / "BOURSE.BLT"), plain);
  EXPECT_EQ(ReadFile(dir.path() / "bulletins" / "BOURSEG.BLT"), colour);
  const std::string arrival =
      CrLfText({std::string(63, '='), "SysOp enter the game on <DATE> at <TIME>."});
  const std::string end = CrLfText({"Play ended at <TIME>", "Elapsed time = <TIME>"});
  EXPECT_EQ(WithoutClock(ReadFile(dir.path() / "bourse.log")), arrival + end);
  EXPECT_FALSE(fs::exists(dir.path() / "LINTEL.ERR")) << ReadFile(dir.path() / "LINTEL.ERR");

  // The second visit of the day starts from the saved cash, with one visit fewer left.
  {
    LocalVisit visit(dir);
    SysopTerminal& t = visit.term();
    ASSERT_TRUE(t.Shows(12, 50, "Visits left today: 1"));
    visit.Keys(kEnter);
    ASSERT_TRUE(ShowsValue(t, 19, 19, "$10,400"));
    EXPECT_TRUE(ShowsValue(t, 20, 19, "30"));
    EXPECT_TRUE(ShowsValue(t, 8, 50, "0"));
    visit.Keys("q");
    ASSERT_TRUE(t.Shows(1, 26, "Your final score is $10,400"));
    visit.Keys(kEnter);
    ASSERT_TRUE(t.Shows(11, 17, "Would you like to see the Top Ten List? [Y/n] > "));
    visit.Keys("n");
    visit.ExpectCleanExit();
  }
  EXPECT_EQ(WithoutClock(ReadFile(dir.path() / "players.dat")), "\"SysOp\",\"<DATE>\",10400,2\r\n");
  EXPECT_EQ(WithoutClock(ReadFile(dir.path() / "bourse.log")), arrival + end + arrival + end);
}

}  // namespace
