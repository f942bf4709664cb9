// A program run on the terminal starts with every signal's default action
// and none blocked, whatever this program ignores, catches or blocks.
#include "platform/child_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace bourse::platform {
namespace {

namespace fs = std::filesystem;

void Noted(int) {}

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
  EXPECT_EQ(seen.str(), "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
}

}  // namespace
}  // namespace bourse::platform
