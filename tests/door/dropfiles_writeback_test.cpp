// The text drop files written back: each fixture read, the door's changes
// made (minutes left, sysop switches), and the file compared line by line
// with what the BBS must get.
#include <gtest/gtest.h>

#include "door/dropfiles/callinfo_bbs.h"
#include "door/dropfiles/door_sys.h"
#include "door/dropfiles/dorinfo_def.h"
#include "door/dropfiles/sfdoors_dat.h"
#include "door/dropfiles/tribbs_sys.h"
#include "door/dropfiles/userinfo_dat.h"
#include "dropfiles_support.h"

namespace bourse::door::dropfiles {
namespace {

using testing::FixtureLines;
using testing::Join;
using testing::kMoment;
using testing::Split;

using Reader = void (*)(const std::vector<std::string>&, const Moment&, CallState&, DropFileSaved&);
using Writer = std::string (*)(const CallState&, const DropFileSaved&);

// One call as a reader leaves it: the reader fills both halves, and the writer takes both again.
// The tests change the state in between, so whatever they leave alone must come back from what was
// read.
struct Visit {
  CallState cs;
  DropFileSaved saved;
};

Visit ReadLines(Reader reader, const std::vector<std::string>& lines, const char* path = "") {
  Visit v;
  v.cs.dropFilePath = path;
  // The reader has to run before the next steps, because the connect text it stores decides
  // between a local and an opened line.
  reader(lines, kMoment, v.cs, v.saved);
  // What call start and the console leave behind.
  if (v.cs.connectText == "LOCAL") {
    v.cs.line.StartLocal();
  } else {
    v.cs.line.Opened();
  }
  // Set after the reader, so a minute count taken from the file is overwritten. A 33 in the
  // written file therefore shows that the writer used the call state and not the saved line.
  v.cs.minutesLeft = 33;
  return v;
}

// Compares the bytes as a whole first, endings included, then line by line so that a failure names
// the line. The size check must come before the loop, or a short result would be indexed past its
// end.
void ExpectLines(const std::string& written, const std::vector<std::string>& want) {
  ASSERT_TRUE(written.ends_with("\r\n"));
  EXPECT_EQ(written, Join(want));
  auto got = Split(written);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
}

// Keys are line numbers counted from 1, so {7, "Y"} replaces lines[6]. A number outside the file
// throws from at() instead of making the file longer. The lines are a copy, and the caller's own
// stay as they were.
std::vector<std::string> Changed(std::vector<std::string> lines,
                                 std::map<int, std::string> changes) {
  for (const auto& [n, text] : changes) lines.at(static_cast<size_t>(n - 1)) = text;
  return lines;
}

TEST(DoorSysWriteBack, ReturnsEveryLineWithTheDoorsChanges) {
  auto lines = FixtureLines("DOOR.SYS");
  Visit v = ReadLines(ReadDoorSys, lines);
  v.cs.printerOn = true;
  v.cs.pageOn = false;
  ExpectLines(WriteDoorSys(v.cs, v.saved),
              Changed(lines, {{7, "Y"}, {8, "N"}, {17, "12-20-94"}, {19, "33"}}));
}

TEST(DoorSysWriteBack, AFileOf31LinesComesBackWith32) {
  auto lines = FixtureLines("DOOR.SYS");
  lines.resize(31);
  Visit v = ReadLines(ReadDoorSys, lines);
  auto want = Changed(lines, {{17, "12-20-94"}, {19, "33"}});
  want.push_back("");
  ExpectLines(WriteDoorSys(v.cs, v.saved), want);
}

TEST(DoorSysWriteBack, TheFirstEmptyLineOf33To37EndsTheFile) {
  auto lines = Changed(FixtureLines("DOOR.SYS"), {{35, ""}});
  Visit v = ReadLines(ReadDoorSys, lines);
  auto want = Changed(lines, {{17, "12-20-94"}, {19, "33"}});
  want.resize(34);
  ExpectLines(WriteDoorSys(v.cs, v.saved), want);
}

TEST(DoorSysWriteBack, UserinfoValuesGoIntoTheDoorSys) {
  Visit v;
  ReadDoorSys(FixtureLines("DOOR.SYS"), kMoment, v.cs, v.saved);
  ReadUserinfoDat(FixtureLines("USERINFO.DAT"), kMoment, v.cs, v.saved);
  v.cs.minutesLeft = 33;
  auto want = Changed(
      FixtureLines("DOOR.SYS"),
      {{17, "12-20-94"}, {19, "33"}, {36, "BOURSE"}, {39, "GR"}, {43, "12/18/94"}, {44, "14:35"}});
  ExpectLines(WriteDoorSys(v.cs, v.saved), want);
}

TEST(CallinfoBbsWriteBack, ReturnsEveryLineWithTheDoorsChanges) {
  auto lines = FixtureLines("CALLINFO.BBS");
  Visit v = ReadLines(ReadCallinfoBbs, lines);
  v.cs.minutesOn = 12;
  ExpectLines(WriteCallinfoBbs(v.cs, v.saved), Changed(lines, {{5, "33"}, {9, "12"}}));
}

TEST(CallinfoBbsWriteBack, SpeedCodesGoBackAsCodes) {
  struct Case {
    const char* code;
    const char* written;
  } cases[] = {{"0", "0"}, {"4", "4"}, {"5", "5"}, {"6", "6"}, {"", ""}};
  for (const auto& c : cases) {
    auto lines = Changed(FixtureLines("CALLINFO.BBS"), {{2, c.code}});
    Visit v = ReadLines(ReadCallinfoBbs, lines);
    auto written = Split(WriteCallinfoBbs(v.cs, v.saved));
    ASSERT_EQ(written.size(), 36u);
    EXPECT_EQ(written[1], c.written) << c.code;
  }
}

TEST(CallinfoBbsWriteBack, AShortFileComesBackWith36Lines) {
  auto lines = FixtureLines("CALLINFO.BBS");
  lines.resize(20);
  Visit v = ReadLines(ReadCallinfoBbs, lines);
  auto written = Split(WriteCallinfoBbs(v.cs, v.saved));
  ASSERT_EQ(written.size(), 36u);
  EXPECT_EQ(written[28], "");   // the port as read: none
  EXPECT_EQ(written[34], "1");  // the node
}

// A number that isn't negative has a blank where the sign would stand: 33 becomes " 33", while -4
// fills that place with its minus.
TEST(DorinfoDefWriteBack, NumbersGetALeadingBlank) {
  auto lines = FixtureLines("DORINFO1.DEF");
  Visit v = ReadLines(ReadDorinfoDef, lines, "C:\\BBS\\DORINFO1.DEF");
  ExpectLines(WriteDorinfoDef(v.cs, v.saved), Changed(lines, {{11, " 10"}, {12, " 33"}}));

  v.cs.minutesLeft = -4;
  // Saved lines are keyed by line number. With 13 gone, the writer is expected to end the file one
  // line earlier, not to put an empty line there.
  v.saved.lines.erase(13);
  auto want = Changed(lines, {{11, " 10"}, {12, "-4"}});
  want.pop_back();
  ExpectLines(WriteDorinfoDef(v.cs, v.saved), want);
}

TEST(DorinfoDefWriteBack, ALocalVisitWritesCom0) {
  auto lines = Changed(FixtureLines("DORINFO1.DEF"), {{4, "COM0"}});
  Visit v = ReadLines(ReadDorinfoDef, lines, "C:\\BBS\\DORINFO1.DEF");
  EXPECT_EQ(Split(WriteDorinfoDef(v.cs, v.saved))[3], "COM0");
  v.cs.line = {};
  v.cs.line.Opened();
  v.saved.portText = "COM3";
  EXPECT_EQ(Split(WriteDorinfoDef(v.cs, v.saved))[3], "COM3");
}

TEST(SfdoorsDatWriteBack, Line16ComesBackAsRead) {
  auto lines = FixtureLines("SFDOORS.DAT");
  Visit v = ReadLines(ReadSfdoorsDat, lines);
  ExpectLines(WriteSfdoorsDat(v.cs, v.saved), Changed(lines, {{7, "33"}}));

  // An empty last line is dropped on writing, so the local file comes back one line shorter than
  // it was read.
  auto local = Changed(lines, {{5, "0"}, {21, "FALSE"}, {33, ""}});
  Visit l = ReadLines(ReadSfdoorsDat, local);
  auto want = Changed(local, {{7, "33"}});
  want.pop_back();
  ExpectLines(WriteSfdoorsDat(l.cs, l.saved), want);
}

TEST(TribbsSysWriteBack, BlanksOfSavedLinesStay) {
  auto lines = FixtureLines("TRIBBS.SYS");
  Visit v = ReadLines(ReadTribbsSys, lines);
  v.cs.ansi = false;
  // Only ANSI and the minutes were changed after the read. The other lines listed are values the
  // writer puts out anew, and the lines not listed must match the fixture to the byte, blanks
  // included.
  ExpectLines(
      WriteTribbsSys(v.cs, v.saved),
      Changed(lines,
              {{5, "N"}, {6, "N"}, {7, "33"}, {14, "19200"}, {16, "Y"}, {18, "JANE SYSOP"}}));

  auto local = Changed(lines, {{13, "0"}, {14, "0"}});
  Visit l = ReadLines(ReadTribbsSys, local);
  auto written = Split(WriteTribbsSys(l.cs, l.saved));
  EXPECT_EQ(written[12], "0");
  EXPECT_EQ(written[13], "0");
}

}  // namespace
}  // namespace bourse::door::dropfiles
