/*
 * Drives the sysop's side of a visit: the two status lines, the key legend, the hot keys, the
 * chat, the shell and the repainting of a saved screen. Nearly all tests run on a simulated visit,
 * where TypeAt queues the caller's bytes and KeyAt the sysop's keys at seconds after the start,
 * and a waiting call such as InputLine then works through them as the clock moves. Results are
 * read from the call state, from the model of the sysop's screen and from the bytes sent to the
 * caller, which CallerScreen turns back into a screen. One shell test uses a pseudo-terminal and a
 * real child process instead.
 */
#include "door/console.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "door/display.h"
#include "door/input.h"
#include "door/status_lines.h"
#include "platform/keys.h"
#include "platform/screen_model.h"
#include "platform/waiter.h"
#include "tests/support/pty_pair.h"
#include "tests/support/test_visit.h"

namespace bourse::door {
namespace {

using platform::ScreenModel;
using testing::TestVisit;
namespace scan = platform::scan;

// An 80-column row with texts placed at 1-based columns.
std::string Line(const std::map<int, std::string>& pieces) {
  std::string row(80, ' ');
  // The row stays 80 characters long only while each text ends by column 80; a longer text would
  // lengthen the string and fail the comparison for the wrong reason.
  for (const auto& [col, text] : pieces)
    row.replace(static_cast<size_t>(col - 1), text.size(), text);
  return row;
}

// An extended key as the keyboard delivers it: a zero byte, then the scan code. The braces build
// it byte by byte, since a C string would end at the zero.
std::string Ext(uint8_t scanCode) {
  return std::string{'\0', static_cast<char>(scanCode)};
}
// The same key as DispatchHotKey takes it, with the scan code in the high byte: 0x48 becomes
// 0x4800. A plain character such as 'a' has a zero high byte, so the two kinds cannot be confused.
uint16_t Code(uint8_t scanCode) {
  return static_cast<uint16_t>(scanCode << 8);
}

// A caller logged on at 14:00, the door started at 14:05 (the visit's clock
// starts at 14:05:09), nothing used yet.
void FillCaller(CallState& cs) {
  cs.nodeNumber = 3;
  cs.userName = "JOHN DOE";
  cs.productName = "Bourselot";
  cs.versionText = " 1.0";
  cs.logonTimeText = "14:00";
  cs.logonMinute = 14 * 60;
  // Minutes are counted from midnight, so this is 845, the minute the clock stands in. Minutes
  // left therefore equal minutesAllowed until a test moves the clock or presses a time key.
  cs.startMinute = 14 * 60 + 5;
  cs.lastCallDate = "12-19-2026";
  cs.securityLevel = 10;
  cs.timesOn = 5;
  cs.uploads = 3;
  cs.downloads = 4;
  cs.minutesAllowed = 100;
  cs.comPort = 1;  // the idle-time line resets reopen the same port
}

// Gives each test its own local visit with the caller filled in. The member t is built before the
// constructor's body runs, so its call state can be written there. Rows and columns are 1-based.
struct Console : ::testing::Test {
  Console() { FillCaller(t.v().cs()); }
  CallState& cs() { return t.v().cs(); }
  std::string Bytes(int row) { return t.v().model().RowBytes(row); }
  const platform::Cell& At(int row, int col) { return t.v().model().At(row, col); }
  TestVisit t;
};

TEST_F(Console, StatusLinesGolden) {
  StatusLines(t.v());
  // The node number has two columns, so a one-digit node is followed by a blank before the
  // bracket.
  EXPECT_EQ(Bytes(24),
            Line({{1, "3 (LOCAL) JOHN DOE"}, {33, "Bourselot 1.0"}, {71, "  5"}, {75, "14:00"}}));
  EXPECT_EQ(Bytes(25), Line({{1, "G"},
                             {3, "(12-19-2026)"},
                             {15, "Sec(0)=10"},
                             {27, "Times On= 5   Up:Dn=3:4"},
                             {60, "HOME=Help"},
                             {71, "100"},
                             {75, "14:05"}}));
  // The node and its blank in yellow on red, the rest black on white.
  EXPECT_EQ(At(24, 1).attr, 0x4E);
  EXPECT_EQ(At(24, 2).attr, 0x4E);
  EXPECT_EQ(At(24, 3).attr, 0x70);
  EXPECT_EQ(At(25, 80).attr, 0x70);
  // Back to the text window, the resting colour and the tracked position.
  const ScreenModel& m = t.v().model();
  // With the window ending at row 23, scrolling text cannot move the two bars in rows 24 and 25.
  EXPECT_EQ(m.WindowBottom(), 23);
  EXPECT_EQ(m.Attribute(), 0x0F);
  EXPECT_TRUE(m.CursorVisible());
  EXPECT_EQ(m.CursorRow(), cs().cursorRow);
}

TEST_F(Console, StatusLineVariants) {
  struct Case {
    int16_t node;
    int16_t allowed;
    int16_t timesOn;
    std::string user;
    std::string row24Start;
    // The 1-based column of the title. "3 (LOCAL) " and 30 letters fill columns 1 to 40, and two
    // blanks then put the title in column 43 instead of 33.
    int titleCol;
    std::string minutes;  // as shown from column 70
    std::string timesOnText;
  } cases[] = {
      {12, 999, 12, "JOHN DOE", "12(LOCAL) JOHN DOE", 33, " 999", "12"},
      {3, 1000, 1234, "JOHN DOE", "3 (LOCAL) JOHN DOE", 33, "1000", "1,234"},
      {3, 100, 12345, "JOHN DOE", "3 (LOCAL) JOHN DOE", 33, " 100", "12,345"},
      // A name running past the centred title's column pushes it two columns on.
      {3, 100, 150, std::string(30, 'N'), "3 (LOCAL) " + std::string(30, 'N'), 43, " 100", "150"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row24Start);
    // A fresh visit for each case, so that no longer text from the case before can remain in the
    // bars.
    TestVisit v;
    CallState& s = v.v().cs();
    FillCaller(s);
    s.nodeNumber = c.node;
    s.minutesAllowed = c.allowed;
    s.timesOn = c.timesOn;
    s.userName = c.user;
    StatusLines(v.v());
    const ScreenModel& m = v.v().model();
    EXPECT_EQ(m.RowBytes(24).substr(0, c.row24Start.size()), c.row24Start);
    // Starts two columns before the title to take in the blanks there: 2 blanks and the 13
    // characters of the title make 15. The 0-based offset is titleCol - 1 - 2.
    EXPECT_EQ(m.RowBytes(24).substr(static_cast<size_t>(c.titleCol - 3), 15), "  Bourselot 1.0");
    // Columns 70 to 73: the figure is set to the right in four places, so 100 has a blank before
    // it and 1000 fills the field.
    EXPECT_EQ(m.RowBytes(25).substr(69, 4), c.minutes);
    // Starts at column 27. The nine characters of the label, the figure and two blanks are
    // compared, so a longer count has to push what follows along rather than run into it.
    EXPECT_EQ(m.RowBytes(25).substr(26, 9 + c.timesOnText.size() + 2),
              "Times On=" + c.timesOnText + "  ");
    EXPECT_EQ(m.At(24, 2).attr, 0x4E);
    EXPECT_EQ(m.At(24, 3).attr, 0x70);
  }
}

TEST_F(Console, RemoteConnectionAndErrorCorrection) {
  // A visit with a caller on the line, used in place of the fixture's local one.
  TestVisit r({.remote = true});
  FillCaller(r.v().cs());
  r.v().cs().errorCorrecting = true;
  r.v().cs().ansi = false;
  StatusLines(r.v());
  // The connection's speed stands where a local visit shows LOCAL, with an E after it for error
  // correction.
  EXPECT_EQ(r.v().model().RowBytes(24).substr(0, 20), "3 (38400E) JOHN DOE ");
  // With ansi off the first column shows A, where the golden row has G.
  EXPECT_EQ(r.v().model().RowBytes(25)[0], 'A');
  EXPECT_EQ(r.link().Sent().find("JOHN"), std::string::npos) << "the caller never sees the bars";
}

TEST_F(Console, SysopNextFlagColumnOnlyForPcboardKinds) {
  struct Case {
    DropKind kind;
    std::string flag;
    char shown;
  } cases[] = {{DropKind::PcboardSys, "X", 'X'},
               {DropKind::UsersSys, "N", 'N'},
               {DropKind::PcboardSys, "", ' '},
               {DropKind::DoorSys, "X", ' '}};
  for (const auto& c : cases) {
    cs().dropFileKind = c.kind;
    cs().sysopNextFlag = c.flag;
    StatusLines(t.v());
    EXPECT_EQ(At(24, 74).ch, c.shown);
    // 0xF0 is 0x70 with the blink bit 0x80 added. Both PCBoard kinds blink the cell even when the
    // flag is empty and only a blank shows, while DoorSys ignores a flag that is set.
    EXPECT_EQ(At(24, 74).attr, c.kind == DropKind::DoorSys ? 0x70 : 0xF0);
  }
}

TEST_F(Console, NothingDrawnWhenScreenOffOrLinesOff) {
  // Each pass has just one reason not to draw: first the screen is off with the lines allowed,
  // then the screen is on with the lines switched off.
  for (bool screen : {false, true}) {
    TestVisit v;
    FillCaller(v.v().cs());
    v.v().cs().localScreen = screen;
    v.v().cs().statusLinesOff = screen;
    v.v().cs().minutesAllowed = 50;
    StatusLines(v.v());
    EXPECT_EQ(v.Row(24), "");
    EXPECT_EQ(v.Row(25), "");
    EXPECT_EQ(v.v().cs().minutesLeft, 50) << "the figures are computed all the same";
  }
}

TEST_F(Console, KeyLegendForBothKindsAndBackToStatusLines) {
  const std::string keys =
      "  F3=Print[N]  F4=Page[Y]  F5=Shell  F7=Alarm[N]  F8=Dump  F9=Display  F10=Chat ";
  cs().pageOn = true;
  ShowKeyLegend(t.v());
  EXPECT_TRUE(cs().legendShown);
  EXPECT_EQ(Bytes(24),
            "3  \x18 = Add Time     \x19 = Subtract Time     \x1a = Add Level     "
            "\x1b = Subtract Level  ");
  EXPECT_EQ(Bytes(25), keys);
  // The same call is a toggle: with the legend showing it puts the status lines back and clears
  // legendShown.
  ShowKeyLegend(t.v());
  EXPECT_FALSE(cs().legendShown);
  EXPECT_EQ(Bytes(25).substr(59, 9), "HOME=Help");

  cs().dropFileKind = DropKind::PcboardSys;
  cs().nodeNumber = 12;
  // The legend is off again at this point, so this call draws it, now with the two ALT keys and
  // shorter names to make room for them.
  ShowKeyLegend(t.v());
  EXPECT_EQ(Bytes(24),
            "12ALT-N = NEXT   ALT-X = DOS    \x18 = Time+   \x19 = Time-   "
            "\x1a = Level+   \x1b = Level- ");
}

TEST_F(Console, HotKeysChangeTheCallState) {
  // minutesLeft is worked out while the status lines are drawn, so it is read only after this
  // call.
  StatusLines(t.v());
  EXPECT_EQ(cs().minutesLeft, 100);
  struct Case {
    uint8_t key;
    int presses;
    // Counts as time used, so a negative figure is a gift. A press is worth five minutes: two of
    // Up give -10 and 100 + 10 = 110 left, one of Down gives 5 and 95 left.
    int16_t timeAdjust;
    int16_t minutesLeft;
    int32_t level;
    std::string row25MinutesLeft;
  } cases[] = {
      {scan::kUp, 2, -10, 110, 10, "110"},
      {scan::kDown, 1, 5, 95, 10, " 95"},
      {scan::kRight, 3, 0, 100, 13, "100"},
      {scan::kLeft, 1, 0, 100, 9, "100"},
  };
  for (const auto& c : cases) {
    TestVisit v;
    FillCaller(v.v().cs());
    // The status lines have not been drawn for this visit, so the key itself must work out the
    // figures and draw them. True means the key was taken; the false results below leave the key
    // to whoever is reading input.
    for (int i = 0; i < c.presses; ++i) EXPECT_TRUE(DispatchHotKey(v.v(), Code(c.key)));
    const CallState& s = v.v().cs();
    EXPECT_EQ(s.timeAdjust, c.timeAdjust);
    EXPECT_EQ(s.minutesLeft, c.minutesLeft);
    EXPECT_EQ(s.securityLevel, c.level);
    EXPECT_EQ(v.v().model().RowBytes(25).substr(70, 3), c.row25MinutesLeft);
    EXPECT_EQ(v.v().model().RowBytes(25).substr(14, 7 + std::to_string(c.level).size()),
              "Sec(0)=" + std::to_string(c.level));
  }
  EXPECT_FALSE(DispatchHotKey(t.v(), 'a'));
  EXPECT_FALSE(DispatchHotKey(t.v(), 27)) << "Escape outside a chat is no hot key";
}

TEST_F(Console, DownArrowCanUseUpTheTimeAndEndTheVisit) {
  // Six minutes less the five that the key takes leave 1, and with that one minute left the visit
  // already ends.
  cs().minutesAllowed = 6;
  t.KeyAt(1, Ext(scan::kDown));
  EXPECT_EQ(t.RunToEnd([&] { (void)InputLine(t.v(), {.maxLen = 5}); }), VisitEnd::TimeUp);
  EXPECT_EQ(cs().minutesLeft, 1);
  bool expired = false;
  // Looks through the whole text window, so the test does not depend on the row the message is put
  // in.
  for (int r = 1; r <= 23; ++r)
    expired |= t.Row(r).find("your time has expired") != std::string::npos;
  EXPECT_TRUE(expired);
}

TEST_F(Console, SwitchesToggleAndShowTheLegendWithTheirMarks) {
  struct Case {
    uint8_t key;
    // A pointer to member lets each case name the field its key switches, read below with .* from
    // that case's own visit.
    MinusOneFlag CallState::*flag;
    // The column between the brackets of the legend: two blanks, "F3=Print" and the bracket take
    // eleven, so the printer's mark is in 12.
    int col;
  } cases[] = {{scan::kF3, &CallState::printerOn, 12},
               {scan::kF4, &CallState::pageOn, 24},
               {scan::kF7, &CallState::alarmOn, 47}};
  for (const auto& c : cases) {
    TestVisit v;
    FillCaller(v.v().cs());
    StatusLines(v.v());
    // The status lines are showing here, so the switch must also bring up the legend, or the sysop
    // would not see the new mark.
    DispatchHotKey(v.v(), Code(c.key));
    EXPECT_TRUE(v.v().cs().*c.flag);
    EXPECT_TRUE(v.v().cs().legendShown);
    EXPECT_EQ(v.v().model().At(25, c.col).ch, 'Y');
    // Again with the legend showing: the legend stays, with the new mark.
    DispatchHotKey(v.v(), Code(c.key));
    EXPECT_FALSE(v.v().cs().*c.flag);
    EXPECT_EQ(v.v().model().At(25, c.col).ch, 'N');
    DispatchHotKey(v.v(), Code(scan::kHome));
    EXPECT_EQ(v.v().model().RowBytes(25).substr(59, 9), "HOME=Help");
  }
}

TEST_F(Console, SysopNextKeys) {
  cs().dropFileKind = DropKind::PcboardSys;
  cs().sysopNextFlag = " ";
  // ALT-X switches between X and a blank, and ALT-N replaces an X outright, so just one choice
  // holds at a time.
  DispatchHotKey(t.v(), Code(scan::kAltX));
  EXPECT_EQ(cs().sysopNextFlag, "X");
  EXPECT_EQ(At(24, 74).ch, 'X');
  DispatchHotKey(t.v(), Code(scan::kAltX));
  EXPECT_EQ(cs().sysopNextFlag, " ");
  DispatchHotKey(t.v(), Code(scan::kAltX));
  DispatchHotKey(t.v(), Code(scan::kAltN));
  EXPECT_EQ(cs().sysopNextFlag, "N");

  cs().dropFileKind = DropKind::DoorSys;
  // With DoorSys the key changes nothing, so the N chosen above stays.
  DispatchHotKey(t.v(), Code(scan::kAltX));
  EXPECT_EQ(cs().sysopNextFlag, "N");
}

TEST(ConsoleKeys, TheCallerCannotSendHotKeys) {
  TestVisit t({.remote = true});
  FillCaller(t.v().cs());
  // H, P and D are the scan codes of Up, Down and F10. The length 6 is needed because the string
  // would otherwise end at its first zero. From the caller's line the zeros are dropped and the
  // letters remain as typed text.
  t.TypeAt(1, std::string("\0H\0P\0D", 6) + "\r");
  EXPECT_EQ(InputLine(t.v(), {.maxLen = 10}).text, "HPD");
  EXPECT_EQ(t.v().cs().timeAdjust, 0);
  EXPECT_FALSE(t.v().cs().inChat);
}

TEST(ConsoleKeys, DumpEndsTheVisitWithTheFarewell) {
  TestVisit t({.remote = true, .args = {"BOURSE.CFG"}});
  FillCaller(t.v().cs());
  t.v().cs().dropFileKind = DropKind::DoorSys;
  t.v().cs().bbsName = "Test BBS";
  t.KeyAt(1, Ext(scan::kF8));
  // F8 comes while InputLine is waiting, and the visit ends from inside that call. The farewell
  // must already have gone out on the caller's line by then.
  EXPECT_EQ(t.RunToEnd([&] { (void)InputLine(t.v(), {.maxLen = 10}); }), VisitEnd::SysopHangUp);
  EXPECT_NE(t.link().Sent().find("Thank you for using"), std::string::npos);
  EXPECT_NE(t.link().Sent().find("Test BBS"), std::string::npos);
}

TEST_F(Console, F9BlanksTheSysopScreenAndBringsItBack) {
  Display(t.v(), "before", {.row = 5, .col = 1});
  StatusLines(t.v());
  DispatchHotKey(t.v(), Code(scan::kF9));
  EXPECT_FALSE(cs().localScreen);
  // All 25 rows are blank, the status lines included, and the cursor is hidden too.
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(t.Row(r), "") << r;
  EXPECT_FALSE(t.v().model().CursorVisible());
  Display(t.v(), "while off", {.row = 6, .col = 1});
  EXPECT_EQ(t.Row(6), "");

  DispatchHotKey(t.v(), Code(scan::kF9));
  EXPECT_TRUE(cs().localScreen);
  EXPECT_EQ(t.Row(5), "") << "earlier output is not redrawn";
  EXPECT_EQ(Bytes(25).substr(59, 9), "HOME=Help");
  // Switching the screen on also has to set the text window again, so that later output stays
  // above the bars.
  EXPECT_EQ(t.v().model().WindowBottom(), 23);
  Display(t.v(), "after", {.row = 7, .col = 1});
  EXPECT_EQ(t.Row(7), "after");
}

// The caller's screen as a terminal shows the bytes the door sent.
ScreenModel CallerScreen(const std::string& bytes) {
  // The model starts blank, so the bytes must begin at the start of the stream. A prefix gives the
  // screen as it stood at that moment, which is how the chat is looked at before it is repainted.
  ScreenModel m;
  m.Write(bytes);
  return m;
}

TEST(ConsoleChat, BothSidesTypeAndTheChatGivesItsMinutesBack) {
  TestVisit t({.remote = true});
  FillCaller(t.v().cs());
  CallState& cs = t.v().cs();
  Display(t.v(), "Market report", {.fg = 14, .row = 5, .col = 10});
  Display(t.v(), "Buy how many? ", {.fg = 13, .row = 19, .col = 2});
  // Typed before the chat starts, so the input is interrupted with "ab" already in it.
  t.TypeAt(0.5, "ab");
  t.KeyAt(1, Ext(scan::kF10));  // 14:05:10
  // The sysop types the H and the caller the rest, and both must land on the same chat line.
  t.KeyAt(2, "H");
  t.TypeAt(3, "i there\r");
  // 74 letters, a blank and a word of 7 make 82 characters, two more than a row holds, so the
  // whole last word moves to the next row.
  const std::string words = std::string(74, 'x') + " wrapped";  // past column 80
  double at = 100;
  // The 82 keys come a hundredth of a second apart, from 100.01 to 100.82, well before the
  // caller's Enter at 200.
  for (char c : words) t.KeyAt(at += 0.01, std::string(1, c));
  t.TypeAt(200, "\r");
  t.KeyAt(300, "!");
  t.KeyAt(421, "\x1b");  // 14:12:10: seven minutes of chat
  t.TypeAt(430, "\r");   // the press-Enter after the chat
  t.TypeAt(440, "c\r");
  // This one call works through the whole queue: the chat runs inside the waiting input, which
  // then takes the c and the Enter. The 14 characters of the question start in column 2, so the
  // field begins in column 16.
  EXPECT_EQ(InputLine(t.v(), {.maxLen = 10, .fg = 13, .row = 19, .col = 16}).text, "abc")
      << "the interrupted input goes on with its text";
  // Counted in clock minutes, from 14:05 to 14:12. The minus sign makes it time given back.
  EXPECT_EQ(cs.timeAdjust, -7);
  EXPECT_FALSE(cs.inChat);
  StatusLines(t.v());
  EXPECT_EQ(cs.minutesLeft, 100) << "seven minutes used, seven given back";

  const std::string& sent = t.link().Sent();
  EXPECT_NE(sent.find("Sysop CHAT active at 14:05"), std::string::npos);
  EXPECT_NE(sent.find("Sysop CHAT ended at 14:12"), std::string::npos);
  // During the chat, before it was repainted: both sides on one line, then the wrap.
  const size_t ended = sent.find("Sysop CHAT ended");
  ScreenModel chat = CallerScreen(sent.substr(0, ended));
  EXPECT_EQ(chat.RowText(1), "Sysop CHAT active at 14:05");
  EXPECT_EQ(chat.RowText(3), "Hi there");
  EXPECT_EQ(chat.RowText(4), std::string(74, 'x'));
  EXPECT_EQ(chat.RowText(5), "wrapped");
  EXPECT_EQ(chat.RowText(6), "!");

  // Afterwards the caller's screen and the sysop's show the saved screen again.
  ScreenModel caller = CallerScreen(sent);
  for (const ScreenModel* m : {&caller, &t.v().model()}) {
    EXPECT_EQ(m->RowText(5), "         Market report");
    EXPECT_EQ(m->RowText(19), " Buy how many? abc");
    EXPECT_EQ(m->At(5, 10).attr, 0x0E);
    EXPECT_EQ(m->At(19, 2).attr, 0x0D);
    // Rows 1, 3, 4 and 6 held chat text and must be blank again. Row 5 held the wrapped word and
    // has its report back.
    for (int r : {1, 3, 4, 6, 23}) EXPECT_EQ(m->RowText(r), "") << r;
  }
  EXPECT_EQ(t.Row(25).substr(59, 9), "HOME=Help");
}

TEST(ConsoleChat, SecondF10IsIgnoredAndScreenOffComesBackOff) {
  TestVisit t({.remote = true});
  FillCaller(t.v().cs());
  t.v().cs().localScreen = false;
  t.KeyAt(1, Ext(scan::kF10));
  t.KeyAt(2, Ext(scan::kF10));
  t.KeyAt(3, "\x1b");
  // The first Enter answers the prompt after the chat, the second ends the input itself.
  t.TypeAt(10, "\r");
  t.TypeAt(20, "\r");
  (void)InputLine(t.v(), {.maxLen = 10});
  const std::string& sent = t.link().Sent();
  // A second notice would make the first and the last place found differ.
  EXPECT_EQ(sent.find("CHAT active"), sent.rfind("CHAT active"));
  EXPECT_FALSE(t.v().cs().localScreen);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(t.Row(r), "") << r;
}

TEST(ConsoleChat, AChatPastMidnightStillGivesItsMinutesBack) {
  TestVisit t({.start = {2026, 12, 20, 23, 58, 0, 0, 0}, .remote = true});
  FillCaller(t.v().cs());
  // Replaces the 14:05 that FillCaller set, so the start agrees with this visit's clock.
  t.v().cs().startMinute = 23 * 60 + 58;
  t.KeyAt(1, Ext(scan::kF10));
  t.KeyAt(150, "x");
  // The chat runs from minute 1438 to minute 3 of the next day. The plain difference is -1435, and
  // a day's 1440 minutes added to it give the 5 to be returned.
  t.KeyAt(301, "\x1b");  // 00:03:01
  t.TypeAt(310, "\r");
  t.TypeAt(320, "\r");
  (void)InputLine(t.v(), {.maxLen = 10});
  EXPECT_EQ(t.v().cs().timeAdjust, -5);
}

TEST(ConsoleShell, TellsTheCallerRunsTheShellAndRepaints) {
  TestVisit t({.remote = true});
  FillCaller(t.v().cs());
  Display(t.v(), "Portfolio", {.fg = 11, .row = 4, .col = 3});
  t.v().cs().lastKeySecond = 1;
  t.TypeAt(200, "\r");
  bool ran = false;
  // The callback stands in for the shell, so the test can look at the screen in the middle of it:
  // the window is opened to all 25 rows and everything is blank.
  SysopShell(t.v(), [&] {
    ran = true;
    EXPECT_EQ(t.v().model().WindowBottom(), 25);
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(t.Row(r), "") << r;
    t.clock().AdvanceTo(t.After(120));  // two minutes away
  });
  EXPECT_TRUE(ran);
  // 14:07:09, the second the shell came back. Without this the sysop's two minutes away would
  // count as the caller's idle time.
  EXPECT_EQ(t.v().cs().lastKeySecond, 14 * 3600 + 5 * 60 + 9 + 120);
  const std::string& sent = t.link().Sent();
  const size_t away = sent.find("Sysop has exited to DOS ...");
  const size_t back = sent.find("I'm back. Thanks for waiting!");
  ASSERT_NE(away, std::string::npos);
  ASSERT_NE(back, std::string::npos);
  EXPECT_LT(away, back);
  EXPECT_EQ(CallerScreen(sent).RowText(4), "  Portfolio");
  EXPECT_EQ(t.Row(4), "  Portfolio");
  EXPECT_EQ(t.v().cs().cursorRow, 4);
  // "Portfolio" fills columns 3 to 11, so the cursor returns to 12, just behind it.
  EXPECT_EQ(t.v().cs().cursorCol, 12);
}

TEST(ConsoleShell, NoShellWithoutTheSysopsTerminal) {
  TestVisit t({.remote = true});
  FillCaller(t.v().cs());
  // The key is still taken as a hot key, but the caller is not told of a shell that does not
  // start.
  EXPECT_TRUE(DispatchHotKey(t.v(), Code(scan::kF5)));
  EXPECT_EQ(t.link().Sent(), "");
}

// A small program written for the test, removed afterwards.
class Script {
 public:
  // The process number keeps test programs running side by side apart. Two Scripts alive in one
  // process would share the same file.
  explicit Script(const std::string& body)
      : path_(std::filesystem::temp_directory_path() /
              ("console_test_" + std::to_string(getpid()) + ".sh")) {
    // The stream is a temporary, closed at the end of this statement. That matters because the
    // system can refuse to run a file that is still open for writing.
    std::ofstream(path_) << "#!/bin/sh\n" << body;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
  }
  ~Script() { std::filesystem::remove(path_); }
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// SHELL set for one test and put back after.
class ShellVariable {
 public:
  explicit ShellVariable(const std::string& value) {
    // Copied into a string at once, because the pointer from getenv may no longer hold the old
    // value after setenv.
    if (const char* old = std::getenv("SHELL")) old_ = old;
    setenv("SHELL", value.c_str(), 1);
  }
  ~ShellVariable() {
    // An empty optional means SHELL was not set at all, which differs from set but empty, so it is
    // removed rather than set to "".
    if (old_) {
      setenv("SHELL", old_->c_str(), 1);
    } else {
      unsetenv("SHELL");
    }
  }

 private:
  std::optional<std::string> old_;
};

TEST(ConsoleShell, F5RunsTheUsersShellWithTheTerminalInItsNormalMode) {
  testing::PtyPair pty = testing::OpenPtyPair();
  // stty writes a mode that is off with a minus sign, so the blank before icanon matches only when
  // line mode is on.
  Script script("stty -a | grep -q -- ' icanon' && echo cooked-mode\n");
  ShellVariable shell(script.path());

  auto link = std::make_unique<platform::MemoryLink>();
  // Taken before the link is moved into the visit. Only the pointer moves, so the reference is
  // good for as long as the visit lives.
  platform::MemoryLink& line = *link;
  line.OpenPort(1, 0, 8, 0, 0, 2);
  line.Type("\r");  // the caller answers the press-Enter at once
  // The waiter below is built from *clock, so it must be made before clock is moved into the
  // parts.
  auto clock =
      std::make_unique<platform::FakeClock>(platform::LocalTime{2026, 12, 20, 14, 5, 9, 0, 0});
  // A real wait: the shell's end wakes it.
  auto waiter = std::make_unique<platform::PollWaiter>(*clock);
  VisitParts parts{
      .clock = std::move(clock),
      .link = std::move(link),
      .keyboard = std::make_unique<platform::NoKeyboard>(),
      .waiter = std::move(waiter),
      .screen = std::make_unique<platform::LocalScreen>(),
      .args = {"LOCAL"},
  };
  // Only the number is captured and pty keeps the descriptor. As pty is declared before the visit,
  // it is closed after the visit has gone.
  const int terminalFd = pty.slave.get();
  parts.openSysopTerminal = [terminalFd]() -> std::optional<SysopTerminalParts> {
    std::optional<platform::RawTerminal> raw = platform::RawTerminal::Open(terminalFd);
    if (!raw) return std::nullopt;
    return SysopTerminalParts{std::move(*raw), std::make_unique<platform::NoKeyboard>(), nullptr};
  };
  Visit v(std::move(parts));
  v.OpenSysopTerminal();
  ASSERT_TRUE(v.HasSysopTerminal());
  FillCaller(v.cs());
  // This visit is not built by TestVisit, so the state for a caller in play is set by hand.
  v.cs().localScreen = v.cs().ansi = v.cs().colour = true;
  v.cs().connectText = "38400";
  v.cs().doorActive = true;
  v.cs().keyboardTimeout = 240;

  pty.Received();  // the raw mode's own opening
  EXPECT_TRUE(DispatchHotKey(v, Code(scan::kF5)));
  const std::string screen = pty.Received();
  EXPECT_NE(screen.find("cooked-mode"), std::string::npos) << screen;
  termios mode{};
  ASSERT_EQ(tcgetattr(pty.slave.get(), &mode), 0);
  EXPECT_EQ(mode.c_lflag & ICANON, 0u) << "raw again after the shell";
  EXPECT_NE(line.Sent().find("Sysop has exited to DOS ..."), std::string::npos);
  EXPECT_NE(line.Sent().find("I'm back. Thanks for waiting!"), std::string::npos);
}

TEST(ConsoleScreen, RestoreReplaysRunsOfColoursToBothScreens) {
  TestVisit t({.remote = true});
  FillCaller(t.v().cs());
  ScreenModel::Cells cells;
  cells.fill({' ', 0x07});
  auto put = [&](int row, int col, std::string_view text, uint8_t attr) {
    // col is the lambda's own copy and moves on with each character. Row 22, column 75 is cell 21
    // * 80 + 74 = 1754.
    for (char c : text)
      cells[static_cast<size_t>((row - 1) * 80 + col++ - 1)] = {static_cast<uint8_t>(c), attr};
  };
  put(1, 1, "Top", 0x1E);
  put(22, 75, "right", 0x0C);
  // Filling column 80 of the last window row is the hard case: a cursor that wrapped there would
  // scroll the window and move each row up.
  put(23, 1, std::string(80, '#'), 0x8A);  // a full, blinking bottom row
  put(24, 1, "status", 0x70);              // below the text window: not replayed
  RestoreScreen(t.v(), cells);
  ScreenModel caller = CallerScreen(t.link().Sent());
  for (const ScreenModel* m : {&caller, &t.v().model()}) {
    for (int r = 1; r <= 23; ++r) {
      for (int c = 1; c <= 80; ++c) {
        const platform::Cell& want = cells[static_cast<size_t>((r - 1) * 80 + c - 1)];
        // ASSERT stops at the first wrong cell, where EXPECT could report up to 23 * 80 = 1840 of
        // them.
        ASSERT_EQ(m->At(r, c).ch, want.ch) << r << "," << c;
        ASSERT_EQ(m->At(r, c).attr, want.attr) << r << "," << c;
      }
    }
  }
  // The first run in the colour of the first cell, then the change sent alone.
  const std::string& sent = t.link().Sent();
  // 0x1E is sent as 1;33;44, bright yellow on blue. "Top" ends in column 3, so the next run gets
  // its own position, 1;4, and the colour for 0x07.
  EXPECT_NE(sent.find("\x1b[1;1f\x1b[1;33;44mTop\x1b[0m\x1b[1;4f\x1b[0;37;40m \x1b[0m"),
            std::string::npos);
  EXPECT_EQ(t.Row(25).substr(59, 9), "HOME=Help");
}

}  // namespace
}  // namespace bourse::door
