// The tools wait for the game directory's lock before they touch its files,
// so a reset never interleaves with another node's end of play.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "platform/directory_lock.h"
#include "tool_test_support.h"

namespace bourse::tools {
namespace {

class LockUseTest : public tooltest::GameDirTest {};

TEST_F(LockUseTest, ResetsWaitForTheLock) {
  struct Case {
    const char* mode;
    const char* input;
    const char* watched;
  } cases[] = {
      {"MAINT", "", "players.dat"},
      {"UTILITY", "3\n\n6\n", "players.dat"},
      {"UTILITY", "4\n\n6\n", "bxhighs.dat"},
  };
  for (const auto& c : cases) {
    Write("sysop.cfg", Read(std::string(BOURSE_SOURCE_DIR) + "/data/sysop.cfg"));
    Write("players.dat", "before");
    Write("bxhighs.dat", "before");
    std::future<Run> run;
    {
      platform::DirectoryLock held;
      run = std::async(std::launch::async,
                       [&] { return RunMode(c.mode, c.input, tooltest::kMonday); });
      // Long enough for an unlocked run to have finished its writes.
      EXPECT_EQ(run.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
          << c.mode;
      EXPECT_EQ(Read(c.watched), "before") << c.mode << c.input;
    }
    EXPECT_EQ(run.get().code, 0) << c.mode << c.input;
    EXPECT_NE(Read(c.watched), "before") << c.mode << c.input;
  }
}

}  // namespace
}  // namespace bourse::tools
