// Choosing the reader by the drop file's name, the missing-file failure, the
// companion files of USERINFO.DAT, GTUSER.BBS's settings from bourse.cfg, and
// which kinds are written back.
#include <gtest/gtest.h>

#include "door/dropfiles/drop_file_kind.h"
#include "dropfiles_support.h"

namespace bourse::door::dropfiles {
namespace {

using testing::FixtureBytes;
using testing::kMoment;
using testing::MemoryFiles;

// Case of the name does not matter, and DORINFO needs no digit or extension. It must lie whole in
// the last 12 characters: C:\DORINFO\X.TXT has 16, so the part looked at starts at the O after the
// D and nothing matches.
TEST(DropKindForPath, TheFirstMatchingNameWins) {
  struct Case {
    const char* path;
    DropKind kind;
  } cases[] = {
      {"C:\\PCB\\PCBOARD.SYS", DropKind::PcboardSys},
      {"C:\\PCB\\USERS.SYS", DropKind::UsersSys},
      {"c:\\bbs\\door.sys", DropKind::DoorSys},
      {"C:\\BBS\\CALLINFO.BBS", DropKind::CallinfoBbs},
      {"C:\\BBS\\CHAIN.TXT", DropKind::ChainTxt},
      {"C:\\BBS\\DORINFO1.DEF", DropKind::DorinfoDef},
      {"C:\\BBS\\DORINFO.DEF", DropKind::DorinfoDef},
      {"DORINFO", DropKind::DorinfoDef},
      {"C:\\DORINFO\\X.TXT", DropKind::None},  // DORINFO outside the last 12 characters
      {"C:\\BBS\\SFDOORS.DAT", DropKind::SfdoorsDat},
      {"C:\\BBS\\USERINFO.DAT", DropKind::UserinfoDat},
      {"C:\\BBS\\GTUSER.BBS", DropKind::GtuserBbs},
      {"C:\\BBS\\TRIBBS.SYS", DropKind::TribbsSys},
      {"C:\\BBS\\DOOR32.SYS", DropKind::Door32Sys},
      {"C:\\BBS\\EXITINFO.BBS", DropKind::None},
      {"", DropKind::None},
  };
  for (const auto& c : cases) EXPECT_EQ(DropKindForPath(c.path), c.kind) << c.path;
}

// The companion takes the directory of the given file; a path without a directory gives the bare
// companion name.
TEST(DropKindForPath, CompanionPaths) {
  EXPECT_EQ(DoorSysBesideUserinfo("C:\\BBS\\USERINFO.DAT"), "C:\\BBS\\DOOR.SYS");
  EXPECT_EQ(PcboardSysBesideUsersSys("C:\\PCB\\USERS.SYS"), "C:\\PCB\\PCBOARD.SYS");
  EXPECT_EQ(DoorSysBesideUserinfo("X.DAT"), "DOOR.SYS");
}

// The location is the number a missing file of this kind carries in Failure::line().
struct LineFileCase {
  DropKind kind;
  const char* fixture;
  const char* path;
  int location;
};

// Each of these kinds can be read with no other file on the disk, so one table serves both the
// missing-file test and the reading test. USERINFO.DAT needs a companion and has a test of its
// own.
constexpr LineFileCase kLineFiles[] = {
    {DropKind::DoorSys, "DOOR.SYS", "C:\\BBS\\DOOR.SYS", 30},
    {DropKind::CallinfoBbs, "CALLINFO.BBS", "C:\\BBS\\CALLINFO.BBS", 20},
    {DropKind::ChainTxt, "CHAIN.TXT", "C:\\BBS\\CHAIN.TXT", 130},
    {DropKind::DorinfoDef, "DORINFO1.DEF", "C:\\BBS\\DORINFO1.DEF", 40},
    {DropKind::SfdoorsDat, "SFDOORS.DAT", "C:\\BBS\\SFDOORS.DAT", 120},
    {DropKind::GtuserBbs, "GTUSER.BBS", "C:\\BBS\\GTUSER.BBS", 45},
    {DropKind::TribbsSys, "TRIBBS.SYS", "C:\\BBS\\TRIBBS.SYS", 73},
};

TEST(ReadDropFile, AMissingFileFailsWithItsLocation) {
  for (const auto& c : kLineFiles) {
    MemoryFiles disk;
    CallState cs;
    DropFileSaved saved;
    cs.dropFilePath = c.path;
    EXPECT_EQ(CheckDropFileLocation(c.kind), c.location);
    try {
      ReadDropFileFrom(disk.Source(), c.kind, {{}, "", kMoment}, cs, saved);
      // Reached only when the read returns. Without it a reader that accepts a missing file would
      // pass, because the checks in the catch block would not run.
      ADD_FAILURE() << c.path;
    } catch (const platform::Failure& f) {
      EXPECT_EQ(f.code(), platform::kFileNotFound) << c.path;
      EXPECT_EQ(f.line(), c.location) << c.path;
    }
  }
}

TEST(ReadDropFile, ReadsEachKindFromItsPath) {
  for (const auto& c : kLineFiles) {
    MemoryFiles disk;
    disk.files[c.path] = FixtureBytes(c.fixture);
    CallState cs;
    DropFileSaved saved;
    cs.dropFilePath = c.path;
    ReadDropFileFrom(disk.Source(), c.kind, {{}, "", kMoment}, cs, saved);
    EXPECT_EQ(cs.dropFileKind, c.kind) << c.path;
    // Four letters are enough to show that the fixture reached its reader; the full values are
    // compared in dropfiles_readers_test.cpp.
    EXPECT_EQ(cs.userName.substr(0, 4), "JOHN") << c.path;
  }
}

// USERINFO.DAT is read on top of the DOOR.SYS in its directory. The visit keeps the kind and path
// of USERINFO.DAT, but the write-back goes to DOOR.SYS.
TEST(ReadDropFile, UserinfoDatNeedsTheDoorSysBesideIt) {
  MemoryFiles disk;
  disk.files["C:\\BBS\\USERINFO.DAT"] = FixtureBytes("USERINFO.DAT");
  CallState cs;
  DropFileSaved saved;
  cs.dropFilePath = "C:\\BBS\\USERINFO.DAT";
  try {
    ReadDropFileFrom(disk.Source(), DropKind::UserinfoDat, {{}, "", kMoment}, cs, saved);
    ADD_FAILURE() << "no failure without DOOR.SYS";
  } catch (const platform::Failure& f) {
    // USERINFO.DAT is on the disk, and 30 is the location of DOOR.SYS in kLineFiles, so the
    // failure comes from the companion.
    EXPECT_EQ(f.line(), 30);
  }

  disk.files["C:\\BBS\\DOOR.SYS"] = FixtureBytes("DOOR.SYS");
  ReadDropFileFrom(disk.Source(), DropKind::UserinfoDat, {{}, "", kMoment}, cs, saved);
  EXPECT_EQ(cs.dropFileKind, DropKind::UserinfoDat);
  EXPECT_EQ(cs.dropFilePath, "C:\\BBS\\USERINFO.DAT");
  // The DOOR.SYS fixture allows 60 minutes; the 45 of USERINFO.DAT replaces them.
  EXPECT_EQ(cs.minutesAllowed, 45);

  cs.minutesLeft = 33;
  EXPECT_TRUE(WriteDropFileBackTo(disk.Sink(), cs, saved, kMoment));
  EXPECT_EQ(disk.files["C:\\BBS\\USERINFO.DAT"], FixtureBytes("USERINFO.DAT"));
  EXPECT_NE(disk.files["C:\\BBS\\DOOR.SYS"], FixtureBytes("DOOR.SYS"));
  EXPECT_TRUE(testing::Split(disk.files["C:\\BBS\\DOOR.SYS"]).at(43) == "14:35");
}

// The fifth entry of bourse.cfg is the port and the sixth the node. A missing entry counts as 1,
// and so does a port of 0, so the second case gives 1 and 1.
TEST(ReadDropFile, GtuserPortAndNodeComeFromBourseCfg) {
  struct Case {
    std::vector<std::string> cfg;
    int16_t comPort, node;
  } cases[] = {
      {{"C:\\BBS\\GTUSER.BBS", "BBS", "JANE", "SYSOP"}, 1, 1},
      {{"C:\\BBS\\GTUSER.BBS", "BBS", "JANE", "SYSOP", "0"}, 1, 1},
      {{"C:\\BBS\\GTUSER.BBS", "BBS", "JANE", "SYSOP", "3", "4"}, 3, 4},
  };
  for (const auto& c : cases) {
    MemoryFiles disk;
    disk.files["C:\\BBS\\GTUSER.BBS"] = FixtureBytes("GTUSER.BBS");
    CallState cs;
    DropFileSaved saved;
    cs.dropFilePath = "C:\\BBS\\GTUSER.BBS";
    ReadDropFileFrom(disk.Source(), DropKind::GtuserBbs, {c.cfg, "", kMoment}, cs, saved);
    EXPECT_EQ(cs.comPort, c.comPort) << c.cfg.size();
    EXPECT_EQ(cs.nodeNumber, c.node) << c.cfg.size();
  }
}

TEST(WriteDropFileBack, KindsWithoutWriteBackLeaveTheFileAlone) {
  // Setting the kind by hand is enough here, since these kinds return before anything is written.
  // True therefore does not mean that a file was changed.
  for (DropKind kind : {DropKind::ChainTxt, DropKind::GtuserBbs, DropKind::Door32Sys}) {
    MemoryFiles disk;
    CallState cs;
    cs.dropFileKind = kind;
    cs.dropFilePath = "C:\\BBS\\FILE";
    EXPECT_TRUE(WriteDropFileBackTo(disk.Sink(), cs, {}, kMoment));
    EXPECT_TRUE(disk.files.empty());
  }
  MemoryFiles disk;
  // A CallState that no reader has filled is the case that returns false.
  EXPECT_FALSE(WriteDropFileBackTo(disk.Sink(), CallState{}, {}, kMoment));
  EXPECT_TRUE(disk.files.empty());
}

TEST(WriteDropFileBack, WritesTheDropFilePath) {
  MemoryFiles disk;
  disk.files["C:\\BBS\\DORINFO1.DEF"] = FixtureBytes("DORINFO1.DEF");
  CallState cs;
  DropFileSaved saved;
  cs.dropFilePath = "C:\\BBS\\DORINFO1.DEF";
  ReadDropFileFrom(disk.Source(), DropKind::DorinfoDef, {{}, "", kMoment}, cs, saved);
  cs.minutesLeft = 60;
  EXPECT_TRUE(WriteDropFileBackTo(disk.Sink(), cs, saved, kMoment));
  auto lines = testing::Split(disk.files["C:\\BBS\\DORINFO1.DEF"]);
  // An assertion, because the lines below index into the vector and a shorter file would be read
  // past its end.
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[10], " 10");
  EXPECT_EQ(lines[11], " 60");
}

}  // namespace
}  // namespace bourse::door::dropfiles
