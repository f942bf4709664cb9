// The text drop-file readers: what each puts into CallState from its fixture,
// and the edge cases of each format.
#include <gtest/gtest.h>

#include "door/dropfiles/callinfo_bbs.h"
#include "door/dropfiles/chain_txt.h"
#include "door/dropfiles/door32_sys.h"
#include "door/dropfiles/door_sys.h"
#include "door/dropfiles/dorinfo_def.h"
#include "door/dropfiles/gtuser_bbs.h"
#include "door/dropfiles/sfdoors_dat.h"
#include "door/dropfiles/tribbs_sys.h"
#include "door/dropfiles/userinfo_dat.h"
#include "dropfiles_support.h"

namespace bourse::door::dropfiles {
namespace {

using testing::FixtureLines;
using testing::kMoment;

// The CallState fields the tests compare, as one printable row.
struct Seen {
  // The order of the members matters: SeenOf and the rows of the fixture test fill them by
  // position, and two neighbours of the same type could be swapped without an error from the
  // compiler.
  DropKind kind;
  std::string userName, firstName, lastName;
  int32_t securityLevel;
  int16_t minutesAllowed, timesOn;
  std::string lastCallDate, logonTimeText;
  int16_t logonMinute, minutesOn;
  int32_t uploads, downloads;
  int16_t userRecord, nodeNumber, comPort;
  std::string connectText, lockedSpeed;
  // The flags as the numbers they stand for.
  int16_t errorCorrecting, dropFileSaysLocal, ansi, colour, localScreen;
  bool operator==(const Seen&) const = default;
};

// Number() keeps the exact value of a flag, so a reader that stores 1 where -1 is expected fails
// the comparison, although both count as on.
Seen SeenOf(const CallState& c) {
  return {c.dropFileKind,
          c.userName,
          c.firstName,
          c.lastName,
          c.securityLevel,
          c.minutesAllowed,
          c.timesOn,
          c.lastCallDate,
          c.logonTimeText,
          c.logonMinute,
          c.minutesOn,
          c.uploads,
          c.downloads,
          c.userRecord,
          c.nodeNumber,
          c.comPort,
          c.connectText,
          c.lockedSpeed,
          c.errorCorrecting.Number(),
          c.dropFileSaysLocal.Number(),
          c.ansi.Number(),
          c.colour.Number(),
          c.localScreen.Number()};
}

// GoogleTest finds this function through the namespace of Seen and uses it when a comparison
// fails; without it the message would show raw bytes.
void PrintTo(const Seen& s, std::ostream* os) {
  *os << "kind " << int(s.kind) << " name '" << s.userName << "' first '" << s.firstName
      << "' last '" << s.lastName << "' sec " << s.securityLevel << " allowed " << s.minutesAllowed
      << " times " << s.timesOn << " date '" << s.lastCallDate << "' logon '" << s.logonTimeText
      << "' " << s.logonMinute << " on " << s.minutesOn << " up " << s.uploads << " down "
      << s.downloads << " rec " << s.userRecord << " node " << s.nodeNumber << " com " << s.comPort
      << " connect '" << s.connectText << "' locked '" << s.lockedSpeed << "' ec "
      << s.errorCorrecting << " dropFileSaysLocal " << s.dropFileSaysLocal << " ansi " << s.ansi
      << " colour " << s.colour << " screen " << s.localScreen;
}

using Reader = void (*)(const std::vector<std::string>&, const Moment&, CallState&, DropFileSaved&);

// Calls one reader on lines in memory with a fresh CallState, so no file is opened and nothing
// carries over between calls. The path matters where a reader draws on it, as DORINFO's does for
// the node number.
CallState Read(Reader reader, const std::vector<std::string>& lines, const std::string& path = "") {
  CallState cs;
  cs.dropFilePath = path;
  DropFileSaved saved;
  reader(lines, kMoment, cs, saved);
  return cs;
}

// Where a format has no logon time, the clock of kMoment supplies 14:20, which is minute 14 * 60 +
// 20 = 860. SFDOORS.DAT mixes the two: its text 1:0 comes from the file, its minute 860 from the
// clock. The port and node of GTUSER.BBS stay 0 here because they come from bourse.cfg, which the
// readers are not given.
TEST(DropFileReaders, EachFixtureFillsTheCallState) {
  struct Case {
    const char* fixture;
    Reader reader;
    const char* path;
    Seen want;
  } cases[] = {
      {"DOOR.SYS",
       ReadDoorSys,
       "C:\\BBS\\DOOR.SYS",
       {DropKind::DoorSys, "JOHN SMITH", "", "", 50, 60, 123, "12-20-94",
        "14:05",           845,          0,  10, 20, 42, 3,   2,
        "19200",           "38400",      -1, 0,  0,  -1, -1}},
      {"CALLINFO.BBS",
       ReadCallinfoBbs,
       "",
       {DropKind::CallinfoBbs,
        "JOHN SMITH",
        "",
        "",
        50,
        60,
        123,
        "12-19-94",
        "14:05",
        845,
        5,
        10,
        20,
        42,
        3,
        2,
        "9600",
        "38400",
        -1,
        0,
        0,
        -1,
        -1}},
      {"CHAIN.TXT",
       ReadChainTxt,
       "",
       {DropKind::ChainTxt,
        "JOHN SMITH",
        "",
        "",
        50,
        60,
        0,
        "12/19/94",
        "",
        0,
        5,
        10,
        20,
        0,
        1,
        2,
        "19200",
        "",
        0,
        0,
        0,
        -1,
        -1}},
      {"DORINFO1.DEF",
       ReadDorinfoDef,
       "C:\\BBS\\DORINFO1.DEF",
       {DropKind::DorinfoDef,
        "JOHN SMITH",
        "JOHN",
        "SMITH",
        10,
        60,
        1,
        "01-01-80",
        "14:20",
        860,
        0,
        0,
        0,
        0,
        1,
        2,
        "19200",
        "19200",
        0,
        0,
        0,
        -1,
        -1}},
      {"SFDOORS.DAT",
       ReadSfdoorsDat,
       "",
       {DropKind::SfdoorsDat,
        "JOHN SMITH",
        "JOHN",
        "",
        50,
        60,
        1,
        "12-21-26",
        "1:0",
        860,
        0,
        10,
        20,
        42,
        3,
        2,
        "19200",
        "",
        -1,
        0,
        -1,
        -1,
        -1}},
      {"TRIBBS.SYS",
       ReadTribbsSys,
       "",
       {DropKind::TribbsSys,
        "JOHN SMITH",
        "JOHN",
        "",
        50,
        60,
        1,
        "01-01-80",
        "14:20",
        860,
        0,
        0,
        0,
        42,
        3,
        2,
        "19200",
        "19200",
        -1,
        0,
        -1,
        0,
        -1}},
      {"GTUSER.BBS",
       ReadGtuserBbs,
       "",
       {DropKind::GtuserBbs,
        "JOHN SMITH",
        "JOHN",
        "SMITH",
        25,
        30,
        0,
        "12-19-94",
        "14:05",
        845,
        0,
        0,
        0,
        0,
        0,
        0,
        "19200",
        "2400",
        0,
        0,
        0,
        -1,
        -1}},
      {"DOOR32.SYS",
       ReadDoor32Sys,
       "",
       {DropKind::Door32Sys,
        "John Smith",
        "",
        "",
        50,
        60,
        1,
        "",
        "14:20",
        860,
        0,
        0,
        0,
        42,
        3,
        0,
        "38400",
        "",
        0,
        0,
        -1,
        -1,
        -1}},
  };
  for (const auto& c : cases) {
    // The whole row is compared at once, so a field that a reader should leave alone is checked as
    // well.
    EXPECT_EQ(SeenOf(Read(c.reader, FixtureLines(c.fixture), c.path)), c.want) << c.fixture;
  }
}

// The fixture with some of its lines replaced (line numbers from 1).
std::vector<std::string> With(const char* fixture, std::map<int, std::string> changes) {
  auto lines = FixtureLines(fixture);
  // at() throws when the fixture has no such line, so a wrong number in a test cannot pass
  // unnoticed.
  for (const auto& [n, text] : changes) lines.at(static_cast<size_t>(n - 1)) = text;
  return lines;
}

// Only COM1: to COM4: can name a port. Anything else, COM1 without its colon and COM5: among them,
// makes the call local with port 0, and the speed becomes LOCAL whatever the speed line says.
TEST(DoorSysReader, OnlyTheFormsWithTheColonAreRemotePorts) {
  struct Case {
    const char* port;
    int16_t comPort, dropFileSaysLocal;
    const char* connect;
  } cases[] = {
      {"COM4:", 4, 0, "19200"},
      {"COM0:", 0, 1, "LOCAL"},
      {"COM1", 0, 1, "LOCAL"},
      {"COM5:", 0, 1, "LOCAL"},
  };
  for (const auto& c : cases) {
    CallState cs = Read(ReadDoorSys, With("DOOR.SYS", {{1, c.port}}));
    EXPECT_EQ(cs.comPort, c.comPort) << c.port;
    // This flag stands for 1 when it is on, not for -1 like the others.
    EXPECT_EQ(cs.dropFileSaysLocal.Number(), c.dropFileSaysLocal) << c.port;
    EXPECT_EQ(cs.connectText, c.connect) << c.port;
  }
}

TEST(DoorSysReader, AShortFileTakesTheLogonTimeFromTheClock) {
  auto lines = FixtureLines("DOOR.SYS");
  lines.resize(31);
  CallState cs = Read(ReadDoorSys, lines);
  EXPECT_EQ(cs.logonTimeText, "14:20");
  EXPECT_EQ(cs.logonMinute, 860);
  EXPECT_FALSE(cs.errorCorrecting);
}

TEST(DoorSysReader, ShortLinesAndAnEmptyFileReadAsEmpty) {
  CallState cs = Read(ReadDoorSys, With("DOOR.SYS", {{17, "1"}, {44, "9"}}));
  // The date is put together from the left, middle and right of the line. A lone 1 is both its
  // left and its right with nothing between, which gives 1--1; an empty line gives just the two
  // dashes.
  EXPECT_EQ(cs.lastCallDate, "1--1");
  // An hour without minutes counts as the full hour: 9 * 60 = 540.
  EXPECT_EQ(cs.logonMinute, 540);
  CallState empty = Read(ReadDoorSys, {});
  // An empty port line is no remote port, so an empty file reads as a local call.
  EXPECT_EQ(empty.connectText, "LOCAL");
  EXPECT_EQ(empty.lastCallDate, "--");
}

// Code 5 is the local one. A code outside the list is kept as the speed text itself, and an empty
// line gives an empty speed, not a local call.
TEST(CallinfoBbsReader, SpeedCodes) {
  struct Case {
    const char* code;
    const char* connect;
    int16_t dropFileSaysLocal;
  } cases[] = {
      {"0", "2400", 0},  {"1", "300", 0}, {"2", "1200", 0}, {"4", "19200", 0},
      {"5", "LOCAL", 1}, {"6", "6", 0},   {"", "", 0},
  };
  for (const auto& c : cases) {
    CallState cs = Read(ReadCallinfoBbs, With("CALLINFO.BBS", {{2, c.code}}));
    EXPECT_EQ(cs.connectText, c.connect) << c.code;
    EXPECT_EQ(cs.dropFileSaysLocal.Number(), c.dropFileSaysLocal) << c.code;
  }
}

TEST(CallinfoBbsReader, LocalWordPortAndNodeLines) {
  CallState local = Read(ReadCallinfoBbs, With("CALLINFO.BBS", {{28, " local "}}));
  EXPECT_EQ(local.connectText, "LOCAL");
  // Unlike in DOOR.SYS, the colon after the port may be there or not.
  CallState colon = Read(ReadCallinfoBbs, With("CALLINFO.BBS", {{29, "COM3:"}}));
  EXPECT_EQ(colon.comPort, 3);
  EXPECT_FALSE(colon.dropFileSaysLocal);
  // Port 0 makes the call local, and a negative node number becomes 1.
  CallState noPort = Read(ReadCallinfoBbs, With("CALLINFO.BBS", {{29, "COM0"}, {35, "-2"}}));
  EXPECT_EQ(noPort.comPort, 0);
  EXPECT_EQ(noPort.connectText, "LOCAL");
  EXPECT_EQ(noPort.nodeNumber, 1);
  auto shortFile = FixtureLines("CALLINFO.BBS");
  shortFile.resize(30);
  CallState s = Read(ReadCallinfoBbs, shortFile);
  EXPECT_EQ(s.nodeNumber, 1);
  EXPECT_EQ(s.lockedSpeed, "");
  EXPECT_FALSE(s.errorCorrecting);
}

TEST(ChainTxtReader, BaudTextWithKbIsLocal) {
  CallState cs = Read(ReadChainTxt, With("CHAIN.TXT", {{20, "KB"}, {15, "0"}, {16, "90"}}));
  EXPECT_EQ(cs.connectText, "LOCAL");
  EXPECT_TRUE(cs.dropFileSaysLocal);
  EXPECT_EQ(cs.minutesAllowed, 1);
}

// The digit in the file name is the node, so DORINFO7.DEF gives 7. A name without a digit gives 1,
// with or without a directory in front.
TEST(DorinfoDefReader, NodeFromTheNameAndThePortAndBaudLines) {
  EXPECT_EQ(Read(ReadDorinfoDef, FixtureLines("DORINFO1.DEF"), "C:\\BBS\\DORINFO.DEF").nodeNumber,
            1);
  EXPECT_EQ(Read(ReadDorinfoDef, FixtureLines("DORINFO1.DEF"), "C:\\BBS\\DORINFO7.DEF").nodeNumber,
            7);
  EXPECT_EQ(Read(ReadDorinfoDef, FixtureLines("DORINFO1.DEF"), "DORINFO.DEF").nodeNumber, 1);

  // The speed is cut at a blank in the baud line. A line without one gives an empty speed, and
  // that alone does not make the call local.
  CallState noBlank = Read(ReadDorinfoDef, With("DORINFO1.DEF", {{5, "19200"}}));
  EXPECT_EQ(noBlank.connectText, "");
  EXPECT_FALSE(noBlank.dropFileSaysLocal);
  // COM0 makes the call local: both speeds become LOCAL, and the port is still set to 1, not 0.
  CallState com0 = Read(ReadDorinfoDef, With("DORINFO1.DEF", {{4, "COM0"}, {5, "19200"}}));
  EXPECT_EQ(com0.connectText, "LOCAL");
  EXPECT_EQ(com0.comPort, 1);
  EXPECT_EQ(com0.lockedSpeed, "LOCAL");
  // A port that is not recognised also falls back to 1.
  CallState other = Read(ReadDorinfoDef, With("DORINFO1.DEF", {{4, "COM9"}, {10, "0"}}));
  EXPECT_EQ(other.comPort, 1);
  EXPECT_FALSE(other.colour);
}

TEST(SfdoorsDatReader, LogonSecondsAndSpeed) {
  struct Case {
    const char* seconds;
    const char* logon;
  } cases[] = {{"3600", "1:0"}, {"33000", "9:10"}, {"0", "0:0"}, {"", "0:0"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Read(ReadSfdoorsDat, With("SFDOORS.DAT", {{15, c.seconds}})).logonTimeText, c.logon)
        << c.seconds;
  }
  CallState local = Read(ReadSfdoorsDat, With("SFDOORS.DAT", {{5, "0"}, {10, "false"}}));
  EXPECT_EQ(local.connectText, "LOCAL");
  EXPECT_FALSE(local.ansi);
  EXPECT_TRUE(Read(ReadSfdoorsDat, With("SFDOORS.DAT", {{10, "true"}})).ansi);
}

TEST(UserinfoDatReader, ReplacesTheDoorSysValues) {
  CallState cs;
  DropFileSaved saved;
  ReadDoorSys(FixtureLines("DOOR.SYS"), kMoment, cs, saved);
  ReadUserinfoDat(FixtureLines("USERINFO.DAT"), kMoment, cs, saved);
  EXPECT_EQ(cs.dropFileKind, DropKind::UserinfoDat);
  EXPECT_EQ(cs.connectText, "38400");
  EXPECT_EQ(cs.logonTimeText, "14:35");
  // 14 * 60 + 35 = 875, in place of the 845 that DOOR.SYS gave.
  EXPECT_EQ(cs.logonMinute, 875);
  EXPECT_EQ(cs.minutesAllowed, 45);
  EXPECT_TRUE(cs.errorCorrecting);
  // The saved lines of DOOR.SYS are changed as well, since DOOR.SYS is the file written back for
  // this kind.
  EXPECT_EQ(saved.lines[39], "GR");
  EXPECT_EQ(saved.lines[36], "BOURSE");
  EXPECT_EQ(saved.lines[43], "12/18/94");
}

TEST(TribbsSysReader, LinesKeepTheirBlanks) {
  CallState cs;
  DropFileSaved saved;
  ReadTribbsSys(FixtureLines("TRIBBS.SYS"), kMoment, cs, saved);
  // The blank at the end must survive, or writing the file back would change a line the game has
  // no part in.
  EXPECT_EQ(saved.lines[9], "SPRINGFIELD ");
  EXPECT_EQ(saved.lines[5], "N");
  EXPECT_EQ(cs.sysopName, "JANE SYSOP");
  // A speed of 0 and a locked speed of 0 each become LOCAL.
  CallState local = Read(ReadTribbsSys, With("TRIBBS.SYS", {{13, "0"}, {14, "0"}, {6, "N"}}));
  EXPECT_EQ(local.connectText, "LOCAL");
  EXPECT_EQ(local.lockedSpeed, "LOCAL");
  EXPECT_FALSE(local.ansi);
}

// The level is the letter's place in the row z to a, Z to A, 9 to 0, and then #. The b is 25th in
// its run and gives 25, B comes 26 later at 51, 0 ends the digits at 26 + 26 + 10 = 62, and #
// follows with 63.
TEST(GtuserBbsReader, PrivilegeLetters) {
  struct Case {
    char letter;
    int32_t level;
  } cases[] = {{'b', 25}, {'a', 26}, {'z', 1},  {'B', 51}, {'A', 52},
               {'Z', 27}, {'9', 53}, {'0', 62}, {'#', 63}};
  for (const auto& c : cases) {
    auto lines = FixtureLines("GTUSER.BBS");
    // The letter is the first character of the file's single line, so the rest of the fixture
    // stays as it is.
    lines[0][0] = c.letter;
    EXPECT_EQ(Read(ReadGtuserBbs, lines).securityLevel, c.level) << c.letter;
  }
}

TEST(GtuserBbsReader, WordsSpeedAndName) {
  // The blanks around the line are dropped before it is split at blanks, or the first word would
  // be empty. The lone semicolon comes out as a blank, so JANE is followed by two blanks and the
  // last name is a single blank.
  CallState cs = Read(ReadGtuserBbs, {"  B JANE ; x LOCAL TTY 12-19-94 20 90 14:19  "});
  EXPECT_EQ(cs.userName, "JANE  ");
  EXPECT_EQ(cs.lastName, " ");
  EXPECT_EQ(cs.connectText, "LOCAL");
  EXPECT_TRUE(cs.dropFileSaysLocal);
  EXPECT_FALSE(cs.colour);
  // The logon at 14:19 lies one minute before the 14:20 of kMoment, and that minute is taken off
  // the 20 allowed.
  EXPECT_EQ(cs.minutesAllowed, 19);
}

TEST(GtuserBbsReader, TooFewBlanksIsAnIllegalFunctionCall) {
  // The first line stops before the logon time, so one blank is missing; an empty line and a file
  // with no line at all must fail the same way.
  for (std::vector<std::string> lines : std::vector<std::vector<std::string>>{
           {"b JOHN SMITH x 2400 ANSI 12-19-94 60 45"}, {""}, {}}) {
    try {
      Read(ReadGtuserBbs, lines);
      ADD_FAILURE() << "no failure for " << (lines.empty() ? "no line" : lines[0]);
    } catch (const platform::Failure& f) {
      EXPECT_EQ(f.code(), platform::kIllegalFunctionCall);
    }
  }
}

TEST(Door32SysReader, LocalLineAndEmulation) {
  CallState local = Read(ReadDoor32Sys, With("DOOR32.SYS", {{1, "0"}, {10, "0"}}));
  EXPECT_EQ(local.connectText, "LOCAL");
  EXPECT_TRUE(local.dropFileSaysLocal);
  EXPECT_FALSE(local.ansi);
  EXPECT_FALSE(local.colour);
  CallState telnet = Read(ReadDoor32Sys, FixtureLines("DOOR32.SYS"));
  // The handle belongs to the link and is kept apart from the port, which stays 0 for this format.
  EXPECT_EQ(telnet.linkType, 2);
  EXPECT_EQ(telnet.linkHandle, 5);
}

TEST(Door32SysReader, WwivWritesTheTimeLeftInSeconds) {
  EXPECT_EQ(
      Read(ReadDoor32Sys, With("DOOR32.SYS", {{4, "WWIV 5.9.0"}, {9, "3600"}})).minutesAllowed, 60);
  EXPECT_EQ(Read(ReadDoor32Sys, With("DOOR32.SYS", {{4, "wwiv"}, {9, "59"}})).minutesAllowed, 0);
  EXPECT_EQ(Read(ReadDoor32Sys, With("DOOR32.SYS", {{4, "Mystic 1.10"}, {9, "58"}})).minutesAllowed,
            58);
}

// A time left past any board's (1e999, huge numbers, as some write for an
// unlimited time) is the most a visit has, never a time that is up.
TEST(DropFileReaders, ATimeLeftPastTheMostIsTheMost) {
  // The minutes are kept in 16 bits, where 99999 would wrap round to -31073 and look like a time
  // already up, so the limit has to be applied before the value is narrowed. 1e999 is beyond even
  // a double. Values in range pass unchanged, a negative one included.
  struct Case {
    const char* what;
    Reader reader;
    const char* fixture;
    int line;
    const char* text;
    int16_t minutes;
  } cases[] = {
      {"DOOR.SYS 1e999", ReadDoorSys, "DOOR.SYS", 19, "1e999", kMostMinutesLeft},
      {"DOOR.SYS 99999", ReadDoorSys, "DOOR.SYS", 19, "99999", kMostMinutesLeft},
      {"DOOR.SYS 1e10", ReadDoorSys, "DOOR.SYS", 19, "1e10", kMostMinutesLeft},
      {"DOOR.SYS 9999", ReadDoorSys, "DOOR.SYS", 19, "9999", 9999},
      {"DOOR.SYS 45", ReadDoorSys, "DOOR.SYS", 19, "45", 45},
      {"DOOR.SYS none left", ReadDoorSys, "DOOR.SYS", 19, "-5", -5},
      {"DORINFO1.DEF 1e999", ReadDorinfoDef, "DORINFO1.DEF", 12, "1e999", kMostMinutesLeft},
      {"DOOR32.SYS 1e999", ReadDoor32Sys, "DOOR32.SYS", 9, "1e999", kMostMinutesLeft},
      {"CHAIN.TXT seconds 1e999", ReadChainTxt, "CHAIN.TXT", 16, "1e999", kMostMinutesLeft},
      {"CHAIN.TXT seconds 3600", ReadChainTxt, "CHAIN.TXT", 16, "3600", 60},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Read(c.reader, With(c.fixture, {{c.line, c.text}})).minutesAllowed, c.minutes)
        << c.what;
  }
  // The limit also has to hold after the seconds of a WWIV board are turned into minutes.
  EXPECT_EQ(Read(ReadDoor32Sys, With("DOOR32.SYS", {{4, "WWIV 5.9"}, {9, "1e999"}})).minutesAllowed,
            kMostMinutesLeft);
}

// A line that holds only the mark is dropped whole, while text in front of the mark on the same
// line is kept. An empty line without a mark must stay, because the readers find their fields by
// line number.
TEST(DropFileLines, EndAtTheEndOfFileMark) {
  struct Case {
    std::vector<std::string> lines;
    std::vector<std::string> kept;
  } cases[] = {
      {{"1", "2", "\x1a"}, {"1", "2"}},      // MBSE: a ^Z after the last CR LF
      {{"1", "2\x1a"}, {"1", "2"}},          // a ^Z right after the last line
      {{"1", "2\x1a", "junk"}, {"1", "2"}},  // nothing after it counts
      {{"1", "", "3"}, {"1", "", "3"}},      // no mark: every line
  };
  for (const Case& c : cases) EXPECT_EQ(BeforeEndOfFileMark(c.lines), c.kept);
}

}  // namespace
}  // namespace bourse::door::dropfiles
