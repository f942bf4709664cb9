// The sysop's console of the real program on a pty that is the sysop's
// terminal: the two status lines, the Up arrow's extra time, F9 blanking and
// restoring the local screen, and F8 ending the visit, with the farewell and
// the drop file written back when a DOOR.SYS describes the visit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/line_reader.h"
#include "tests/e2e/pty_door.h"
#include "tests/e2e/status_figures.h"

namespace {

using namespace bourse::e2e;
using bourse::platform::ScreenModel;

const std::string kRight = "\x1b[C";
const std::string kF9 = "\x1b[20~";

TEST(SysopConsole, StatusLinesUpArrowsAndTheScreenToggleOnALocalVisit) {
  GameDir dir;
  SysopTerminal t;
  const termios before = t.Mode();
  Door door(dir,
            {.args = {"LOCAL"}, .env = SysopEnvironment("7"), .controllingTerminal = t.slave()});
  ASSERT_TRUE(t.Shows(23, 27, "Press <ENTER> to Continue"));
  EXPECT_TRUE(t.Shows(24, 1, "1 (LOCAL) SysOp"));
  EXPECT_EQ(t.screen().At(24, 1).attr, 0x4E) << "the node number in yellow on red";
  EXPECT_EQ(t.screen().At(24, 3).attr, 0x70) << "the rest in black on white";
  EXPECT_TRUE(t.Shows(24, 31, "Bourselot! v3.00"));
  EXPECT_TRUE(t.Shows(25, 1, "G ("));
  EXPECT_TRUE(t.Shows(25, 60, "HOME=Help"));
  ASSERT_TRUE(t.Shows(25, 70, " 999"));

  // 999 minutes and ten more: four digits from column 70.
  const int minutes = AddTenMinutes(t);
  EXPECT_GE(minutes, 1000);
  EXPECT_TRUE(t.Shows(25, 70, std::to_string(minutes)));

  // F9: the local screen goes blank, status lines and all.
  ASSERT_TRUE(t.Send(kF9));
  ASSERT_TRUE(t.WaitFor([](const ScreenModel& s) { return RowsBlank(s, 1, 25); })) << t.Dump();
  EXPECT_FALSE(t.screen().CursorVisible());
  // F9 again: the status lines come back over a blank screen.
  ASSERT_TRUE(t.Send(kF9));
  ASSERT_TRUE(t.Shows(24, 1, "1 (LOCAL) SysOp"));
  EXPECT_TRUE(t.Shows(25, 70, std::to_string(minutes)));
  EXPECT_TRUE(RowsBlank(t.screen(), 1, 23)) << t.Dump();

  // F8 ends a local visit with the return to DOS.
  ASSERT_TRUE(t.Send(kF8));
  EXPECT_EQ(t.WaitForExit(door), 0) << t.Dump();
  EXPECT_TRUE(ScreenHolds(t.screen(), "Returning you to DOS")) << t.Dump();
  EXPECT_TRUE(SameTerminalMode(before, t.Mode()));
  EXPECT_FALSE(fs::exists(dir.path() / "LINTEL.ERR")) << ReadFile(dir.path() / "LINTEL.ERR");
}

TEST(SysopConsole, F8EndsADoorSysVisitWithTheFarewellAndWritesTheDropFileBack) {
  GameDir dir;
  dir.UseDoorSys("COM0:");  // a local connect: the sysop's terminal is the whole visit
  SysopTerminal t;
  const termios before = t.Mode();
  Door door(dir, {.env = SysopEnvironment("7"), .controllingTerminal = t.slave()});
  ASSERT_TRUE(t.Shows(23, 27, "Press <ENTER> to Continue"));
  // Node 3: the digit and one blank, then the connection and the caller.
  EXPECT_TRUE(t.Shows(24, 1, "3 (LOCAL) JOHN SMITH"));
  EXPECT_TRUE(t.Shows(25, 71, " 60"));

  // Ten more minutes and one security level up, then the dump key.
  EXPECT_GE(AddTenMinutes(t), 69);
  ASSERT_TRUE(t.Send(kRight));
  ASSERT_TRUE(t.Shows(25, 15, "Sec(0)=51"));
  ASSERT_TRUE(t.Send(kF8));
  EXPECT_TRUE(t.WaitFor([](const ScreenModel& s) {
    return ScreenHolds(s, "Thank you for using Bourselot!") &&
           ScreenHolds(s, "Please wait while Test BBS reloads.");
  })) << t.Dump();
  EXPECT_EQ(t.WaitForExit(door), 0) << t.Dump();
  EXPECT_TRUE(SameTerminalMode(before, t.Mode()));
  // The figure the status line showed last is the one the drop file gets.
  const int minutes = MinutesLeft(t.screen());

  // Written back: the new level and minutes left, the last call's date with dashes.
  std::vector<std::string> lines = DoorSysLines("COM0:");
  lines[14] = "51";
  lines[16] = "12-20-94";
  lines[18] = std::to_string(minutes);
  EXPECT_EQ(ReadFile(dir.path() / "DOOR.SYS"), CrLfText(lines));
  EXPECT_FALSE(fs::exists(dir.path() / "LINTEL.ERR")) << ReadFile(dir.path() / "LINTEL.ERR");
}

// A time left past any board's is the most a visit has, shown as that, and
// the play goes on instead of ending at once as a time that is up.
TEST(SysopConsole, ATimeLeftPastAnyRangeIsTheMostAndThePlayGoesOn) {
  GameDir dir;
  std::vector<std::string> lines = DoorSysLines("COM0:");
  lines[18] = "1e999";
  dir.UseDropFile("DOOR.SYS", CrLfText(lines));
  SysopTerminal t;
  Door door(dir, {.env = SysopEnvironment("7"), .controllingTerminal = t.slave()});
  ASSERT_TRUE(t.Shows(23, 27, "Press <ENTER> to Continue"));
  EXPECT_TRUE(t.Shows(25, 70, "9999"));
  ASSERT_TRUE(t.Send(kUp + kUp));  // no more than the most
  ASSERT_TRUE(t.Send("\r"));
  ASSERT_TRUE(t.WaitFor([](const ScreenModel& s) { return ScreenHolds(s, "Days left"); }))
      << t.Dump();
  EXPECT_EQ(MinutesLeft(t.screen()), 9999);
  ASSERT_TRUE(t.Send(kF8));
  EXPECT_EQ(t.WaitForExit(door), 0) << t.Dump();
  EXPECT_EQ(bourse::platform::SplitLines(ReadFile(dir.path() / "DOOR.SYS"))[18], "9999");
  EXPECT_FALSE(fs::exists(dir.path() / "LINTEL.ERR")) << ReadFile(dir.path() / "LINTEL.ERR");
}

}  // namespace
