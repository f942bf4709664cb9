/*
 * Ends visits through EndCall and ErrorTrap and checks what is left on the screen, on the remote
 * link and on disk. Each test builds its own TestVisit; the remote ones then fill in the CallState
 * fields that steer the farewell and the drop file before the call is ended. The log and DOOR.SYS
 * are sought by relative name, so the fixture's fresh directory has to be in place first.
 */
#include "door/call_end.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "door/error_trap.h"
#include "platform/dos_path.h"
#include "platform/line_reader.h"
#include "tests/support/test_visit.h"
#include "tests/support/working_dir.h"

namespace bourse::door {
namespace {

using testing::TestVisit;

// Runs each test in a fresh game directory.
class CallEndTest : public ::testing::Test {
 protected:
  testing::WorkingDirectory dir_{"bourse-call-end"};
};

// Rows count from 1 to 25 and are searched one at a time, so a text that runs over two rows is not
// found.
bool ScreenHas(TestVisit& t, const std::string& text) {
  for (int r = 1; r <= 25; ++r) {
    if (t.Row(r).find(text) != std::string::npos) return true;
  }
  return false;
}

TEST_F(CallEndTest, ALocalVisitOnlySaysItReturns) {
  TestVisit t;
  EndCall(t.v(), "Y");
  EXPECT_TRUE(ScreenHas(t, "Returning you to DOS"));
  EXPECT_FALSE(ScreenHas(t, "Thank you"));
}

TEST_F(CallEndTest, FarewellIsCentredWithAnsiAndPaddedWithout) {
  TestVisit t({.remote = true, .args = {"bourse.cfg"}});
  CallState& cs = t.v().cs();
  cs.productName = "Bourselot!";
  cs.bbsName = " Test BBS ";
  cs.dropFileKind = DropKind::ChainTxt;
  EndCall(t.v(), "y");
  EXPECT_TRUE(ScreenHas(t, "Thank you for using Bourselot!"));
  // Only the fixed start of the wait line is sought, so the blanks around this board name do not
  // matter here.
  EXPECT_NE(t.link().Sent().find("Please wait while "), std::string::npos);
  EXPECT_FALSE(t.link().IsOpen());

  TestVisit plain({.remote = true, .args = {"bourse.cfg"}});
  plain.v().cs().ansi = false;
  plain.v().cs().productName = "Bourselot!";
  plain.v().cs().bbsName = "Test BBS";
  plain.v().cs().dropFileKind = DropKind::GtuserBbs;
  EndCall(plain.v(), "Y");
  // (80 - 30) / 2 = 25 blanks before the thanks; (80 - 35) / 2 = 22.5 -> 22 before the wait line.
  EXPECT_NE(
      plain.link().Sent().find("\r\n" + std::string(25, ' ') + "Thank you for using Bourselot!"),
      std::string::npos);
  // The line break in the search above pins the thanks to exactly 25 blanks; this one asks for at
  // least 22.
  EXPECT_NE(plain.link().Sent().find(std::string(22, ' ') + "Please wait while Test BBS reloads."),
            std::string::npos);
}

// A drop file whose reader began and failed (or that was never found) is
// left as the board wrote it, without a screen about writing it.
TEST_F(CallEndTest, ADropFileNeverReadWholeIsNotWrittenBack) {
  TestVisit t({.remote = true, .args = {"bourse.cfg"}});
  t.v().cs().dropFileKind = DropKind::DoorSys;
  t.v().cs().dropFilePath = "DOOR.SYS";
  EndCall(t.v(), "N");
  EXPECT_FALSE(ScreenHas(t, "Error writing System File!!"));
  // The directory starts without the file, so finding it here would mean EndCall wrote one.
  EXPECT_FALSE(platform::FileExists("DOOR.SYS"));
  EXPECT_EQ(t.link().Sent().find("Thank you"), std::string::npos);
  EXPECT_FALSE(t.link().IsOpen());
}

TEST_F(CallEndTest, TheErrorTrapLogsItsLineAndEnds) {
  EXPECT_EQ(ErrorTrapLogLine(53, 0, "12-20-2026", "14:05:09"),
            "Lintel: ERROR #  53  in Line 0  ON 12-20-2026 AT 14:05:09");
  EXPECT_EQ(platform::ErrorMessage(99), "Undefined error");
  EXPECT_EQ(platform::ErrorMessage(platform::kDiskFull), "Disk Full");
  // 31 is 16 + 15: the 16 becomes the blink bit, giving 128 + 4 * 16 + 15 = 207, the attribute
  // counted below.
  EXPECT_EQ(MakeAttribute(31, 4), 207);
  TestVisit t;
  EXPECT_EQ(t.RunToEnd([&] { ErrorTrap(t.v(), 99, 0); }), VisitEnd::Trapped);
  EXPECT_TRUE(ScreenHas(t, "Undefined error"));
  int bigLetterCells = 0;
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const platform::Cell& cell = t.v().model().At(r, c);
      if (cell.ch == '#' && cell.attr == 207) {
        EXPECT_TRUE(r >= 8 && r <= 15 && c >= 20 && c <= 67) << r << "," << c;
        ++bigLetterCells;
      }
    }
  }
  // The box check above passes when nothing is drawn at all; this count rules that out.
  EXPECT_GT(bigLetterCells, 60);
  EXPECT_EQ(t.RunToEnd([&] { ErrorTrap(t.v(), 53, 30); }), VisitEnd::Trapped);
  EXPECT_EQ(platform::ReadLines(kErrorLog).size(), 2u);
  // Entry 1 is the second trap's, so the log was appended to; 32 characters stop just before the
  // date and time, which vary.
  EXPECT_EQ(platform::ReadLines(kErrorLog)[1].substr(0, 32), "Lintel: ERROR #  53  in Line 30 ");
}

}  // namespace
}  // namespace bourse::door
