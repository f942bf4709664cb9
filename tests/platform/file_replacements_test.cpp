#include "platform/file_replacements.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/dos_path.h"
#include "platform/folders.h"
#include "platform/input_file.h"
#include "tests/platform/file_fixtures.h"

namespace bourse::platform {
namespace {

TEST(ReplaceFile, KeepsThePermissionBitsAndLeavesNoTemporaryFile) {
  TempDir dir;
  Write(dir / "PLAYERS.DAT", "old\r\n");
  ASSERT_EQ(chmod((dir / "PLAYERS.DAT").c_str(), 0640), 0);
  ReplaceFile(dir / "players.dat", "new\r\n");
  EXPECT_EQ(ReadFile(dir / "PLAYERS.DAT"), "new\r\n");
  struct stat st {};
  ASSERT_EQ(stat((dir / "PLAYERS.DAT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ListDirectory(dir.path()), (std::vector<std::string>{"PLAYERS.DAT"}));

  ReplaceFile(dir / "fresh.dat", "");
  EXPECT_EQ(FileSize(dir / "fresh.dat"), 0);
  EXPECT_EQ(ListDirectory(dir.path()), (std::vector<std::string>{"PLAYERS.DAT", "fresh.dat"}));
}

TEST(ReplaceFile, AStaleTemporaryFileIsReplacedToo) {
  TempDir dir;
  Write(dir / ".bxhighs.dat.tmp", "left over from a crash, and longer than the new content");
  ReplaceFile(dir / "bxhighs.dat", "new");
  EXPECT_EQ(ReadFile(dir / "bxhighs.dat"), "new");
  EXPECT_EQ(ListDirectory(dir.path()), (std::vector<std::string>{"bxhighs.dat"}));
}

TEST(ReplaceFile, AFailureLeavesTheOldStateAndNoTemporaryFile) {
  TempDir dir;
  fs::create_directory(dir / "target");
  Write(dir / "target/keep", "k");
  try {
    ReplaceFile(dir / "target", "bytes");
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.path(), dir / "target");
    EXPECT_NE(e.sysErrno(), 0);
  }
  EXPECT_TRUE(fs::is_directory(dir / "target"));
  EXPECT_EQ(ReadFile(dir / "target/keep"), "k");
  EXPECT_EQ(ListDirectory(dir.path()), (std::vector<std::string>{"target"}));

  try {
    ReplaceFile(dir / "nodir/file.dat", "bytes");
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.code(), kFileNotFound);
  }
}

// Several replacements renamed together: a failure at any step leaves every
// target not yet renamed as it was, and no temporary file stays.
TEST(FileReplacements, RenameInOrderAfterAllAreWrittenOrLeaveTheOldFiles) {
  TempDir dir;
  Write(dir / "players.dat", "old players");
  Write(dir / "bxhighs.dat", "old high");
  {
    FileReplacements set;
    FileReplacements::File& players = set.Begin(dir / "players.dat");
    std::string streamed;
    for (int i = 0; i < 5000; ++i) {
      const std::string line = "\"Player " + std::to_string(i) + "\",\"12-19-2026\",1,1\r\n";
      players.Append(line);
      streamed += line;
    }
    set.Add(dir / "bxhighs.dat", "new high");
    EXPECT_EQ(ReadFile(dir / "players.dat"), "old players");  // nothing renamed before Commit
    set.Commit();
    EXPECT_EQ(ReadFile(dir / "players.dat", 1 << 20), streamed);
    EXPECT_EQ(ReadFile(dir / "bxhighs.dat"), "new high");
  }
  {
    FileReplacements dropped;
    dropped.Add(dir / "players.dat", "never");
  }
  fs::create_directory(dir / "BOURSE.BUL");  // its rename fails
  try {
    FileReplacements set;
    set.Add(dir / "bxhighs.dat", "newer high");
    set.Add(dir / "BOURSE.BUL", "list");
    set.Add(dir / "players.dat", "not renamed");
    set.Commit();
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.path(), dir / "BOURSE.BUL");
  }
  EXPECT_EQ(ReadFile(dir / "bxhighs.dat"), "newer high");  // renamed before the failure
  EXPECT_NE(ReadFile(dir / "players.dat"), "not renamed");
  EXPECT_NE(ReadFile(dir / "players.dat"), "never");
  EXPECT_EQ(ListDirectory(dir.path()),
            (std::vector<std::string>{"BOURSE.BUL", "bxhighs.dat", "players.dat"}));
}

TEST(RemoveAndCopy, MissingIsNoFailureAndCopiesMatchByteForByte) {
  TempDir dir;
  EXPECT_NO_THROW(RemoveFile(dir / "none.bul"));
  Write(dir / "BOURSE.BLT", std::string("\x1b[1mTop\r\n\0z", 11));
  CopyFile(dir / "bourse.blt", dir / "copy.blt");
  EXPECT_EQ(ReadFile(dir / "copy.blt"), ReadFile(dir / "BOURSE.BLT"));
  RemoveFile(dir / "Copy.Blt");
  EXPECT_FALSE(FileExists(dir / "copy.blt"));
  EXPECT_THROW(CopyFile(dir / "none", dir / "copy.blt"), FileError);
  EXPECT_THROW(ListDirectory(dir / "none"), FileError);
}

}  // namespace
}  // namespace bourse::platform
