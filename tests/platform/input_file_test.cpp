#include "platform/input_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/line_reader.h"
#include "tests/platform/file_fixtures.h"

namespace bourse::platform {
namespace {

// Whatever stands under a name where a file is meant: the readers refuse it
// at once with an error naming it, a FIFO without a writer included (the
// alarm ends a test whose open would block).
TEST(Readers, TakeRegularFilesOnlyAndRefuseAnythingElseAtOnce) {
  TempDir dir;
  Write(dir / "real.blt", "line\r\n");
  fs::create_symlink(dir / "real.blt", dir / "linked.blt");
  ASSERT_EQ(mkfifo((dir / "fifo.sys").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir / "zero.sys");
  fs::create_directory(dir / "folder.dat");
  EXPECT_EQ(ReadLines(dir / "linked.blt"), std::vector<std::string>{"line"});

  alarm(10);
  for (const char* name : {"fifo.sys", "zero.sys", "folder.dat"}) {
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
        EXPECT_EQ(e.path(), dir / name);
        EXPECT_EQ(std::string(e.what()), "Cannot read " + dir / name + ": not a regular file");
      }
    }
  }
  alarm(0);
}

// The bounds: a file read whole holds at most its limit, a line at most
// kMaxLineBytes (its CR LF aside); past them is an error naming the file
// and the line.
TEST(Readers, AreBoundedInFileSizeAndLineLength) {
  TempDir dir;
  Write(dir / "limit.sys", std::string(100, 'x'));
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
  ASSERT_EQ(truncate((dir / "sparse.dat").c_str(), off_t{1} << 32), 0);
  EXPECT_THROW(LineReader(dir / "sparse.dat").Next(), FileError);
  EXPECT_THROW(ReadFile(dir / "sparse.dat"), FileError);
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

}  // namespace
}  // namespace bourse::platform
