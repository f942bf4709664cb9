// The names a drop file gives (the caller's, the sysop's, the board's) as the
// visit keeps them: whatever the reader, each control byte has become a
// question mark, and every other byte, a CP437 letter above 127 among them,
// stays.
#include <gtest/gtest.h>

#include "door/dropfiles/drop_file_kind.h"
#include "door/dropfiles/drop_text.h"
#include "dropfiles_support.h"
#include "platform/text.h"

namespace bourse::door::dropfiles {
namespace {

using testing::FixtureBytes;
using testing::kMoment;
using testing::MemoryFiles;

// ESC, BEL, BS, NUL, DEL and the CP437 cent sign (the C1 CSI in Latin-1).
const std::string kHostile = std::string("\x1b[2J\x07\x08\0\x7f\x9b", 9);
const std::string kCleaned = "?[2J????\x9b";

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// A fixture whose names carry the hostile bytes: JOHN, John, SMITH and JANE.
std::string Poisoned(const std::string& fixture) {
  std::string bytes = FixtureBytes(fixture);
  bytes = ReplaceAll(bytes, "OHN", "O" + kHostile + "HN");
  bytes = ReplaceAll(bytes, "ohn", "o" + kHostile + "hn");
  bytes = ReplaceAll(bytes, "SMITH", "SM" + kHostile + "ITH");
  return ReplaceAll(bytes, "JANE", "JA" + kHostile + "NE");
}

bool HasControlByte(const std::string& text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) return true;
  }
  return false;
}

TEST(DropFileNames, ControlBytesBecomeQuestionMarksWhateverTheReader) {
  struct Case {
    DropKind kind;
    const char* fixture;
    const char* path;
  } cases[] = {
      {DropKind::DoorSys, "DOOR.SYS", "C:\\BBS\\DOOR.SYS"},
      {DropKind::CallinfoBbs, "CALLINFO.BBS", "C:\\BBS\\CALLINFO.BBS"},
      {DropKind::ChainTxt, "CHAIN.TXT", "C:\\BBS\\CHAIN.TXT"},
      {DropKind::DorinfoDef, "DORINFO1.DEF", "C:\\BBS\\DORINFO1.DEF"},
      {DropKind::SfdoorsDat, "SFDOORS.DAT", "C:\\BBS\\SFDOORS.DAT"},
      {DropKind::UserinfoDat, "USERINFO.DAT", "C:\\BBS\\USERINFO.DAT"},
      {DropKind::GtuserBbs, "GTUSER.BBS", "C:\\BBS\\GTUSER.BBS"},
      {DropKind::TribbsSys, "TRIBBS.SYS", "C:\\BBS\\TRIBBS.SYS"},
      {DropKind::Door32Sys, "DOOR32.SYS", "C:\\BBS\\DOOR32.SYS"},
  };
  for (const Case& c : cases) {
    MemoryFiles disk;
    disk.files[c.path] = Poisoned(c.fixture);
    if (c.kind == DropKind::UserinfoDat) disk.files["C:\\BBS\\DOOR.SYS"] = Poisoned("DOOR.SYS");
    CallState cs;
    DropFileSaved saved;
    cs.dropFilePath = c.path;
    cs.bbsName = "STOCK" + kHostile + " BBS";  // as bourse.cfg gave them
    cs.sysopName = "JA" + kHostile + "NE SYSOP";
    ReadDropFileFrom(disk.Source(), c.kind, {{}, "", kMoment}, cs, saved);
    const std::string shown = platform::EscapedControls(cs.userName);
    EXPECT_EQ(platform::Capitals(cs.userName).find("JO" + kCleaned + "HN"), 0u)
        << c.path << " " << shown;
    for (const std::string* text :
         {&cs.userName, &cs.firstName, &cs.lastName, &cs.bbsName, &cs.sysopName}) {
      EXPECT_FALSE(HasControlByte(*text)) << c.path << ": " << platform::EscapedControls(*text);
    }
    EXPECT_EQ(cs.bbsName, "STOCK" + kCleaned + " BBS");
    EXPECT_EQ(cs.sysopName, "JA" + kCleaned + "NE SYSOP");
  }
}

// A name of 60,000 bytes (below the line limit) is kept as its first
// kLongestName bytes, whatever the reader: the files and screens take it.
TEST(DropFileNames, ALongNameIsCutToTheLongestKept) {
  for (const char* kind : {"DOOR.SYS", "CALLINFO.BBS", "CHAIN.TXT", "DORINFO1.DEF", "SFDOORS.DAT",
                           "TRIBBS.SYS", "DOOR32.SYS"}) {
    SCOPED_TRACE(kind);
    const std::string path = std::string("C:\\BBS\\") + kind;
    MemoryFiles disk;
    disk.files[path] =
        ReplaceAll(ReplaceAll(FixtureBytes(kind), "SMITH", "SMITH" + std::string(60000, 'Y')),
                   "Smith", "Smith" + std::string(60000, 'y'));
    CallState cs;
    DropFileSaved saved;
    cs.dropFilePath = path;
    ReadDropFileFrom(disk.Source(), DropKindForPath(path), {{}, "", kMoment}, cs, saved);
    EXPECT_EQ(cs.userName.size(), kLongestName) << cs.userName.substr(0, 60);
    EXPECT_EQ(platform::Capitals(cs.userName).rfind("JOHN SMITHYYY", 0), 0u) << cs.userName;
    EXPECT_LE(cs.lastName.size(), kLongestName);
  }
}

}  // namespace
}  // namespace bourse::door::dropfiles
