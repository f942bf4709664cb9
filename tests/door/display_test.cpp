/*
 * Checks how text, colours and clearing reach both screens of a visit: the exact bytes sent to the
 * caller, and the cells of the sysop's screen model. Display, ClrScr, ClrEol, NewLines and
 * ClearRegion work on the visit's call state, whose ansi and colour flags choose the bytes and
 * whose tracked cursor is checked afterwards. The markup functions are also tried alone, since
 * they turn text and colour numbers into strings without a visit. The last tests time the question
 * that finds out whether the caller's terminal knows ANSI.
 */
#include "door/display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/markup.h"
#include "tests/support/test_visit.h"

namespace bourse::door {
namespace {

using testing::TestVisit;
using testing::TestVisitOptions;

const std::string E = "\x1b";

TEST(Display, SendsTheColouredMarkupStreamToARemoteCaller) {
  TestVisit t({.remote = true});
  Display(t.v(), "Reports ^DECREASED^ earnings!", {.fg = 14, .bg = 0, .row = 5, .col = 1});
  EXPECT_EQ(t.link().Sent(), E + "[5;1f" + E + "[1;33;40mReports " + E + "[0m" + E +
                                 "[1;31;40mDECREASED" + E + "[0m" + E + "[1;33;40m earnings!" + E +
                                 "[0m");
  // The 27 visible characters bring the cursor to 28; the two ^ markers take no column.
  EXPECT_EQ(t.v().cs().cursorCol, 28);
  EXPECT_EQ(t.Row(5), "Reports DECREASED earnings!");
}

TEST(Display, PlainTextWithoutAnsiAndNoColourWithoutColour) {
  TestVisit t({.remote = true});
  t.v().cs().ansi = false;
  Display(t.v(), "Pays `dividends` now", {.fg = 7, .row = 3, .col = 4});
  // Without ANSI neither position nor colour is sent, but the markers are still taken out.
  EXPECT_EQ(t.link().TakeSent(), "Pays dividends now");
  Display(t.v(), "", {.row = 2, .col = 2});
  EXPECT_EQ(t.link().TakeSent(), "");
  t.v().cs().ansi = true;
  t.v().cs().colour = false;
  Display(t.v(), "a ~b~", {.fg = 12, .row = 1, .col = 1});
  // With ANSI but no colour the position and the closing reset remain, and the marked letter gets
  // no code of its own.
  EXPECT_EQ(t.link().TakeSent(), E + "[1;1fa b" + E + "[0m");
  ClrScr(t.v(), 0);
  EXPECT_EQ(t.link().TakeSent(), E + "[1;37;40m" + E + "[2J");
}

// The sysop's screen shows each text in the colour Display was given,
// whatever the text before it left: blinking colours keep their shade.
TEST(Display, TheSysopsScreenShowsTheColourAsGivenBlinkingOrNot) {
  struct Case {
    int fg;
    bool blink;
    // The colour number with 0x80 added for blinking: 12 is 0x0C and blinks as 0x8C. As the text
    // before is bright white, a brightness left over from it would turn 7 into 0x0F.
    uint8_t attr;
  } cases[] = {
      {7, true, 0x87}, {12, true, 0x8C}, {2, true, 0x82}, {7, false, 0x07}, {14, false, 0x0E}};
  for (const Case& c : cases) {
    TestVisit t({.remote = true});
    Display(t.v(), "before", {.fg = 15, .bg = 0, .row = 9, .col = 1});
    Display(t.v(), "Out of Game", {.fg = c.fg, .bg = 0, .blink = c.blink, .row = 9, .col = 36});
    EXPECT_EQ(t.v().model().At(9, 36).attr, c.attr) << c.fg << (c.blink ? " blinking" : "");
    EXPECT_EQ(t.v().model().At(9, 1).attr, 0x0F);
  }
}

TEST(Display, ClampsAndCentres) {
  TestVisit t;
  CallState& cs = t.v().cs();
  Display(t.v(), "x", {.row = 30, .col = 95});
  EXPECT_EQ(cs.cursorRow, 23);
  // The x is written in column 80 and the tracked cursor stays there instead of going on to 81.
  EXPECT_EQ(cs.cursorCol, 80);
  Display(t.v(), std::string(30, 'a'), {.row = 2, .centre = true});
  // 30 letters start at (80 - 30) / 2 = 25. For 79 letters the same sum gives 0, which is raised
  // to column 1.
  EXPECT_EQ(t.v().model().At(2, 25).ch, 'a');
  Display(t.v(), std::string(79, 'b'), {.row = 3, .centre = true});
  EXPECT_EQ(t.v().model().At(3, 1).ch, 'b');
  // 81 letters do not fit in a row, so centring is given up and the text starts at the tracked
  // column.
  cs.cursorCol = 7;
  Display(t.v(), std::string(81, 'c'), {.row = 4, .centre = true});
  EXPECT_EQ(t.v().model().At(4, 7).ch, 'c');
}

TEST(Markup, ExpandsPairsPrefixesAndLeavesLoneMarkers) {
  // A marker counts only with its partner, and after the closing one comes a reset and the base
  // colour again. % makes the marked colour blink and * takes its brightness away, in either
  // order: %*@x@ gives 5;36;40. With % alone the bright code goes first, 1;37 and then 5;37.
  // Without a pair after them all these signs stay as text.
  struct Case {
    const char* text;
    const char* plain;
    std::string full;  // after the base prefix of bright white on black
  } cases[] = {
      {"a~b~c~d~", "abcd",
       "a" + E + "[0m" + E + "[1;34;40mb" + E + "[0m" + E + "[1;37;40mc" + E + "[0m" + E +
           "[1;34;40md" + E + "[0m" + E + "[1;37;40m"},
      {"one ~ tilde", "one ~ tilde", "one ~ tilde"},
      {"%*@x@", "x", E + "[0m" + E + "[5;36;40mx" + E + "[0m" + E + "[1;37;40m"},
      {"*%@x@", "x", E + "[0m" + E + "[5;36;40mx" + E + "[0m" + E + "[1;37;40m"},
      {"%}E}", "E", E + "[0m" + E + "[1;37;40m" + E + "[5;37;40mE" + E + "[0m" + E + "[1;37;40m"},
      {"*{y{", "y", E + "[0m" + E + "[0;33;40my" + E + "[0m" + E + "[1;37;40m"},
      {"5 * 3 % 2", "5 * 3 % 2", "5 * 3 % 2"},
  };
  for (const auto& c : cases) {
    MarkedText m = ExpandMarkup(c.text, 15, 0, false, true, true);
    EXPECT_EQ(m.plain, c.plain) << c.text;
    EXPECT_EQ(m.full, E + "[1;37;40m" + c.full) << c.text;
  }
}

TEST(Markup, MarkupOffShowsMarkersInTheBaseColour) {
  TestVisit t({.remote = true});
  Display(t.v(), "@x@", {.fg = 15, .row = 1, .col = 1, .markup = false});
  EXPECT_EQ(t.link().TakeSent(), E + "[1;1f" + E + "[1;37;40m@x@" + E + "[0m");
  // The same call without the switch: markup is on unless it is turned off.
  Display(t.v(), "@x@", {.fg = 15, .row = 1, .col = 1});
  EXPECT_NE(t.link().TakeSent().find("[1;36;40mx"), std::string::npos);
}

TEST(Markup, BlinkingPrefixes) {
  EXPECT_EQ(BlinkingPrefix(4, 0, true), E + "[5;31;40m");
  // 12 is 4 with brightness added. The bright code goes first, followed by the blinking one, while
  // 4 needs only the second.
  EXPECT_EQ(BlinkingPrefix(12, 0, true), E + "[1;31;40m" + E + "[5;31;40m");
  // Numbers beyond the range do not fail: 20 and 9 come out as bright white on black.
  EXPECT_EQ(ColourPrefix(20, 9, true), E + "[1;37;40m");
}

TEST(NewLines, PassingRow23AddsALineEndEachTime) {
  TestVisit t({.remote = true});
  t.v().cs().cursorRow = 22;
  t.v().cs().cursorCol = 9;
  NewLines(t.v(), 3);
  // Five line ends for three lines: the first goes from row 22 to 23, and the other two, which
  // would pass row 23, send two each. The tracked row stays at 23.
  EXPECT_EQ(t.link().Sent(), "\r\n\r\n\r\n\r\n\r\n");
  EXPECT_EQ(t.v().cs().cursorRow, 23);
  EXPECT_EQ(t.v().cs().cursorCol, 1);
}

TEST(ClrEol, PositionsTheCallerThenClearsAndRestoresTheLocalCursor) {
  TestVisit t({.remote = true});
  ClrEol(t.v(), 23, 1, 0);
  // Position and colour go out with an empty text before the erase and once more after it, so the
  // caller's cursor ends at 23,1 where it began. Row 24 is outside the text window and sends
  // nothing.
  EXPECT_EQ(t.link().TakeSent(), E + "[23;1f" + E + "[0;30;40m" + E + "[0m" + E + "[1;37;40m" + E +
                                     "[0K" + E + "[23;1f" + E + "[0;30;40m" + E + "[0m");
  ClrEol(t.v(), 24, 1, 0);
  EXPECT_EQ(t.link().TakeSent(), "");
}

TEST(ClrEol, ClearingRowTwentyThreeLeavesTheLocalScreenInPlace) {
  TestVisit t;
  ClrScr(t.v(), 0);  // draws the status lines: the local window is rows 1 to 23
  ASSERT_EQ(t.v().model().WindowBottom(), 23);
  Display(t.v(), "top", {.row = 1, .col = 1});
  Display(t.v(), "middle", {.row = 12, .col = 69});
  Display(t.v(), "bottom line", {.row = 23, .col = 1});
  // Clears up to column 80 of the last window row, where a cursor that wrapped would scroll the
  // window. Row 22 staying empty and the two upper texts keeping their rows show that it did not.
  ClrEol(t.v(), 23, 8, 0);
  EXPECT_EQ(t.Row(1), "top");
  EXPECT_EQ(t.Row(12), std::string(68, ' ') + "middle");
  EXPECT_EQ(t.Row(22), "");
  EXPECT_EQ(t.Row(23), "bottom");
}

TEST(ClearRegion, BlanksTheColumnsEndingAtTheRightColumn) {
  TestVisit t;
  Display(t.v(), std::string(78, 'x'), {.row = 8, .col = 1});
  // 44 columns ending at 78 begin at 78 - 44 + 1 = 35, which leaves 34 letters and puts the cursor
  // in 35. The result is the number of columns blanked: from column 10 leftwards there are only
  // 10, not 44.
  EXPECT_EQ(ClearRegion(t.v(), 8, 78, 44), 44);
  EXPECT_EQ(t.Row(8), std::string(34, 'x'));
  EXPECT_EQ(t.v().cs().cursorCol, 35);
  EXPECT_EQ(ClearRegion(t.v(), 9, 10, 44), 10);
}

// The probe ends once a whole cursor-position report is in, and otherwise
// waits its full pause (18/18.2 s a unit, two units) and decides on the
// bytes that came: an opening bracket among them means ANSI.
TEST(ProbeAnsi, EndsAtAWholeAnswerAndOtherwiseDecidesAfterTheFullPause) {
  struct Arrival {
    double at;
    std::string bytes;
  };
  struct Case {
    const char* what;
    std::vector<Arrival> typed;
    bool ansi;
    double endsAt;  // seconds after the start, to the millisecond
  };
  // Two units of 18 / 18.2 seconds, 1.978 to the millisecond.
  const double fullPause = 1.978;
  const Case cases[] = {
      {"a whole answer", {{0.5, "\x1b[12;40R"}}, true, 0.5},
      {"an answer in two pieces", {{0.2, "\x1b[12"}, {0.4, ";40R"}}, true, 0.4},
      {"an answer after other bytes", {{0.1, "x\x1b\x1b[1;1R"}}, true, 0.1},
      {"an answer without numbers", {{0.3, "\x1b[R"}}, true, 0.3},
      {"a partial answer", {{0.5, "\x1b[12;4"}}, true, fullPause},
      {"a broken answer", {{0.5, "\x1b[12x40R"}}, true, fullPause},
      {"a bracket alone", {{0.5, "["}}, true, fullPause},
      {"bytes without a bracket", {{0.5, "abc\r"}}, false, fullPause},
      {"a late answer", {{2.5, "\x1b[12;40R"}}, false, fullPause},
      {"no answer", {}, false, fullPause},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestVisit t({.remote = true});
    // Switched off first, so that only the probe can have set it.
    t.v().cs().ansi = false;
    for (const Arrival& a : c.typed) t.TypeAt(a.at, a.bytes);
    ProbeAnsi(t.v());
    EXPECT_EQ(static_cast<bool>(t.v().cs().ansi), c.ansi);
    // A whole answer ends the probe when its last byte arrives, at 0.4 for the one in two pieces.
    // The late answer is due only at 2.5, after the probe has given up.
    EXPECT_EQ(t.clock().Steady(), t.After(c.endsAt));
    EXPECT_EQ(t.link().Sent(), " \x1b[6n");
    EXPECT_FALSE(t.link().CharWaiting()) << "the probe leaves none of its answer behind";
  }
}

// What the caller types after a whole answer is not the probe's: it waits
// for the next read.
TEST(ProbeAnsi, LeavesWhatComesAfterTheAnswerToTheNextRead) {
  TestVisit t({.remote = true});
  t.TypeAt(0.1, "\x1b[1;1R");
  // Comes inside the full pause of 1.978 seconds, so a probe that went on waiting after the answer
  // would swallow it. The probe ends at 0.1, and the wait below lets the Enter arrive.
  t.TypeAt(0.6, "\r");
  ProbeAnsi(t.v());
  EXPECT_TRUE(t.v().cs().ansi);
  t.v().WaitUntil(t.After(1.0));
  ASSERT_TRUE(t.link().CharWaiting());
  EXPECT_EQ(t.link().ReadChar(), '\r');
}

}  // namespace
}  // namespace bourse::door
