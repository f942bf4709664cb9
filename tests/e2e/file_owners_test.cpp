// The real program run as root in a game directory that belongs to the
// board's user, as `bourse MAINT` from root's crontab or a sysop's test play
// as root runs it: every file it replaces keeps its owner, and every file it
// makes gets the directory's, so the board's user can go on using them all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/e2e/pty_door.h"
#include "tests/e2e/short_play.h"

namespace {

using namespace bourse::e2e;

constexpr uid_t kBoardUser = 4242;
constexpr gid_t kBoardGroup = 4243;

TEST(FileOwners, APlayAsRootLeavesTheBoardUsersFiles) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give files away";
  GameDir dir;
  for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
    ASSERT_EQ(lchown(e.path().c_str(), kBoardUser, kBoardGroup), 0) << e.path();
  }
  ASSERT_EQ(chown(dir.path().c_str(), kBoardUser, kBoardGroup), 0);
  ASSERT_EQ(chmod((dir.path() / "players.dat").c_str(), 0600), 0);
  {
    LocalSysop sysop(dir);
    EXPECT_EQ(PlayShort(sysop, {}), 0) << sysop.Seen();
  }
  // The list, the bulletins, the page and their copies, the log and the
  // lock are new; players.dat and bxhighs.dat were replaced.
  for (const char* made : {"BOURSE.BUL", "BOURSE.BLT", "bourse.html", "bulletins/BOURSEG.BLT",
                           "bourse.log", "bourse.lck"}) {
    EXPECT_TRUE(fs::exists(dir.path() / made)) << made;
  }
  for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
    struct stat st {};
    ASSERT_EQ(lstat(e.path().c_str(), &st), 0) << e.path();
    EXPECT_EQ(st.st_uid, kBoardUser) << e.path();
    EXPECT_EQ(st.st_gid, kBoardGroup) << e.path();
  }
  struct stat players {};
  ASSERT_EQ(stat((dir.path() / "players.dat").c_str(), &players), 0);
  EXPECT_EQ(players.st_mode & 07777, 0600u);
}

}  // namespace
