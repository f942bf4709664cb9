#include "platform/append_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/input_file.h"
#include "tests/platform/file_fixtures.h"

namespace bourse::platform {
namespace {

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

  // A log that no one can read is refused at once; one linked to /dev/null
  // takes the lines.
  ASSERT_EQ(mkfifo((dir / "fifo.log").c_str(), 0600), 0);
  alarm(10);
  EXPECT_THROW(AppendFileHandle(dir / "fifo.log"), FileError);
  alarm(0);
  fs::create_symlink("/dev/null", dir / "null.log");
  EXPECT_NO_THROW(AppendFile(dir / "null.log", "gone\r\n"));
}

}  // namespace
}  // namespace bourse::platform
