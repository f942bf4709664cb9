#include "platform/file_replacements.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/directory_lock.h"
#include "platform/dos_path.h"
#include "platform/folders.h"
#include "platform/input_file.h"
#include "tests/platform/file_fixtures.h"
#include "tests/support/null_device.h"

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
  try {
    ReplaceFile(dir / "nodir/file.dat", "bytes");
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.code(), kFileNotFound);
  }
  Write(dir / "players.dat", "old");
  {
    FileReplacements dropped;
    dropped.Add(dir / "players.dat", "never");
  }
  EXPECT_EQ(ReadFile(dir / "players.dat"), "old");
  EXPECT_EQ(ListDirectory(dir.path()), (std::vector<std::string>{"players.dat"}));
}

// Whatever stands under a target's name that is no regular file is refused
// before anything is written, with an error naming it, and left as it was.
TEST(ReplaceFile, RefusesATargetThatIsNoRegularFile) {
  TempDir dir;
  fs::create_directory(dir / "folder");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_directory(dir / "dev");
  const std::string device = testing_support::NullDeviceIn(dir / "dev");
  fs::create_symlink(device, dir / "device");
  fs::create_symlink(dir / "loop", dir / "loop");
  struct Case {
    const char* name;
    std::string shown;  // the target the error names
    std::string reason;
  } cases[] = {
      {"folder", dir / "folder", "Is a directory"},
      {"fifo", dir / "fifo", "not a regular file"},
      {"device", device, "not a regular file"},
      {"loop", dir / "loop", "Too many levels of symbolic links"},
  };
  alarm(10);  // an open of the FIFO would block
  for (const Case& c : cases) {
    try {
      ReplaceFile(dir / c.name, "bytes");
      ADD_FAILURE() << c.name << " was replaced";
    } catch (const FileError& e) {
      EXPECT_EQ(e.path(), c.shown) << c.name;
      EXPECT_EQ(e.reason(), c.reason) << c.name;
    }
  }
  alarm(0);
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
  EXPECT_TRUE(fs::is_fifo(dir / "fifo"));
  EXPECT_TRUE(fs::is_symlink(dir / "device"));
  EXPECT_TRUE(fs::is_character_file(device));
  EXPECT_EQ(ListDirectory(dir.path()),
            (std::vector<std::string>{"dev", "device", "fifo", "folder", "loop"}));
}

// A link is followed to the file it names, which is replaced in its own
// folder (its temporary file beside it); the link stays. A dangling link
// gets the file it names.
TEST(ReplaceFile, FollowsLinksToTheFileTheyName) {
  TempDir dir;
  fs::create_directory(dir / "board");
  fs::create_directory(dir / "game");
  Write(dir / "board/BOURSE.BLT", "old");
  fs::create_symlink("../board/BOURSE.BLT", dir / "game/relative.blt");
  fs::create_symlink(dir / "game/relative.blt", dir / "game/chained.blt");
  fs::create_symlink(dir / "board/NEW.BLT", dir / "game/dangling.blt");
  fs::create_symlink(dir / "board", dir / "linked-folder");

  ReplaceFile(dir / "game/relative.blt", "one");
  EXPECT_EQ(ReadFile(dir / "board/BOURSE.BLT"), "one");
  ReplaceFile(dir / "game/chained.blt", "two");
  EXPECT_EQ(ReadFile(dir / "board/BOURSE.BLT"), "two");
  ReplaceFile(dir / "game/dangling.blt", "new");
  EXPECT_EQ(ReadFile(dir / "board/NEW.BLT"), "new");
  ReplaceFile(dir / "linked-folder/bourse.blt", "three");
  EXPECT_EQ(ReadFile(dir / "board/BOURSE.BLT"), "three");

  for (const char* link : {"relative.blt", "chained.blt", "dangling.blt"}) {
    EXPECT_TRUE(fs::is_symlink(dir / "game/" + link)) << link;
  }
  EXPECT_EQ(ListDirectory(dir / "board"), (std::vector<std::string>{"BOURSE.BLT", "NEW.BLT"}));
}

// Under umask 077 a file for everyone is created 0644 and the game's own
// follow the umask; a file already there keeps its mode either way.
TEST(ReplaceFile, FilesForEveryoneAreReadableWhateverTheUmask) {
  TempDir dir;
  const mode_t old = umask(077);
  ReplaceFile(dir / "bourse.html", "page", Readers::Everyone);
  ReplaceFile(dir / "players.dat", "players");
  Write(dir / "BOURSE.BLT", "old");
  ASSERT_EQ(chmod((dir / "BOURSE.BLT").c_str(), 0640), 0);
  ReplaceFile(dir / "BOURSE.BLT", "new", Readers::Everyone);
  umask(old);
  struct Case {
    const char* name;
    mode_t mode;
  } cases[] = {{"bourse.html", 0644}, {"players.dat", 0600}, {"BOURSE.BLT", 0640}};
  for (const Case& c : cases) {
    struct stat st {};
    ASSERT_EQ(stat((dir / c.name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode) << c.name;
  }
}

// Run as root, a replacement keeps its file's owner and group, and a new
// file takes its folder's: a tool run from root's crontab leaves the board's
// user files it can use.
TEST(ReplaceFile, AsRootKeepsTheOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give files away";
  TempDir dir;
  fs::create_directory(dir / "board");
  ASSERT_EQ(chown((dir / "board").c_str(), 4321, 4322), 0);
  Write(dir / "board/players.dat", "old");
  ASSERT_EQ(chown((dir / "board/players.dat").c_str(), 1234, 1235), 0);
  ASSERT_EQ(chmod((dir / "board/players.dat").c_str(), 0600), 0);
  ReplaceFile(dir / "board/players.dat", "new");
  ReplaceFile(dir / "board/bourse.html", "page", Readers::Everyone);
  struct Case {
    const char* name;
    uid_t uid;
    gid_t gid;
    mode_t mode;
  } cases[] = {{"board/players.dat", 1234, 1235, 0600}, {"board/bourse.html", 4321, 4322, 0644}};
  for (const Case& c : cases) {
    struct stat st {};
    ASSERT_EQ(stat((dir / c.name).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.uid) << c.name;
    EXPECT_EQ(st.st_gid, c.gid) << c.name;
    EXPECT_EQ(st.st_mode & 07777, c.mode) << c.name;
  }
}

// Several replacements renamed together under the lock: nothing is renamed
// before Commit, a set dropped leaves the old files, and the step leaves
// neither temporary files nor its journal.
TEST(FileReplacements, RenameInOrderAfterAllAreWrittenOrLeaveTheOldFiles) {
  TempDir dir;
  Write(dir / "players.dat", "old players");
  Write(dir / "bxhighs.dat", "old high");
  const DirectoryLock lock(dir.path());
  {
    FileReplacements set(lock);
    FileReplacements::File& players = set.Begin(dir / "players.dat");
    std::string streamed;
    for (int i = 0; i < 5000; ++i) {
      const std::string line = "\"Player " + std::to_string(i) + "\",\"12-19-2026\",1,1\r\n";
      players.Append(line);
      streamed += line;
    }
    set.Add(dir / "bxhighs.dat", "new high");
    EXPECT_TRUE(FileExists(dir / "bourse.jnl"));
    EXPECT_EQ(ReadFile(dir / "players.dat"), "old players");  // nothing renamed before Commit
    set.Commit();
    EXPECT_EQ(ReadFile(dir / "players.dat", 1 << 20), streamed);
    EXPECT_EQ(ReadFile(dir / "bxhighs.dat"), "new high");
  }
  {
    FileReplacements dropped(lock);
    dropped.Add(dir / "players.dat", "never");
    dropped.Add(dir / "bxhighs.dat", "never");
  }
  EXPECT_EQ(ReadFile(dir / "bxhighs.dat"), "new high");
  EXPECT_EQ(ListDirectory(dir.path()),
            (std::vector<std::string>{"bourse.lck", "bxhighs.dat", "players.dat"}));
  FileReplacements unlocked;
  unlocked.Add(dir / "players.dat", "one");
  EXPECT_THROW(unlocked.Add(dir / "bxhighs.dat", "two"), std::logic_error);
}

// A set that names one file twice, under any name, is refused before any of
// its files is written: an error naming the file, every target as it was.
TEST(FileReplacements, RefuseATargetTwiceBeforeWritingAnything) {
  TempDir dir;
  Write(dir / "BOURSE.BLT", "old");
  Write(dir / "players.dat", "old players");
  fs::create_symlink(dir / "BOURSE.BLT", dir / "linked.blt");
  fs::create_hard_link(dir / "BOURSE.BLT", dir / "hard.blt");
  const DirectoryLock lock(dir.path());
  struct Case {
    const char* first;
    const char* second;
    const char* shown;  // the target the error names
  } cases[] = {
      {"BOURSE.BLT", "BOURSE.BLT", "BOURSE.BLT"}, {"BOURSE.BLT", "bourse.blt", "BOURSE.BLT"},
      {"BOURSE.BLT", "linked.blt", "BOURSE.BLT"}, {"BOURSE.BLT", "hard.blt", "hard.blt"},
      {"new.blt", "NEW.BLT", "NEW.BLT"},
  };
  for (const Case& c : cases) {
    FileReplacements set(lock);
    set.Add(dir / "players.dat", "new players");
    set.Add(dir / c.first, "plain");
    try {
      set.Add(dir / c.second, "colour");
      ADD_FAILURE() << c.second << " was taken twice";
    } catch (const FileError& e) {
      EXPECT_EQ(e.reason(), "named twice in one save") << c.second;
      EXPECT_EQ(e.path(), dir / c.shown);
    }
  }
  EXPECT_EQ(ReadFile(dir / "BOURSE.BLT"), "old");
  EXPECT_EQ(ReadFile(dir / "players.dat"), "old players");
  EXPECT_EQ(ListDirectory(dir.path()),
            (std::vector<std::string>{"BOURSE.BLT", "bourse.lck", "hard.blt", "linked.blt",
                                      "players.dat"}));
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
