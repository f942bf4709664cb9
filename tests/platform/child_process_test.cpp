// A program run on the terminal starts with every signal's default action
// and none blocked, whatever this program ignores, catches or blocks.
#include "platform/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace bourse::platform {
namespace {

namespace fs = std::filesystem;

void Noted(int) {}

// The signals a program may set, as bits of /proc's masks (bit n-1 for signal
// n): the C library keeps a few of its own, whatever their action is.
unsigned long long SettableSignals() {
  unsigned long long bits = 0;
  for (int sig = 1; sig < NSIG && sig <= 64; ++sig) {
    struct sigaction now {};
    if (sigaction(sig, nullptr, &now) == 0) bits |= 1ull << (sig - 1);
  }
  return bits;
}

TEST(ChildProcess, TheChildGetsEveryDefaultActionAndAnEmptyMask) {
  const fs::path dir = fs::temp_directory_path() / ("child_test_" + std::to_string(getpid()));
  fs::create_directory(dir);
  const fs::path script = dir / "report.sh";
  const fs::path report = dir / "report";
  std::ofstream(script) << "#!/bin/sh\nexec grep -E '^Sig(Ign|Blk):' /proc/self/status > '"
                        << report.string() << "'\n";
  fs::permissions(script, fs::perms::owner_all);

  // As the door and the watcher run: SIGPIPE ignored, stop signals caught,
  // and, as a board may leave it, SIGHUP ignored and SIGUSR1 blocked.
  struct sigaction ignore {
  }, note{}, oldPipe{}, oldHup{}, oldTerm{};
  ignore.sa_handler = SIG_IGN;
  note.sa_handler = Noted;
  sigaction(SIGPIPE, &ignore, &oldPipe);
  sigaction(SIGHUP, &ignore, &oldHup);
  sigaction(SIGTERM, &note, &oldTerm);
  sigset_t blocked, oldMask;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR1);
  sigprocmask(SIG_BLOCK, &blocked, &oldMask);

  const int status = RunOnTerminal(script.string(), -1);

  sigprocmask(SIG_SETMASK, &oldMask, nullptr);
  sigaction(SIGPIPE, &oldPipe, nullptr);
  sigaction(SIGHUP, &oldHup, nullptr);
  sigaction(SIGTERM, &oldTerm, nullptr);
  std::stringstream seen;
  seen << std::ifstream(report).rdbuf();
  fs::remove_all(dir);

  EXPECT_EQ(status, 0);
  unsigned long long blockedSeen = ~0ull, ignoredSeen = ~0ull;
  ASSERT_EQ(std::sscanf(seen.str().c_str(), "SigBlk: %llx SigIgn: %llx", &blockedSeen,
                        &ignoredSeen),
            2)
      << seen.str();
  EXPECT_EQ(blockedSeen, 0u) << seen.str();
  EXPECT_EQ(ignoredSeen & SettableSignals(), 0u) << seen.str();
}

}  // namespace
}  // namespace bourse::platform
