/*
 * Checks that CreateNewFile writes a file only under a free name: true means written, false means
 * the name was taken and what held it is untouched, and other trouble is a FileError.
 */
#include "platform/new_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/folders.h"
#include "platform/input_file.h"
#include "tests/platform/file_fixtures.h"

namespace bourse::platform {
namespace {

TEST(CreateNewFile, WritesANewFileWholeAndNeverATakenName) {
  TempDir dir;
  Write(dir / "SYSOP.CFG", "the sysop's own");
  ASSERT_EQ(symlink((dir / "elsewhere").c_str(), (dir / "link.dat").c_str()), 0);
  // A leftover under this name must neither block the new file nor show up in the listing below.
  Write(dir / ".players.dat.tmp", "left over from an interrupted copy");

  EXPECT_TRUE(CreateNewFile(dir / "players.dat", "new"));
  EXPECT_FALSE(CreateNewFile(dir / "sysop.cfg", "shipped"));  // taken in another spelling
  EXPECT_FALSE(CreateNewFile(dir / "link.dat", "shipped"));   // a dangling link holds the name
  EXPECT_FALSE(CreateNewFile(dir / "players.dat", "again"));

  EXPECT_EQ(ReadFile(dir / "players.dat"), "new");
  EXPECT_EQ(ReadFile(dir / "SYSOP.CFG"), "the sysop's own");
  // The dangling link was not followed, which would have created its target.
  EXPECT_FALSE(fs::exists(dir / "elsewhere"));
  EXPECT_EQ(ListDirectory(dir.path()),
            (std::vector<std::string>{"SYSOP.CFG", "link.dat", "players.dat"}));
  EXPECT_THROW(CreateNewFile(dir / "nodir/file.dat", "x"), FileError);
}

}  // namespace
}  // namespace bourse::platform
