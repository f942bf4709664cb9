// PCBOARD.SYS and USERS.SYS with PCBOARD.DAT and the user file: records built
// here field by field from their layouts, read through the in-memory files,
// and written back byte for byte.
#include <gtest/gtest.h>

#include "door/dropfiles/drop_file_errors.h"
#include "dropfiles_support.h"

namespace bourse::door::dropfiles {
namespace {

using testing::kMoment;
using testing::MemoryFiles;

// A record whose every byte differs from its neighbours, so that a byte
// written where it should not be shows.
std::string Filler(size_t size) {
  std::string r(size, '\0');
  // The values run from 128 to 228 and then start again, so filler is never a digit, a blank or a
  // plain letter that could pass for a field's text.
  for (size_t i = 0; i < size; ++i) r[i] = static_cast<char>(0x80 + i % 101);
  return r;
}

// Overwrites in place. The text must end inside the record; otherwise replace would make the
// record longer and spoil the size checks.
void Text(std::string& r, size_t at, std::string_view text) {
  r.replace(at, text.size(), text);
}

// Low byte first: 845 is 0x034D and is stored as 4D 03.
void Le16(std::string& r, size_t at, int v) {
  r[at] = static_cast<char>(v & 0xFF);
  r[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

// The same order over four bytes: 100000 is 0x000186A0 and is stored as A0 86 01 00.
void Le32(std::string& r, size_t at, int64_t v) {
  for (int i = 0; i < 4; ++i) r[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The speed may have at most five characters: the padding is 5 minus its length in unsigned
// arithmetic, and a longer text would ask for a huge string.
std::string PcboardSysRecord(std::string_view connect = "19200") {
  std::string r = Filler(128);
  // Fields without separators: four two-character flags (-1, 0, -1, 0), then S, the flag -1, Y, A
  // and the locked speed 38400. That makes 18 characters, so the connect speed follows at 18.
  Text(r, 0, "-1 0-1 0S-1YA38400");
  Text(r, 18, std::string(connect) + std::string(5 - connect.size(), ' '));
  // The caller is record 2 of the user file that UserFile builds.
  Le16(r, 23, 2);
  Text(r, 25, "JOHN           SECRET      ");
  Le16(r, 52, 845);
  Le16(r, 54, 7);
  Text(r, 56, "14:05");
  Le16(r, 61, 90);
  Le16(r, 63, 500);
  // The language takes the four bytes from 80, so the full name starts at 84 and runs up to the
  // minutes at 109.
  Text(r, 80, "ENG JOHN SMITH               ");
  Le16(r, 109, 60);
  // The node is a binary byte, but the port at 125 is the digit as a character.
  r[111] = 3;
  r[125] = '2';
  return r;
}

// Two records of 400 bytes. The first stays filler, so a reader that takes the wrong record gets
// values that match no expected number.
std::string UserFile() {
  std::string file = Filler(400) + Filler(400);
  std::string_view date = "941220";
  Text(file, 400 + 87, date);
  file[400 + 107] = 50;
  Le16(file, 400 + 108, 123);
  Le16(file, 400 + 111, 10);
  Le16(file, 400 + 113, 20);
  return file;
}

std::string PcboardDat(int lines = 119) {
  std::string dat;
  for (int n = 1; n <= lines; ++n) {
    // The blank after the path is part of the test: the user file is stored without it, so the
    // reader has to trim the line.
    dat += n == 29 ? "C:\\PCB\\MAIN\\USERS " : "x";
    dat += "\r\n";
  }
  return dat;
}

std::string UsersSysRecord() {
  std::string r = Filler(258);
  // The name is padded with NULs, not blanks, to 26 bytes.
  Text(r, 40, std::string("JOHN SMITH") + std::string(16, '\0'));
  r[141] = 'Z';
  Le16(r, 145, 50);
  Le16(r, 147, 123);
  r[149] = 24;
  Le16(r, 150, 10);
  Le16(r, 152, 20);
  Le32(r, 154, 100000);
  Le16(r, 220, 15);
  Le16(r, 226, 4);
  Le32(r, 228, 7000000);
  Le32(r, 232, 80000);
  r[236] = 0;
  // More than 16 bits can hold, so a reader that took only two bytes would get 4464.
  Le32(r, 250, 70000);
  Le32(r, 254, 9);
  return r;
}

// A complete PCBoard directory in memory that reads without failure. A test damages or changes one
// part of it and then calls Read or FailureCode, so each visit starts from good files.
struct PcboardVisit {
  MemoryFiles disk;
  CallState cs;
  DropFileSaved saved;
  DropReadSettings settings{{}, "", kMoment};

  PcboardVisit() {
    disk.files["C:\\PCB\\PCBOARD.SYS"] = PcboardSysRecord();
    disk.files["C:\\PCB\\PCBOARD.DAT"] = PcboardDat();
    disk.files["C:\\PCB\\MAIN\\USERS"] = UserFile();
    disk.files["C:\\PCB\\USERS.SYS"] = UsersSysRecord();
  }
  void Read(DropKind kind) {
    cs.dropFilePath = kind == DropKind::UsersSys ? "C:\\PCB\\USERS.SYS" : "C:\\PCB\\PCBOARD.SYS";
    ReadDropFileFrom(disk.Source(), kind, settings, cs, saved);
  }
  // Returns 0 when the read succeeds and then leaves line as it was, which is why the callers
  // start it at -1.
  int FailureCode(DropKind kind, int* line = nullptr) {
    try {
      Read(kind);
    } catch (const platform::Failure& f) {
      if (line) *line = f.line();
      return f.code();
    }
    return 0;
  }
};

TEST(PcboardSysReader, TakesTheRecordAndTheUserFile) {
  PcboardVisit v;
  v.Read(DropKind::PcboardSys);
  const CallState& cs = v.cs;
  EXPECT_EQ(cs.dropFileKind, DropKind::PcboardSys);
  // Flags keep the numbers of the record, -1 for on and 0 for off.
  EXPECT_EQ(std::make_tuple(cs.localScreen.Number(), cs.printerOn.Number(), cs.pageOn.Number(),
                            cs.alarmOn.Number()),
            std::make_tuple(int16_t{-1}, int16_t{0}, int16_t{-1}, int16_t{0}));
  EXPECT_EQ(cs.sysopNextFlag, "S");
  EXPECT_TRUE(cs.errorCorrecting);
  EXPECT_TRUE(cs.colour);
  EXPECT_EQ(v.saved.graphicsText, "Y");
  EXPECT_EQ(v.saved.nodeChatStatus, "A");
  EXPECT_EQ(cs.lockedSpeed, "38400");
  EXPECT_EQ(cs.connectText, "19200");
  EXPECT_EQ(cs.userRecord, 2);
  EXPECT_EQ(cs.firstName, "JOHN");
  EXPECT_EQ(cs.logonMinute, 845);
  EXPECT_EQ(cs.minutesOn, 7);
  EXPECT_EQ(cs.logonTimeText, "14:05");
  // The record counts in units of 1024 bytes: 500 * 1024 = 512000.
  EXPECT_EQ(v.saved.kBytesAllowed, 512000);
  EXPECT_EQ(v.saved.language, "ENG ");
  EXPECT_EQ(cs.userName, "JOHN SMITH");
  EXPECT_EQ(cs.minutesAllowed, 60);
  EXPECT_EQ(cs.nodeNumber, 3);
  EXPECT_EQ(cs.comPort, 2);
  // The user file holds year, month and day as 941220; the visit keeps month, day and year.
  EXPECT_EQ(cs.lastCallDate, "12-20-94");
  EXPECT_EQ(cs.securityLevel, 50);
  EXPECT_EQ(cs.timesOn, 123);
  EXPECT_EQ(cs.uploads, 10);
  EXPECT_EQ(cs.downloads, 20);
}

TEST(PcboardSysReader, LocalSpeedIsCapitalisedAndABlankSpeedEndsSilently) {
  PcboardVisit local;
  local.disk.files["C:\\PCB\\PCBOARD.SYS"] = PcboardSysRecord("Local");
  local.Read(DropKind::PcboardSys);
  EXPECT_EQ(local.cs.connectText, "LOCAL");

  PcboardVisit blank;
  blank.disk.files["C:\\PCB\\PCBOARD.SYS"] = PcboardSysRecord("");
  blank.disk.files.erase("C:\\PCB\\PCBOARD.DAT");  // the end comes before PCBOARD.DAT is read
  // Five blanks as the speed raise SilentEnd, an end of its own apart from the numbered failures.
  EXPECT_THROW(blank.Read(DropKind::PcboardSys), SilentEnd);
}

TEST(PcboardSysReader, MissingAndShortFiles) {
  // The lambdas capture nothing, so they fit a plain function pointer, and each one damages a
  // fresh visit. The short files miss by the least possible: 127 of 128 bytes, 118 of 119 lines,
  // 799 of 800 bytes. Record 0 fails because records count from 1.
  struct Case {
    const char* what;
    void (*spoil)(PcboardVisit&);
    int code;
  } cases[] = {
      {"no PCBOARD.SYS", [](PcboardVisit& v) { v.disk.files.erase("C:\\PCB\\PCBOARD.SYS"); }, 53},
      {"short PCBOARD.SYS",
       [](PcboardVisit& v) { v.disk.files["C:\\PCB\\PCBOARD.SYS"].resize(127); }, 62},
      {"no PCBOARD.DAT", [](PcboardVisit& v) { v.disk.files.erase("C:\\PCB\\PCBOARD.DAT"); }, 53},
      {"short PCBOARD.DAT",
       [](PcboardVisit& v) { v.disk.files["C:\\PCB\\PCBOARD.DAT"] = PcboardDat(118); }, 62},
      {"no user file", [](PcboardVisit& v) { v.disk.files.erase("C:\\PCB\\MAIN\\USERS"); }, 53},
      {"short user file", [](PcboardVisit& v) { v.disk.files["C:\\PCB\\MAIN\\USERS"].resize(799); },
       62},
      {"record 0", [](PcboardVisit& v) { Le16(v.disk.files["C:\\PCB\\PCBOARD.SYS"], 23, 0); }, 63},
  };
  for (const auto& c : cases) {
    PcboardVisit v;
    c.spoil(v);
    EXPECT_EQ(v.FailureCode(DropKind::PcboardSys), c.code) << c.what;
  }
  PcboardVisit missing;
  missing.disk.files.erase("C:\\PCB\\PCBOARD.SYS");
  int line = -1;
  missing.FailureCode(DropKind::PcboardSys, &line);
  EXPECT_EQ(line, 50);
}

TEST(PcboardSysReader, PcbdatNamesPcboardDat) {
  PcboardVisit v;
  v.disk.files["D:\\CFG\\PCB.DAT"] = v.disk.files["C:\\PCB\\PCBOARD.DAT"];
  // With the file beside PCBOARD.SYS gone, the read can succeed only through the pcbdat setting.
  v.disk.files.erase("C:\\PCB\\PCBOARD.DAT");
  v.settings.pcbdat = "D:\\CFG\\PCB.DAT";
  v.Read(DropKind::PcboardSys);
  EXPECT_EQ(v.cs.timesOn, 123);
}

TEST(PcboardSysWriteBack, ChangesOnlyTheNamedOffsets) {
  PcboardVisit v;
  v.Read(DropKind::PcboardSys);
  v.cs.localScreen = false;
  v.cs.printerOn = true;
  v.cs.sysopNextFlag = "";
  v.cs.minutesOn = 19;
  v.cs.minutesLeft = 33;
  v.cs.userName = "SOMEONE ELSE";  // not written back
  EXPECT_TRUE(WriteDropFileBackTo(v.disk.Sink(), v.cs, v.saved, kMoment));

  std::string want = PcboardSysRecord();
  // Two flags at once: the local screen turned off is " 0" and the printer turned on is "-1". The
  // empty sysop flag below becomes a blank so that the record keeps its length.
  Text(want, 0, " 0-1");
  Text(want, 8, " ");
  Le16(want, 54, 19);
  // The minutes left go to the place where the allowed minutes were read from.
  Le16(want, 109, 33);
  const std::string& got = v.disk.files["C:\\PCB\\PCBOARD.SYS"];
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "offset " << i;
}

TEST(UsersSysReader, TakesTheNameAndCountsFromUsersSys) {
  PcboardVisit v;
  v.Read(DropKind::UsersSys);
  const CallState& cs = v.cs;
  EXPECT_EQ(cs.dropFileKind, DropKind::UsersSys);
  EXPECT_EQ(cs.userName, "JOHN SMITH");
  EXPECT_EQ(cs.firstName, "JOHN");
  EXPECT_EQ(cs.connectText, "19200");
  EXPECT_EQ(cs.securityLevel, 50);
  EXPECT_EQ(cs.timesOn, 123);
  EXPECT_EQ(cs.uploads, 10);
  EXPECT_EQ(cs.downloads, 20);
  EXPECT_EQ(cs.lastCallDate, "12-20-94");
  EXPECT_EQ(cs.minutesOn, 0);
  EXPECT_EQ(v.saved.language, "");
  EXPECT_EQ(v.saved.users.messagesRead, 70000);
}

// The records' names go the way of every drop file's: control bytes become
// question marks, USERS.SYS's NUL padding is trimmed first.
TEST(PcboardNames, ControlBytesBecomeQuestionMarks) {
  PcboardVisit v;
  Text(v.disk.files["C:\\PCB\\PCBOARD.SYS"], 25, "J\x1b[2J\x07N     ");
  Text(v.disk.files["C:\\PCB\\PCBOARD.SYS"], 84, "J\x1b[2J\x07N SM\x7f\x9bH          ");
  v.Read(DropKind::PcboardSys);
  EXPECT_EQ(v.cs.firstName, "J?[2J?N");
  EXPECT_EQ(v.cs.userName, "J?[2J?N SM?\x9bH");

  PcboardVisit users;
  // The length is given because the literal holds a NUL, at which a plain C string would end.
  Text(users.disk.files["C:\\PCB\\USERS.SYS"], 40, std::string("JO\x1b]0;\x07HN\0\0", 10));
  users.Read(DropKind::UsersSys);
  EXPECT_EQ(users.cs.userName, "JO?]0;?HN");
}

TEST(UsersSysReader, MissingAndShortFiles) {
  struct Case {
    const char* what;
    void (*spoil)(PcboardVisit&);
    int code;
    int line;
  } cases[] = {
      {"no USERS.SYS", [](PcboardVisit& v) { v.disk.files.erase("C:\\PCB\\USERS.SYS"); }, 53, 55},
      {"short USERS.SYS", [](PcboardVisit& v) { v.disk.files["C:\\PCB\\USERS.SYS"].resize(257); },
       62, 55},
      {"empty USERS.SYS", [](PcboardVisit& v) { v.disk.files["C:\\PCB\\USERS.SYS"].clear(); }, 62,
       55},
  };
  for (const auto& c : cases) {
    PcboardVisit v;
    c.spoil(v);
    int line = -1;
    EXPECT_EQ(v.FailureCode(DropKind::UsersSys, &line), c.code) << c.what;
    EXPECT_EQ(line, c.line) << c.what;
  }
  // A PCBOARD.SYS that is missing or short beside USERS.SYS ends in PcboardSysTooShort both times,
  // not in the codes 53 and 62 it gives when it is the drop file itself.
  for (bool missing : {true, false}) {
    PcboardVisit v;
    if (missing)
      v.disk.files.erase("C:\\PCB\\PCBOARD.SYS");
    else
      v.disk.files["C:\\PCB\\PCBOARD.SYS"].resize(100);
    EXPECT_THROW(v.Read(DropKind::UsersSys), PcboardSysTooShort) << missing;
  }
}

TEST(UsersSysWriteBack, UpdatesBothRecordsAtTheNamedOffsets) {
  PcboardVisit v;
  v.Read(DropKind::UsersSys);
  v.cs.securityLevel = 60;
  v.cs.timeAdjust = 5;
  v.cs.minutesLeft = 33;
  v.cs.minutesOn = 19;
  EXPECT_TRUE(WriteDropFileBackTo(v.disk.Sink(), v.cs, v.saved, kMoment));

  std::string users = UsersSysRecord();
  users[39] = 1;
  // The time of the write, taken from kMoment.
  Text(users, 134, "14:20 ");
  Le16(users, 145, 60);
  // The adjustment is added to what the record held: 15 + 5 = 20.
  Le16(users, 220, 20);
  std::string pcboard = PcboardSysRecord();  // the language stays as it was
  Le16(pcboard, 54, 19);
  Le16(pcboard, 109, 33);
  for (const auto& [path, want] :
       {std::pair{"C:\\PCB\\USERS.SYS", users}, std::pair{"C:\\PCB\\PCBOARD.SYS", pcboard}}) {
    const std::string& got = v.disk.files[path];
    ASSERT_EQ(got.size(), want.size()) << path;
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << path << " offset " << i;
  }
}

}  // namespace
}  // namespace bourse::door::dropfiles
