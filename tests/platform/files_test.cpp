/*
 * Exercises path lookup, bounded reading, appending, replacing, creating and locking of files in
 * real directories that TempDir makes and removes. Write puts starting files in place with raw
 * system calls, so the code under test does not prepare its own input. The tests then call the
 * platform functions, often with another spelling of the name, and judge them by content read
 * back, by listings that would show a leftover temporary file, and by the fields of the FileError
 * caught. InDirectory changes state shared by the whole process, and alarm guards opens that could
 * block.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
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
    // mkdtemp replaces the X's in place, so it needs the writable buffer of a non-const string.
    path_ = mkdtemp(tmpl.data());
  }
  ~TempDir() {
    // With ec a failed removal is reported there instead of thrown; an exception leaving a
    // destructor would end the test program.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // Division binds tighter than addition, so "Cannot read " + dir / name + ": ..." joins the path
  // first and then the message.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Returns void because the ASSERT macros leave the function with a bare return. A failed assertion
// ends Write alone, and the calling test goes on.
void Write(const std::string& path, const std::string& bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

// Works on its own copy of the path: /tmp/x becomes C:\tmp\x.
std::string DosForm(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return "C:" + path;
}

// Restores the working directory when it goes.
class InDirectory {
 public:
  // old_ is set before the body changes directory, so it holds the place to return to.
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
  // Once a folder is not found, the rest of the path is kept as given, although another folder
  // does hold a PLAYERS.DAT.
  EXPECT_EQ(ResolvePath(dir / "nothere/players.dat"), dir / "nothere/players.dat");
  EXPECT_TRUE(FileExists(DosForm(dir / "DIR/players.dat")));
  EXPECT_EQ(FileSize(dir / "dir/players.dat"), 1);
  // A missing file gives -1, which keeps it apart from an empty one with size 0.
  EXPECT_EQ(FileSize(dir / "dir/none.dat"), -1);

  // Destroyed before dir, so the process has left the directory when TempDir removes it.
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
  // Both files match and neither exactly; uppercase sorts first in byte order, so the result does
  // not depend on the order the directory lists them.
  EXPECT_EQ(ResolvePath(dir / "a.Txt"), dir / "A.TXT");
}

// A line ends at LF, and one CR before it goes too: a\r\r\n gives a\r. A CR inside a line stays,
// but one at the very end of the text is dropped. A final ending adds no empty line, and empty
// text gives no lines.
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
  // ReadFile returns the bytes as they stand, with the endings that ReadLines removes.
  EXPECT_EQ(ReadFile(dir / "Sysop.Cfg"), "one\r\ntwo\nthree");
}

// Whatever stands under a name where a file is meant: the readers refuse it
// at once with an error naming it, a FIFO without a writer included (the
// alarm ends a test whose open would block).
TEST(Readers, TakeRegularFilesOnlyAndRefuseAnythingElseAtOnce) {
  TempDir dir;
  Write(dir / "real.blt", "line\r\n");
  fs::create_symlink(dir / "real.blt", dir / "linked.blt");
  ASSERT_EQ(mkfifo((dir / "fifo.sys").c_str(), 0600), 0);
  // Reading /dev/zero never reaches an end, so the type has to be checked on what the link leads
  // to.
  fs::create_symlink("/dev/zero", dir / "zero.sys");
  fs::create_directory(dir / "folder.dat");
  EXPECT_EQ(ReadLines(dir / "linked.blt"), std::vector<std::string>{"line"});

  alarm(10);
  for (const char* name : {"fifo.sys", "zero.sys", "folder.dat"}) {
    // A LineReader may refuse in its constructor or at the first Next; the lambda accepts either.
    const std::function<void()> readers[] = {
        [&] { ReadFile(dir / name); },
        [&] { ReadLines(dir / name); },
        [&] { LineReader(dir / name).Next(); },
    };
    for (const auto& read : readers) {
      try {
        read();
        ADD_FAILURE() << name << " was read";
      } catch (const FileError& e) {
        EXPECT_EQ(e.code(), kPathFileAccessError) << name;
        // The error carries the name the caller gave, so for zero.sys it is the link and not the
        // device behind it.
        EXPECT_EQ(e.path(), dir / name);
        EXPECT_EQ(std::string(e.what()), "Cannot read " + dir / name + ": not a regular file");
      }
    }
  }
  // Cancels the pending alarm, which would otherwise kill a later test in the same process.
  alarm(0);
}

// The bounds: a file read whole holds at most its limit, a line at most
// kMaxLineBytes (its CR LF aside); past them is an error naming the file
// and the line.
TEST(Readers, AreBoundedInFileSizeAndLineLength) {
  TempDir dir;
  Write(dir / "limit.sys", std::string(100, 'x'));
  // The limit is inclusive: 100 bytes pass with a limit of 100 and fail with 99.
  EXPECT_EQ(ReadFile(dir / "limit.sys", 100).size(), 100u);
  try {
    ReadFile(dir / "limit.sys", 99);
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.code(), kOutOfStringSpace);
    EXPECT_EQ(std::string(e.what()), "Cannot read " + dir / "limit.sys" + ": larger than 99 bytes");
  }
  EXPECT_THROW(ReadLines(dir / "limit.sys", 99), FileError);

  const std::string longest(kMaxLineBytes, 'y');
  Write(dir / "lines.dat", "a\r\n" + longest + "\r\nb\n" + longest + "z\r\n");
  LineReader reader(dir / "lines.dat");
  EXPECT_EQ(reader.Next(), "a");
  EXPECT_EQ(reader.Next(), longest);
  EXPECT_EQ(reader.Next(), "b");
  EXPECT_EQ(reader.lineNumber(), 3);
  try {
    reader.Next();
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.code(), kOutOfStringSpace);
    EXPECT_EQ(std::string(e.what()), "Cannot read " + dir / "lines.dat" +
                                         ": line 4 is longer than " +
                                         std::to_string(kMaxLineBytes) + " bytes");
  }

  // A file of nothing but NULs, as large as a disk holds: refused at its
  // first line, after reading no more than a line's worth.
  Write(dir / "sparse.dat", "");
  // truncate extends the file to 4 GiB without writing data. The shift is done in off_t because 1
  // << 32 does not fit an int.
  ASSERT_EQ(truncate((dir / "sparse.dat").c_str(), off_t{1} << 32), 0);
  EXPECT_THROW(LineReader(dir / "sparse.dat").Next(), FileError);
  EXPECT_THROW(ReadFile(dir / "sparse.dat"), FileError);
}

// Lines read through the buffer, across its refills, are the lines the text
// splits into.
TEST(LineReader, ReadsTheSameLinesAsSplitLinesAcrossRefills) {
  TempDir dir;
  std::string text;
  // Line lengths run from 0 to 96 and every third line ends in a bare LF. The text comes to nearly
  // a million bytes, so lines and their CR LF pairs meet the buffer's edge at many different
  // offsets.
  for (int i = 0; i < 20000; ++i) {
    text += std::string(static_cast<size_t>(i % 97), static_cast<char>('a' + i % 26));
    text += i % 3 == 0 ? "\n" : "\r\n";
  }
  text += "last line without an ending\r";
  Write(dir / "players.dat", text);
  std::vector<std::string> read;
  LineReader reader(dir / "players.dat");
  while (auto line = reader.Next()) read.emplace_back(*line);
  EXPECT_EQ(read, SplitLines(text));
  // 20000 generated lines and the unfinished last one make 20001; reaching the end does not raise
  // the count.
  EXPECT_EQ(reader.lineNumber(), static_cast<int>(read.size()));
  // Asking again after the end is allowed and still gives nothing.
  EXPECT_FALSE(reader.Next().has_value());
}

TEST(ReadFile, AMissingFileIsErrorFiftyThreeNamingThePath) {
  TempDir dir;
  try {
    ReadFile(dir / "missing.dat");
    FAIL() << "no error";
  } catch (const FileError& e) {
    EXPECT_EQ(e.code(), kFileNotFound);
    // The original errno is kept beside the translated code, so callers can use either.
    EXPECT_EQ(e.sysErrno(), ENOENT);
    EXPECT_EQ(e.path(), dir / "missing.dat");
    EXPECT_NE(std::string(e.what()).find(dir / "missing.dat"), std::string::npos);
  }
}

TEST(ReplaceFile, KeepsThePermissionBitsAndLeavesNoTemporaryFile) {
  TempDir dir;
  Write(dir / "PLAYERS.DAT", "old\r\n");
  // 0640 differs from the 0644 that Write asks for, so a replacement made with default permissions
  // would show.
  ASSERT_EQ(chmod((dir / "PLAYERS.DAT").c_str(), 0640), 0);
  ReplaceFile(dir / "players.dat", "new\r\n");
  EXPECT_EQ(ReadFile(dir / "PLAYERS.DAT"), "new\r\n");
  struct stat st {};
  ASSERT_EQ(stat((dir / "PLAYERS.DAT").c_str(), &st), 0);
  // The mask drops the file type bits from st_mode and keeps the permission bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ListDirectory(dir.path()), (std::vector<std::string>{"PLAYERS.DAT"}));

  ReplaceFile(dir / "fresh.dat", "");
  EXPECT_EQ(FileSize(dir / "fresh.dat"), 0);
  EXPECT_EQ(ListDirectory(dir.path()), (std::vector<std::string>{"PLAYERS.DAT", "fresh.dat"}));
}

TEST(ReplaceFile, AStaleTemporaryFileIsReplacedToo) {
  TempDir dir;
  // This is the temporary name for bxhighs.dat. The leftover is longer than the new content, so
  // writing over it without truncating would leave its tail in the result.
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
    // A file cannot be renamed over a directory. The error must name the target the caller knows,
    // and not the temporary file.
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
    // Begin starts a replacement that is filled piece by piece with Append, while Add takes the
    // whole content at once. Both wait for Commit.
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
    // The streamed lines come to 158890 bytes, so the read is given an explicit limit of 1 MiB.
    EXPECT_EQ(ReadFile(dir / "players.dat", 1 << 20), streamed);
    EXPECT_EQ(ReadFile(dir / "bxhighs.dat"), "new high");
  }
  {
    // Leaving the scope without Commit discards the set, and players.dat keeps its streamed
    // content.
    FileReplacements dropped;
    dropped.Add(dir / "players.dat", "never");
  }
  fs::create_directory(dir / "BOURSE.BUL");  // its rename fails
  try {
    FileReplacements set;
    // Renames follow the order of Add: bxhighs.dat is done, BOURSE.BUL fails, and players.dat is
    // not reached. What was renamed before the failure is not rolled back, so the order decides
    // which files can be new while others are old.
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

TEST(AppendFile, CreatesAndAppends) {
  TempDir dir;
  AppendFile(dir / "bourse.log", "a\r\n");
  // Finds bourse.log despite the spelling, so the line joins the first one instead of starting a
  // second file.
  AppendFile(dir / "BOURSE.LOG", "b\r\n");
  AppendFileHandle log(dir / "Bourse.Log");
  AppendFileHandle moved(std::move(log));
  // The move hands over the open file and leaves the source closed, so just one handle owns the
  // descriptor.
  EXPECT_FALSE(log.IsOpen());
  ASSERT_TRUE(moved.IsOpen());
  moved.Append("c\r\n");
  EXPECT_EQ(ReadFile(dir / "bourse.log"), "a\r\nb\r\nc\r\n");
  AppendFileHandle closed;
  // Appending without an open file is an error, so a line is not lost unnoticed.
  EXPECT_THROW(closed.Append("x"), FileError);

  // A log that no one can read is refused at once; one linked to /dev/null
  // takes the lines.
  ASSERT_EQ(mkfifo((dir / "fifo.log").c_str(), 0600), 0);
  // Opening a FIFO for writing normally waits for a reader, and the alarm ends the test if that
  // happens.
  alarm(10);
  EXPECT_THROW(AppendFileHandle(dir / "fifo.log"), FileError);
  alarm(0);
  fs::create_symlink("/dev/null", dir / "null.log");
  EXPECT_NO_THROW(AppendFile(dir / "null.log", "gone\r\n"));
}

TEST(RemoveAndCopy, MissingIsNoFailureAndCopiesMatchByteForByte) {
  TempDir dir;
  EXPECT_NO_THROW(RemoveFile(dir / "none.bul"));
  // The length of 11 is given because the text holds a NUL; built from the bare literal, the
  // string would stop after 9 bytes and lose the z.
  Write(dir / "BOURSE.BLT", std::string("\x1b[1mTop\r\n\0z", 11));
  CopyFile(dir / "bourse.blt", dir / "copy.blt");
  EXPECT_EQ(ReadFile(dir / "copy.blt"), ReadFile(dir / "BOURSE.BLT"));
  RemoveFile(dir / "Copy.Blt");
  EXPECT_FALSE(FileExists(dir / "copy.blt"));
  EXPECT_THROW(CopyFile(dir / "none", dir / "copy.blt"), FileError);
  EXPECT_THROW(ListDirectory(dir / "none"), FileError);
}

// Returns true when the file was made and false when the name is taken, leaving what holds it
// unchanged. Other failures, such as a missing folder, throw.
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
  // Creating through the dangling link would have made this file, so its absence shows the link
  // was not followed.
  EXPECT_FALSE(fs::exists(dir / "elsewhere"));
  // The stale temporary file is gone as well: it neither blocked the creation of players.dat nor
  // stayed behind.
  EXPECT_EQ(ListDirectory(dir.path()),
            (std::vector<std::string>{"SYSOP.CFG", "link.dat", "players.dat"}));
  EXPECT_THROW(CreateNewFile(dir / "nodir/file.dat", "x"), FileError);
}

TEST(MakeDirectories, MakesTheMissingPartsAndStopsAtAFileInTheWay) {
  TempDir dir;
  // The result tells whether anything had to be made, so repeating the call gives false. A slash
  // at the end is accepted.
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
      // The error names the part that blocks the way: file, even when file/sub was asked for.
      EXPECT_EQ(e.path(), dir / "file");
      EXPECT_EQ(e.sysErrno(), ENOTDIR);
    }
  }
}

// In a child process: whether a non-blocking lock on the lock file succeeds.
bool OtherProcessCanLock(const std::string& lockPath) {
  pid_t pid = fork();
  if (pid == 0) {
    // A fresh open gives the child its own file description. A descriptor inherited through fork
    // shares the parent's, and a lock request on it would not conflict with the parent's lock.
    int fd = ::open(lockPath.c_str(), O_RDWR);
    if (fd < 0) _exit(2);
    // The zeroed l_start and l_len cover the file from its start to its end, however long it
    // grows, and l_pid must be 0 for this command.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    _exit(::fcntl(fd, F_OFD_SETLK, &lock) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  // Status 2 means the file could not be opened. It is reported separately, as it would otherwise
  // pass for a refused lock.
  EXPECT_NE(WEXITSTATUS(status), 2);
  return WEXITSTATUS(status) == 0;
}

TEST(DirectoryLock, ExcludesASecondLockerWhileHeld) {
  TempDir dir;
  {
    DirectoryLock lock(dir.path());
    ASSERT_TRUE(FileExists(dir / "bourse.lck"));
    EXPECT_FALSE(OtherProcessCanLock(dir / "bourse.lck"));
    // The moved-from lock still exists here, so this also shows that the move itself does not
    // release the file.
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
  // No errno has this value, so it shows the fallback, the same 57 that EIO gets.
  EXPECT_EQ(ErrorCodeForErrno(12345), 57);
}

}  // namespace
}  // namespace bourse::platform
