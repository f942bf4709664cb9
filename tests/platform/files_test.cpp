#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/failure.h"

namespace bourse::platform {
namespace {

namespace fs = std::filesystem;

// A fresh directory under the system's temporary directory, removed at the end.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (fs::temp_directory_path() / "bourse-files-XXXXXX").string();
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

void Write(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

std::string DosForm(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return "C:" + path;
}

// Restores the working directory when it goes.
class InDirectory {
 public:
  explicit InDirectory(const std::string& dir) : old_(fs::current_path()) { fs::current_path(dir); }
  ~InDirectory() { fs::current_path(old_); }

 private:
  fs::path old_;
};

TEST(ResolvePath, FindsEveryComponentWithoutRegardToCase) {
  TempDir dir;
  fs::create_directory(dir / "Dir");
  Write(dir / "Dir/PLAYERS.DAT", "x");
  const std::string found = dir / "Dir/PLAYERS.DAT";
  EXPECT_EQ(ResolvePath(dir / "dir/players.dat"), found);
  EXPECT_EQ(ResolvePath(DosForm(dir / "dir/Players.Dat")), found);
  EXPECT_EQ(ResolvePath(dir / "DIR//players.dat"), found);
  // What does not exist keeps the spelling given, below an existing part too.
  EXPECT_EQ(ResolvePath(dir / "dir/New.Dat"), dir / "Dir/New.Dat");
  EXPECT_EQ(ResolvePath(dir / "nothere/players.dat"), dir / "nothere/players.dat");
  EXPECT_TRUE(FileExists(DosForm(dir / "DIR/players.dat")));
  EXPECT_EQ(FileSize(dir / "dir/players.dat"), 1);
  EXPECT_EQ(FileSize(dir / "dir/none.dat"), -1);

  InDirectory inside(dir.path());
  EXPECT_EQ(ResolvePath("dir\\players.dat"), "Dir/PLAYERS.DAT");
  EXPECT_EQ(ResolvePath("C:DIR\\PLAYERS.dat"), "Dir/PLAYERS.DAT");
  EXPECT_EQ(ResolvePath(".\\dir\\..\\Dir\\players.dat"), "./Dir/../Dir/PLAYERS.DAT");
}

TEST(ResolvePath, PrefersTheExactSpellingElseTheFirstInSortedOrder) {
  TempDir dir;
  Write(dir / "a.txt", "1");
  Write(dir / "A.TXT", "2");
  EXPECT_EQ(ResolvePath(dir / "a.txt"), dir / "a.txt");
  EXPECT_EQ(ResolvePath(dir / "A.TXT"), dir / "A.TXT");
  EXPECT_EQ(ResolvePath(dir / "a.Txt"), dir / "A.TXT");
}

TEST(SplitLines, CrLfBareLfMixedAndNoFinalEnding) {
  using V = std::vector<std::string>;
  struct Case {
    const char* text;
    V lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb\nc", {"a", "b", "c"}},
      {"\r\n\r\n", {"", ""}},
      {"a\r", {"a"}},
      {"a\r\r\n", {"a\r"}},
      {"x\r y\r\n", {"x\r y"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
}

TEST(ReadLines, ReadsAFileFoundWithoutRegardToCase) {
  TempDir dir;
  Write(dir / "SYSOP.CFG", "one\r\ntwo\nthree");
  EXPECT_EQ(ReadLines(dir / "sysop.cfg"), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(ReadFile(dir / "Sysop.Cfg"), "one\r\ntwo\nthree");
}

TEST(ReadFile, AMissingFileIsErrorFiftyThreeNamingThePath) {
  TempDir dir;
  try {
    ReadFile(dir / "missing.dat");
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.code(), kFileNotFound);
    EXPECT_EQ(e.sysErrno(), ENOENT);
    EXPECT_EQ(e.path(), dir / "missing.dat");
    EXPECT_NE(std::string(e.what()).find(dir / "missing.dat"), std::string::npos);
  }
}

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

TEST(AppendFile, CreatesAndAppends) {
  TempDir dir;
  AppendFile(dir / "bourse.log", "a\r\n");
  AppendFile(dir / "BOURSE.LOG", "b\r\n");
  AppendFileHandle log(dir / "Bourse.Log");
  AppendFileHandle moved(std::move(log));
  EXPECT_FALSE(log.IsOpen());
  ASSERT_TRUE(moved.IsOpen());
  moved.Append("c\r\n");
  EXPECT_EQ(ReadFile(dir / "bourse.log"), "a\r\nb\r\nc\r\n");
  AppendFileHandle closed;
  EXPECT_THROW(closed.Append("x"), FileError);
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

TEST(CreateNewFile, WritesANewFileWholeAndNeverATakenName) {
  TempDir dir;
  Write(dir / "SYSOP.CFG", "the sysop's own");
  ASSERT_EQ(symlink((dir / "elsewhere").c_str(), (dir / "link.dat").c_str()), 0);
  Write(dir / ".players.dat.tmp", "left over from an interrupted copy");

  EXPECT_TRUE(CreateNewFile(dir / "players.dat", "new"));
  EXPECT_FALSE(CreateNewFile(dir / "sysop.cfg", "shipped"));  // taken in another spelling
  EXPECT_FALSE(CreateNewFile(dir / "link.dat", "shipped"));   // a dangling link holds the name
  EXPECT_FALSE(CreateNewFile(dir / "players.dat", "again"));

  EXPECT_EQ(ReadFile(dir / "players.dat"), "new");
  EXPECT_EQ(ReadFile(dir / "SYSOP.CFG"), "the sysop's own");
  EXPECT_FALSE(fs::exists(dir / "elsewhere"));
  EXPECT_EQ(ListDirectory(dir.path()),
            (std::vector<std::string>{"SYSOP.CFG", "link.dat", "players.dat"}));
  EXPECT_THROW(CreateNewFile(dir / "nodir/file.dat", "x"), FileError);
}

TEST(MakeDirectories, MakesTheMissingPartsAndStopsAtAFileInTheWay) {
  TempDir dir;
  EXPECT_TRUE(MakeDirectories(dir / "bbs/doors/bourse/"));
  EXPECT_EQ(KindOfEntry(dir / "bbs/doors/bourse"), EntryKind::Directory);
  EXPECT_FALSE(MakeDirectories(dir / "bbs/doors/bourse"));
  EXPECT_TRUE(MakeDirectories(dir / "bbs/doors/other"));

  Write(dir / "file", "x");
  EXPECT_EQ(KindOfEntry(dir / "file"), EntryKind::RegularFile);
  EXPECT_EQ(KindOfEntry(dir / "none"), EntryKind::Missing);
  for (const std::string& blocked : {dir / "file", dir / "file/sub"}) {
    try {
      MakeDirectories(blocked);
      FAIL() << blocked << ": no error";
    } catch (const FileError& e) {
      EXPECT_EQ(e.path(), dir / "file");
      EXPECT_EQ(e.sysErrno(), ENOTDIR);
    }
  }
}

// In a child process: whether a non-blocking lock on the lock file succeeds.
bool OtherProcessCanLock(const std::string& lockPath) {
  pid_t pid = fork();
  if (pid == 0) {
    int fd = ::open(lockPath.c_str(), O_RDWR);
    if (fd < 0) _exit(2);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    _exit(::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 2);
  return WEXITSTATUS(status) == 0;
}

TEST(DirectoryLock, ExcludesASecondLockerWhileHeld) {
  TempDir dir;
  {
    DirectoryLock lock(dir.path());
    ASSERT_TRUE(FileExists(dir / "bourse.lck"));
    EXPECT_FALSE(OtherProcessCanLock(dir / "bourse.lck"));
    DirectoryLock moved(std::move(lock));
    EXPECT_FALSE(OtherProcessCanLock(dir / "bourse.lck"));
  }
  EXPECT_TRUE(OtherProcessCanLock(dir / "bourse.lck"));
}

TEST(ErrorCodeForErrno, MapsTheCommonFailures) {
  EXPECT_EQ(ErrorCodeForErrno(ENOENT), 53);
  EXPECT_EQ(ErrorCodeForErrno(EACCES), 70);
  EXPECT_EQ(ErrorCodeForErrno(EROFS), 70);
  EXPECT_EQ(ErrorCodeForErrno(ENOSPC), 61);
  EXPECT_EQ(ErrorCodeForErrno(ENOTDIR), 76);
  EXPECT_EQ(ErrorCodeForErrno(EISDIR), 75);
  EXPECT_EQ(ErrorCodeForErrno(ENAMETOOLONG), 64);
  EXPECT_EQ(ErrorCodeForErrno(ENXIO), 68);
  EXPECT_EQ(ErrorCodeForErrno(EIO), 57);
  EXPECT_EQ(ErrorCodeForErrno(12345), 57);
}

}  // namespace
}  // namespace bourse::platform
