#include "door/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/clock_routines.h"
#include "door/display.h"
#include "door/status_lines.h"
#include "tests/support/test_visit.h"

namespace bourse::door {
namespace {

using testing::TestVisit;

TEST(InputLine, AutoReturnFinishesAtTheFirstKeyAndTheFullLineRings) {
  TestVisit t({.remote = true});
  t.TypeAt(1, "ab\r");
  EXPECT_EQ(InputLine(t.v(), {.maxLen = 1, .autoReturn = true, .echo = false}).text, "a");

  TestVisit full({.remote = true});
  full.TypeAt(1, "ab\r");
  EXPECT_EQ(InputLine(full.v(), {.maxLen = 1, .autoReturn = false, .echo = true}).text, "a");
  EXPECT_NE(full.link().Sent().find('\a'), std::string::npos);
}

TEST(InputLine, ZeroLengthWithoutAutoReturnTakesNothing) {
  TestVisit t({.remote = true});
  t.TypeAt(1, "xy\r");
  EXPECT_EQ(InputLine(t.v(), {.maxLen = 0, .autoReturn = false}).text, "");
}

TEST(InputLine, LocalAndRemoteKeysBothEditTheLine) {
  TestVisit t({.remote = true});
  t.KeyAt(1, "A");
  t.TypeAt(2, "bc");
  t.KeyAt(3, "\x08");
  t.TypeAt(4,
           "\x7f\x01\xff"
           "d\r");
  // DEL is Backspace as BS is; no other control byte, nor 255, enters the line.
  EXPECT_EQ(InputLine(t.v(), {.maxLen = 20, .prompt = "? ", .row = 5, .col = 1}).text, "Ad");
}

platform::KeyText Extended(uint8_t scanCode) {
  return platform::KeyText{'\0', static_cast<char>(scanCode)};
}

// A sysop's key and a caller's byte in the same pass, over the line as it
// stands: the sysop's key is taken first; the caller's byte is taken too
// unless the sysop's key finished the line, and then it waits for the next
// answer. Nothing typed by either side is dropped, and no hot key is lost.
TEST(InputLine, TwoInputsOfOnePassAreBothTakenOrWaitForTheNextAnswer) {
  namespace scan = platform::scan;
  struct Case {
    const char* what;
    std::string before;  // the line as it stands, typed by the caller earlier
    platform::KeyText sysop;
    std::string caller;
    int maxLen = 10;
    bool autoReturn = false;
    bool inChat = false;
    std::vector<std::string> answers;  // "<chat ended>" for the sysop's Escape
    VisitEnd end = VisitEnd::KeyboardIdle;
    int16_t timeAdjust = 0;
  };
  const Case cases[] = {
      {"two letters", "ab", "S", "c", 10, false, false, {"abScz"}},
      {"sysop's Enter, caller's letter", "ab", "\r", "c", 10, false, false, {"ab", "cz"}},
      {"sysop's letter, caller's Enter", "ab", "S", "\r", 10, false, false, {"abS", "z"}},
      {"both Enter", "ab", "\r", "\r", 10, false, false, {"ab", "", "z"}},
      {"sysop's Enter on an empty line", "", "\r", "c", 10, false, false, {"", "cz"}},
      {"sysop's Backspace, caller's letter", "ab", "\b", "c", 10, false, false, {"acz"}},
      {"caller's Backspace, sysop's letter", "ab", "S", "\x7f", 10, false, false, {"abz"}},
      {"the sysop's letter fills the line", "ab", "S", "c", 3, true, false, {"abS", "cz"}},
      {"the caller's letter fills the line", "ab", "", "c", 3, true, false, {"abc", "z"}},
      {"F8, caller's Enter",
       "ab",
       Extended(scan::kF8),
       "\r",
       10,
       false,
       false,
       {},
       VisitEnd::SysopHangUp},
      {"F8, caller's letter",
       "",
       Extended(scan::kF8),
       "c",
       10,
       false,
       false,
       {},
       VisitEnd::SysopHangUp},
      {"Up, caller's Enter",
       "ab",
       Extended(scan::kUp),
       "\r",
       10,
       false,
       false,
       {"ab", "z"},
       VisitEnd::KeyboardIdle,
       -5},
      {"Escape in a chat, caller's letter",
       "ab",
       "\x1b",
       "c",
       0,
       true,
       true,
       {"<chat ended>", "cz"}},
  };
  for (const Case& c : cases) {
    TestVisit t({.remote = true});
    t.v().cs().inChat = c.inChat;
    if (!c.before.empty()) t.TypeAt(0.5, c.before);
    if (!c.sysop.empty()) t.KeyAt(1, c.sysop);
    t.TypeAt(1, c.caller);
    t.TypeAt(2, "z\r");
    std::vector<std::string> answers;
    const VisitEnd end = t.RunToEnd([&] {
      for (;;) {
        const Answer a = InputLine(t.v(), {.maxLen = c.maxLen, .autoReturn = c.autoReturn});
        answers.push_back(a.end == InputEnd::ChatEnded ? "<chat ended>" : a.text);
        t.v().cs().inChat = false;
      }
    });
    EXPECT_EQ(end, c.end) << c.what;
    EXPECT_EQ(answers, c.answers) << c.what;
    EXPECT_EQ(t.v().cs().timeAdjust, c.timeAdjust) << c.what;
  }
}

TEST(InputLine, PromptTimeOutEndsTheAnswerEvenWhileTyping) {
  TestVisit t({.remote = true});
  for (int s = 10; s < 300; s += 10) t.TypeAt(s, "x");
  const Answer answer = InputLine(t.v(), {.maxLen = 100, .timeout = 240});
  EXPECT_EQ(answer.end, InputEnd::TimedOut);
  EXPECT_EQ(answer.text, "");
  EXPECT_EQ(t.v().SecondsOfDay() - (14 * 3600 + 5 * 60 + 9), 241);
}

TEST(InputLine, BackspaceOverAWrapRestoresThePreviousLine) {
  TestVisit t;
  CallState& cs = t.v().cs();
  cs.cursorRow = 3;
  cs.cursorCol = 1;
  std::string first(75, 'a');
  first += " tail";  // 80 characters: the echo of the last one reaches column 80
  double at = 1;
  for (char c : first) t.KeyAt(at += 0.01, std::string(1, c));
  for (int i = 0; i < 5; ++i) t.KeyAt(at += 0.01, "\x08");  // "tail" and then the space back
  t.KeyAt(at += 0.01, "!");
  t.KeyAt(at += 0.01, "\r");
  EXPECT_EQ(InputLine(t.v(), {.maxLen = 0, .autoReturn = true, .echo = true}).text,
            std::string(75, 'a') + "!");
  EXPECT_EQ(t.Row(3), std::string(75, 'a') + "!");
}

// An idle caller's line is reset (closed, and opened again two seconds
// later) in the windows after 50 and 110 seconds only when it has a modem
// to reset; standard I/O, sockets and ptys stay open, and the wait sleeps
// through the windows.
TEST(CheckTime, TheIdleResetReopensOnlyALineWithAModem) {
  for (const bool modem : {true, false}) {
    TestVisit t({.remote = true});
    t.link().SetModem(modem);
    t.TypeAt(120, "x\r");
    EXPECT_EQ(InputLine(t.v(), {.maxLen = 5}).text, "x") << modem;
    EXPECT_TRUE(t.link().IsOpen()) << modem;
    if (modem) {
      EXPECT_GT(t.link().OpenCount(), 2);
    } else {
      EXPECT_EQ(t.link().OpenCount(), 1);
      EXPECT_LE(t.waiter().waits(), 6) << "the status refreshes and the caller's key";
    }
  }
}

TEST(CheckTime, KeyboardIdlenessEndsTheVisitWithItsMessage) {
  struct Case {
    int16_t timeout;
    const char* figures;
  } cases[] = {{240, "4.0"}, {90, "1.50"}, {61, "1.1"}, {30, "5.0"}};
  for (const auto& c : cases) {
    TestVisit t;
    t.v().cs().keyboardTimeout = c.timeout;
    EXPECT_EQ(t.RunToEnd([&] { (void)InputLine(t.v(), {.maxLen = 5}); }), VisitEnd::KeyboardIdle);
    std::string want = std::string("Keyboard timeout after ") + c.figures + " minutes . . .";
    bool found = false;
    for (int r = 1; r <= 23; ++r) found = found || t.Row(r).find(want) != std::string::npos;
    EXPECT_TRUE(found) << want;
  }
}

TEST(CheckTime, TheVisitEndsWithUnderTwoMinutesLeft) {
  TestVisit t;
  t.v().cs().minutesAllowed = 1;
  EXPECT_EQ(t.RunToEnd([&] { (void)InputLine(t.v(), {.maxLen = 5}); }), VisitEnd::TimeUp);
  bool found = false;
  for (int r = 1; r <= 23; ++r)
    found = found || t.Row(r).find("Sorry, but your time has expired!") != std::string::npos;
  EXPECT_TRUE(found);
}

// An idle caller's minutes are counted again at every status refresh, so the
// time runs out at a prompt nobody answers, not only between keys.
TEST(CheckTime, AnIdleCallersTimeRunsOutAtAPromptNobodyAnswers) {
  TestVisit t;
  CallState& cs = t.v().cs();
  cs.startMinute = MinuteOfDay(t.v().TimeText());
  cs.logonMinute = cs.startMinute;
  cs.minutesAllowed = 4;
  cs.keyboardTimeout = 900;
  const auto start = t.clock().Steady();
  EXPECT_EQ(t.RunToEnd([&] { (void)InputLine(t.v(), {.maxLen = 5}); }), VisitEnd::TimeUp);
  EXPECT_LE(t.clock().Steady() - start, std::chrono::minutes(4));
}

TEST(CheckTime, AStartInTheLastHalfSecondOfAMinuteLeavesTheWholeAllowance) {
  TestVisit t({.start = {2026, 12, 20, 22, 21, 59, 60, 0}});
  CallState& cs = t.v().cs();
  cs.startMinute = MinuteOfDay(t.v().TimeText());  // 22:22, the time text rounds up
  cs.logonMinute = cs.startMinute;
  ComputeTimeFigures(t.v());
  EXPECT_EQ(cs.minutesLeft, 999);
  EXPECT_EQ(cs.minutesOn, 0);
}

TEST(CarrierLost, EndsARemoteVisitAtTheNextStep) {
  TestVisit t({.remote = true});
  t.link().DropCarrier();
  EXPECT_EQ(t.RunToEnd([&] { (void)InputLine(t.v(), {.maxLen = 5}); }), VisitEnd::CarrierLost);
  EXPECT_NE(t.Row(10).find("Carrier lost ..."), std::string::npos);
}

TEST(ClockRoutines, HmsTextAndBack) {
  EXPECT_EQ(HmsText(3725), "01:02:05");
  EXPECT_EQ(HmsSeconds("01:02:05"), 3725);
  EXPECT_EQ(Elapsed("23:59:00", "00:01:30"), "00:02:30");
  EXPECT_EQ(MinuteOfDay("14:05"), 845);
}

}  // namespace
}  // namespace bourse::door
