/*
 * Checks that MakeDirectories builds a whole missing path, tells by its result whether it made
 * anything, and throws a FileError when a file stands in the way.
 */
#include "platform/folders.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "tests/platform/file_fixtures.h"

namespace bourse::platform {
namespace {

TEST(MakeDirectories, MakesTheMissingPartsAndStopsAtAFileInTheWay) {
  TempDir dir;
  EXPECT_TRUE(MakeDirectories(dir / "bbs/doors/bourse/"));
  EXPECT_EQ(KindOfEntry(dir / "bbs/doors/bourse"), EntryKind::Directory);
  EXPECT_FALSE(MakeDirectories(dir / "bbs/doors/bourse"));
  EXPECT_TRUE(MakeDirectories(dir / "bbs/doors/other"));

  Write(dir / "file", "x");
  EXPECT_EQ(KindOfEntry(dir / "file"), EntryKind::RegularFile);
  EXPECT_EQ(KindOfEntry(dir / "none"), EntryKind::Missing);
  // Whether the file is the last part or an earlier one, the error names the file: for file/sub it
  // is still file.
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

}  // namespace
}  // namespace bourse::platform
