// The price charts in a visit of the real program: a remote caller on a tty
// line (the test reads the line into a screen model of its own) with the
// sysop watching on the console. A few market days, G, a stock's chart
// large and back; G from the portfolio and the trade screen; every key of
// the report's prompt; and after the play the standings page beside the
// bulletins and its copy beside the colour bulletin's copy.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "platform/cp437.h"
#include "platform/fd.h"
#include "platform/retry.h"
#include "tests/e2e/pty_door.h"
#include "tests/support/pty_pair.h"

namespace {

using namespace bourse::e2e;
using bourse::platform::RetryOnInterrupt;
using bourse::platform::ScreenModel;
using bourse::platform::UniqueFd;

const std::string kEnter = "\r";
// What the command prompt sends: its place on row 22, its colour, no text.
const std::string kCommandPrompt = "\x1b[22;1f\x1b[0;30;40m\x1b[0m";

// The caller's end of a tty line. A thread of its own reads everything the
// door sends as it comes, so the door never waits on a full line while the
// test watches the sysop's screen; it sleeps until the line or the end of
// its stop pipe wakes it.
class CallerLine {
 public:
  CallerLine() : pair_(bourse::testing::OpenPtyPair(0, 0)) {
    int stop[2];
    if (!pair_.ok() || pipe2(stop, O_CLOEXEC) != 0) return;
    stopRead_.Reset(stop[0]);
    stopWrite_.Reset(stop[1]);
    reader_ = std::thread([this] { Read(); });
  }
  ~CallerLine() {
    stopWrite_.Reset();
    if (reader_.joinable()) reader_.join();
  }
  bool ok() const { return reader_.joinable(); }
  const std::string& path() const { return pair_.path; }
  bool Send(const std::string& keys) { return SendBytes(pair_.master.get(), keys); }
  // Waits until `text` has arrived at or after byte `from`.
  bool WaitFor(const std::string& text, size_t from = 0) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, kScreenWait, [&] {
      return received_.size() >= from && received_.find(text, from) != std::string::npos;
    });
  }
  std::string Received() {
    std::lock_guard lock(mutex_);
    return received_;
  }
  // The caller's terminal after everything that has arrived.
  ScreenModel Screen() {
    ScreenModel screen;
    screen.Write(Received());
    return screen;
  }

 private:
  void Read() {
    for (;;) {
      pollfd p[2] = {{pair_.master.get(), POLLIN, 0}, {stopRead_.get(), POLLIN, 0}};
      if (RetryOnInterrupt([&] { return poll(p, 2, -1); }) <= 0 || p[1].revents != 0) return;
      char buf[4096];
      const ssize_t n = RetryOnInterrupt([&] { return read(pair_.master.get(), buf, sizeof buf); });
      if (n <= 0) return;  // the door has closed the line
      std::lock_guard lock(mutex_);
      received_.append(buf, static_cast<size_t>(n));
      arrived_.notify_all();
    }
  }
  bourse::testing::PtyPair pair_;
  UniqueFd stopRead_, stopWrite_;  // the reader stops when the write end is closed
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::string received_;
  std::thread reader_;
};

// A remote visit of JOHN SMITH on COM1, the sysop's console on a pty; a
// caller whose terminal shows UTF-8 gets the PC's characters in UTF-8.
class RemoteChartsVisit {
 public:
  explicit RemoteChartsVisit(GameDir& dir, bool utf8 = false)
      : utf8_(utf8), door_(dir, {.env = Environment(), .controllingTerminal = sysop_.slave()}) {}
  SysopTerminal& sysop() { return sysop_; }
  CallerLine& caller() { return caller_; }
  void Keys(const std::string& keys) { ASSERT_TRUE(caller_.Send(keys)); }
  int WaitForExit() { return sysop_.WaitForExit(door_); }

 private:
  std::vector<std::string> Environment() {
    std::vector<std::string> env = SysopEnvironment("12345");
    env.push_back("BOURSE_COM1=" + caller_.path());
    if (utf8_) env.push_back("BOURSE_CALLER_UTF8=1");
    return env;
  }
  bool utf8_;
  CallerLine caller_;
  SysopTerminal sysop_;
  Door door_;
};

// What bytes show on a screen: their text without escape sequences and control bytes.
std::string Visible(const std::string& bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '[') {
      i += 2;
      while (i < bytes.size() && (bytes[i] < 0x40 || bytes[i] > 0x7e)) ++i;
    } else if (static_cast<unsigned char>(bytes[i]) >= 32) {
      out += bytes[i];
    }
  }
  return out;
}

// A UTF-8 caller's bytes as the CP437 bytes they stand for; a character that
// is no PC character stays out of it as a '?'.
std::string Cp437OfUtf8(const std::string& utf8) {
  std::map<std::string, char> pc;
  for (int byte = 128; byte < 256; ++byte) {
    pc[bourse::platform::Cp437ToUtf8(static_cast<uint8_t>(byte))] = static_cast<char>(byte);
  }
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (length == 1) {
      out += utf8[i];
    } else {
      const auto found = pc.find(utf8.substr(i, length));
      out += found == pc.end() ? '?' : found->second;
    }
    i += length;
  }
  return out;
}

// The caller's rows 1 to 22 as the sysop sees them.
void ExpectSameRows(SysopTerminal& sysop, const ScreenModel& caller) {
  for (int row = 1; row <= 22; ++row) {
    EXPECT_EQ(caller.RowBytes(row), sysop.Row(row)) << "row " << row << "\n" << sysop.Dump();
  }
}

// Every cell of the ten small charts' plots is a block, a shade of a part
// filled, the floor of a price of 0, the middle gridline, the dot of a day to
// come or a blank, in the colours of a rise, a fall, no change or the grid.
void ExpectChartCells(const ScreenModel& screen) {
  for (int band = 0; band < 5; ++band) {
    for (int plotRow = 1; plotRow <= 3; ++plotRow) {
      const int row = 3 + band * 4 + plotRow;
      for (int col : {7, 47}) {
        for (int c = col; c < col + 33; ++c) {
          const bourse::platform::Cell cell = screen.At(row, c);
          if (cell.ch == ' ') continue;
          EXPECT_NE(std::string("\xdb\xb0\xb1\xb2_\xc4\xfa").find(static_cast<char>(cell.ch)),
                    std::string::npos)
              << "row " << row << ", column " << c << ": " << int{cell.ch};
          const int fg = cell.attr & 0x0F;
          EXPECT_TRUE(fg == 10 || fg == 12 || fg == 7 || fg == 8) << "colour " << fg;
        }
      }
    }
  }
}

// A screen reached by a key at the report's prompt, and the keys back.
struct PromptKey {
  const char* key;
  int row;
  const char* shows;
  const char* back;
};

TEST(ChartsVisit, ACallerSeesEveryStockAtAGlanceAndOneStockLarge) {
  GameDir dir;
  dir.UseDoorSys();
  RemoteChartsVisit visit(dir);
  ASSERT_TRUE(visit.caller().ok());
  CallerLine& caller = visit.caller();
  SysopTerminal& sysop = visit.sysop();

  ASSERT_TRUE(caller.WaitFor(kProbe));
  visit.Keys(kProbeAnswer);
  ASSERT_TRUE(sysop.Shows(12, 50, "Visits left today: 2"));
  const size_t title = caller.Received().size();
  visit.Keys(kEnter);
  ASSERT_TRUE(sysop.Shows(20, 19, "30"));

  // Keys that are no command change nothing: the next thing sent after the
  // report's prompt is the charts screen.
  ASSERT_TRUE(caller.WaitFor(kCommandPrompt, title));
  const size_t before = caller.Received().size();
  visit.Keys("x" + kEnter + "g");
  ASSERT_TRUE(sysop.Shows(1, 35, "PRICE CHARTS"));
  ASSERT_TRUE(caller.WaitFor("for the report- ", before));
  const std::string sent = caller.Received().substr(before);
  EXPECT_EQ(Visible(sent.substr(0, sent.find("\x1b[2J"))), "") << "the report was redrawn";

  // The first day: one point a chart, and every chart says so.
  EXPECT_TRUE(sysop.Shows(1, 62, "Start of the play"));
  EXPECT_TRUE(sysop.Shows(3, 2, "1 BSM  35            no market day yet"));
  EXPECT_TRUE(sysop.Shows(23, 2, "Stock [1-10] for its chart, <ENTER> for the report- "));
  EXPECT_EQ(sysop.screen().At(5, 7).ch, 0xB1);  // the start's half a cell beside its label
  ExpectSameRows(sysop, caller.Screen());
  visit.Keys(kEnter);
  ASSERT_TRUE(sysop.Shows(1, 34, "STOCK REPORT"));

  // Three market days, then the charts with their moves.
  for (const char* daysLeft : {"29", "28", "27"}) {
    visit.Keys("n");
    ASSERT_TRUE(sysop.Shows(1, 35, "MARKET NEWS"));
    visit.Keys(kEnter);
    ASSERT_TRUE(sysop.Shows(20, 19, daysLeft));
  }
  const size_t charts = caller.Received().size();
  visit.Keys("G");
  ASSERT_TRUE(sysop.Shows(1, 61, "Market day 3 of 31 "));
  ASSERT_TRUE(caller.WaitFor("for the report- ", charts));
  EXPECT_TRUE(sysop.Shows(3, 2, "1 BSM  "));
  EXPECT_TRUE(sysop.Shows(11, 2, "3 QFP  "));
  EXPECT_TRUE(sysop.Shows(19, 41, "10 WPL  "));
  const ScreenModel callerCharts = caller.Screen();
  ExpectSameRows(sysop, callerCharts);
  ExpectChartCells(callerCharts);
  // Four days so far, in the first four columns of every chart, and the days to come shaded.
  for (int row : {6, 10, 14, 18, 22}) {
    EXPECT_EQ(callerCharts.At(row, 7 + 4).ch, 0xFA) << sysop.Dump();
    EXPECT_NE(callerCharts.At(row, 7 + 3).ch, 0xFA) << sysop.Dump();
  }

  // Stock 3 large, then back to the charts and on to the report.
  const size_t large = caller.Received().size();
  visit.Keys("3" + kEnter);
  ASSERT_TRUE(sysop.Shows(1, 35, "PRICE CHART "));
  ASSERT_TRUE(caller.WaitFor("to Continue", large));
  EXPECT_TRUE(sysop.Shows(2, 2, "3 QFP  Quillfeather Press"));
  EXPECT_TRUE(sysop.Shows(19, 3, "day  0"));
  EXPECT_TRUE(sysop.Shows(20, 2, "news"));
  EXPECT_TRUE(sysop.Shows(21, 2, "+ earnings up  - earnings down"));
  EXPECT_TRUE(sysop.Shows(22, 2, "\xdb rose"));
  EXPECT_TRUE(sysop.Shows(23, 27, "Press <ENTER> to Continue"));
  ExpectSameRows(sysop, caller.Screen());
  visit.Keys(kEnter);
  ASSERT_TRUE(sysop.Shows(1, 61, "Market day 3 of 31 "));
  visit.Keys(kEnter);
  ASSERT_TRUE(sysop.Shows(1, 34, "STOCK REPORT"));
  EXPECT_TRUE(sysop.Shows(20, 19, "27"));

  // G from the portfolio and from the trade screen; Enter goes to the report.
  for (const auto& [key, title] : {std::pair{"p", "YOUR PORTFOLIO"}, {"b", "TRADING FLOOR"}}) {
    const std::string screen = key;
    visit.Keys(screen);
    ASSERT_TRUE(sysop.Shows(1, 0, title));
    visit.Keys("g");
    ASSERT_TRUE(sysop.Shows(1, 61, "Market day 3 of 31 "));
    visit.Keys(kEnter);
    ASSERT_TRUE(sysop.Shows(1, 34, "STOCK REPORT")) << "after G from " << screen;
  }

  // Every key of the report's prompt, small or capital, leads where it did.
  const PromptKey keys[] = {
      {"h", 17, "G \xc4 Graphs: the price charts", "\r"},
      {"H", 1, "HOW TO PLAY", "\r"},
      {"v", 13, "All-time high score", "\r"},
      {"c", 1, "MARKET NEWS", "\r"},
      {"P", 1, "YOUR PORTFOLIO", "m"},
      {"s", 1, "TRADING FLOOR", "M"},
      {"B", 1, "TRADING FLOOR", "m"},
      {"M", 1, "STOCK REPORT", ""},
  };
  for (const PromptKey& k : keys) {
    visit.Keys(k.key);
    ASSERT_TRUE(sysop.Shows(k.row, 0, k.shows)) << "key " << k.key;
    visit.Keys(k.back);
    ASSERT_TRUE(sysop.Shows(1, 34, "STOCK REPORT")) << "back from " << k.key;
  }
  visit.Keys("n");
  ASSERT_TRUE(sysop.Shows(1, 35, "MARKET NEWS"));
  visit.Keys(kEnter);
  ASSERT_TRUE(sysop.Shows(20, 19, "26"));

  // Q ends the play; the standings page is written and copied.
  visit.Keys("q");
  ASSERT_TRUE(sysop.Shows(1, 0, "Your final score is "));
  visit.Keys(kEnter);
  ASSERT_TRUE(sysop.Shows(11, 17, "Would you like to see the Top Ten List? [Y/n] > "));
  visit.Keys("n");
  EXPECT_EQ(visit.WaitForExit(), 0) << sysop.Dump();
  const std::string page = ReadFile(dir.path() / "bourse.html");
  EXPECT_NE(page.find("<td class=\"name\">John Smith</td>"), std::string::npos) << page;
  EXPECT_EQ(ReadFile(dir.path() / "bulletins" / "bourse.html"), page);
  EXPECT_FALSE(fs::exists(dir.path() / "LINTEL.ERR")) << ReadFile(dir.path() / "LINTEL.ERR");
}

// A whole play with shares held, on a caller's terminal of either kind: the
// charts of day 30 are one stream of less than 8 KB in CP437 and in UTF-8
// (which spends more bytes on the same characters), the caller sees what the sysop sees,
// the company held is marked, and its chart large draws the price paid.
class ChartsOfAWholePlay : public ::testing::TestWithParam<bool> {};

TEST_P(ChartsOfAWholePlay, MarkTheSharesHeldOnEitherKindOfTerminal) {
  const bool utf8 = GetParam();
  GameDir dir;
  dir.UseDoorSys();
  RemoteChartsVisit visit(dir, utf8);
  ASSERT_TRUE(visit.caller().ok());
  CallerLine& caller = visit.caller();
  SysopTerminal& sysop = visit.sysop();
  auto callerScreen = [&] {
    ScreenModel screen;
    screen.Write(utf8 ? Cp437OfUtf8(caller.Received()) : caller.Received());
    return screen;
  };

  ASSERT_TRUE(caller.WaitFor(kProbe));
  visit.Keys(kProbeAnswer);
  ASSERT_TRUE(sysop.Shows(12, 50, "Visits left today: 2"));
  visit.Keys(kEnter);
  ASSERT_TRUE(sysop.Shows(20, 19, "30"));
  visit.Keys("b");
  ASSERT_TRUE(sysop.Shows(1, 34, "TRADING FLOOR"));
  visit.Keys("b");
  ASSERT_TRUE(sysop.Shows(19, 2, "Buy Stock in [1-10]- "));
  visit.Keys("3" + kEnter);
  ASSERT_TRUE(sysop.Shows(21, 2, "Purchase how many? "));
  visit.Keys("250" + kEnter);
  ASSERT_TRUE(sysop.Shows(3, 14, "$5,500 "));  // 250 at 18
  visit.Keys("m");
  ASSERT_TRUE(sysop.Shows(1, 34, "STOCK REPORT"));
  size_t day = caller.Received().size();
  for (int left = 29; left >= 0; --left) {
    visit.Keys("n");
    ASSERT_TRUE(sysop.Shows(1, 35, "MARKET NEWS"));
    visit.Keys(kEnter);
    ASSERT_TRUE(sysop.Shows(20, 19, std::to_string(left) + " ")) << left;
    // The whole report has reached the caller too.
    ASSERT_TRUE(caller.WaitFor(kCommandPrompt, day));
    day = caller.Received().size();
  }

  const size_t before = caller.Received().size();
  visit.Keys("g");
  ASSERT_TRUE(sysop.Shows(1, 60, "Market day 30 of 31"));
  ASSERT_TRUE(caller.WaitFor("for the report- ", before));
  const std::string sent = caller.Received().substr(before);
  EXPECT_LT(sent.size(), 8192u);
  ExpectSameRows(sysop, callerScreen());
  ExpectChartCells(callerScreen());
  EXPECT_TRUE(sysop.Shows(11, 1, " 3 QFP"));
  EXPECT_EQ(sysop.screen().At(11, 4).attr, 0x30);  // the abbreviation of the company held
  EXPECT_EQ(sysop.screen().RowText(11).substr(31, 8), "held 250") << sysop.Dump();

  visit.Keys("3" + kEnter);
  ASSERT_TRUE(sysop.Shows(1, 35, "PRICE CHART "));
  ASSERT_TRUE(caller.WaitFor("to Continue", before + sent.size()));
  EXPECT_NE(sysop.screen().RowText(2).find("   paid 18"), std::string::npos) << sysop.Dump();
  EXPECT_TRUE(sysop.Shows(22, 2, "\xdb rose"));
  EXPECT_NE(sysop.screen().RowText(22).find("you paid (average)"), std::string::npos);
  ExpectSameRows(sysop, callerScreen());
  visit.Keys(kEnter);
  ASSERT_TRUE(sysop.Shows(1, 60, "Market day 30 of 31"));
  visit.Keys("q" + kEnter);  // a command key and Enter, as at the command prompt
  ASSERT_TRUE(sysop.Shows(1, 0, "Your final score is "));
  visit.Keys(kEnter);
  ASSERT_TRUE(sysop.Shows(11, 17, "Would you like to see the Top Ten List? [Y/n] > "));
  visit.Keys("n");
  EXPECT_EQ(visit.WaitForExit(), 0) << sysop.Dump();
}

INSTANTIATE_TEST_SUITE_P(Cp437AndUtf8, ChartsOfAWholePlay, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Utf8" : "Cp437"; });

}  // namespace
