/*
 * Checks that a DirectoryLock shuts other processes out of bourse.lck until its scope ends, even
 * after being moved, by trying the lock from a forked child.
 */
#include "platform/directory_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/dos_path.h"
#include "tests/platform/file_fixtures.h"

namespace bourse::platform {
namespace {

// In a child process: whether a non-blocking lock on the lock file succeeds.
bool OtherProcessCanLock(const std::string& lockPath) {
  pid_t pid = fork();
  if (pid == 0) {
    int fd = ::open(lockPath.c_str(), O_RDWR);
    if (fd < 0) _exit(2);
    // Zeroed because F_OFD_SETLK requires l_pid to be 0.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // Status 0 means locked and 1 refused; _exit skips the exit handlers and buffers inherited
    // from the test process.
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

}  // namespace
}  // namespace bourse::platform
