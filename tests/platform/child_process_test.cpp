// A program run on the terminal: its exit status and its terminal, every
// signal's default action and none blocked whatever this program has, the
// terminal's foreground while it runs and back after, and its end brought
// about by a hang-up, or by SIGKILL for its whole group when it ignores that.
#include "platform/child_process.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/pty_pair.h"

namespace bourse::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A folder of its own with a shell script in it, removed afterwards.
class ScriptDir {
 public:
  explicit ScriptDir(const std::string& body)
      : dir_(fs::temp_directory_path() / ("child_test_" + std::to_string(getpid()))) {
    fs::create_directories(dir_);
    std::ofstream(script()) << "#!/bin/sh\n" << body;
    fs::permissions(script(), fs::perms::owner_all);
  }
  ~ScriptDir() { fs::remove_all(dir_); }
  std::string script() const { return (dir_ / "script.sh").string(); }
  std::string At(const std::string& name) const { return (dir_ / name).string(); }
  std::string Read(const std::string& name) const {
    std::stringstream text;
    text << std::ifstream(At(name)).rdbuf();
    return text.str();
  }

 private:
  fs::path dir_;
};

// Waits for the child's end as a holder of it does: on its exit descriptor.
std::optional<int> EndOf(ChildOnTerminal& child, std::chrono::milliseconds limit = 10s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!child.Ended() && std::chrono::steady_clock::now() < end) {
    pollfd p{child.exitFd(), POLLIN, 0};
    poll(&p, 1, 50);
  }
  return child.Ended();
}

int RunToItsEnd(const std::string& program, int terminalFd) {
  std::optional<ChildOnTerminal> child = ChildOnTerminal::Start(program, terminalFd);
  if (!child) return -2;
  return EndOf(*child).value_or(-3);
}

TEST(ChildOnTerminal, RunsOnTheTerminalAndGivesTheExitStatus) {
  EXPECT_EQ(RunToItsEnd("true", -1), 0);
  EXPECT_EQ(RunToItsEnd("false", -1), 1);
  EXPECT_EQ(RunToItsEnd("/nonexistent/shell", -1), 127);

  // Started with SIGCHLD ignored, as some boards leave it, the system reaps
  // the child unasked: its end is seen all the same.
  struct sigaction ignore {
  }, old{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGCHLD, &ignore, &old);
  EXPECT_EQ(RunToItsEnd("true", -1), -1);
  sigaction(SIGCHLD, &old, nullptr);

  testing::PtyPair pty = testing::OpenPtyPair();
  const ScriptDir dir("[ -t 0 ] && [ -t 1 ] && [ -t 2 ] && echo on-the-terminal\nexit 3\n");
  EXPECT_EQ(RunToItsEnd(dir.script(), pty.slave.get()), 3);
  EXPECT_NE(pty.Received().find("on-the-terminal"), std::string::npos);
}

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

TEST(ChildOnTerminal, TheChildGetsEveryDefaultActionAndAnEmptyMask) {
  ScriptDir dir("");
  std::ofstream(dir.script()) << "#!/bin/sh\nexec grep -E '^Sig(Ign|Blk):' /proc/self/status > '"
                              << dir.At("report") << "'\n";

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

  const int status = RunToItsEnd(dir.script(), -1);

  sigprocmask(SIG_SETMASK, &oldMask, nullptr);
  sigaction(SIGPIPE, &oldPipe, nullptr);
  sigaction(SIGHUP, &oldHup, nullptr);
  sigaction(SIGTERM, &oldTerm, nullptr);
  const std::string seen = dir.Read("report");

  EXPECT_EQ(status, 0);
  unsigned long long blockedSeen = ~0ull, ignoredSeen = ~0ull;
  ASSERT_EQ(std::sscanf(seen.c_str(), "SigBlk: %llx SigIgn: %llx", &blockedSeen, &ignoredSeen), 2)
      << seen;
  EXPECT_EQ(blockedSeen, 0u) << seen;
  EXPECT_EQ(ignoredSeen & SettableSignals(), 0u) << seen;
}

TEST(ChildOnTerminal, HasTheTerminalsForegroundWhileItRunsAndGivesItBack) {
  testing::PtyPair pty = testing::OpenPtyPair();
  // Its process group and the terminal's foreground group.
  const ScriptDir dir("cut -d' ' -f5,8 /proc/self/stat > \"$REPORT\"\n");
  // In a process of its own whose controlling terminal is the pty, as the
  // door on the sysop's terminal.
  const pid_t holder = fork();
  if (holder == 0) {
    setenv("REPORT", dir.At("report").c_str(), 1);
    if (setsid() < 0 || ioctl(pty.slave.get(), TIOCSCTTY, 0) != 0) _exit(10);
    std::optional<ChildOnTerminal> child = ChildOnTerminal::Start(dir.script(), pty.slave.get());
    if (!child || EndOf(*child) != 0) _exit(11);
    _exit(tcgetpgrp(pty.slave.get()) == getpgrp() ? 0 : 12);
  }
  int status = 0;
  ASSERT_EQ(waitpid(holder, &status, 0), holder);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << "the holder's own test ended with " << status;
  int pgrp = 0, foreground = 0;
  ASSERT_EQ(std::sscanf(dir.Read("report").c_str(), "%d %d", &pgrp, &foreground), 2);
  EXPECT_EQ(pgrp, foreground) << "the child's group was the terminal's foreground";
  EXPECT_NE(pgrp, getpgrp());
  EXPECT_NE(pgrp, holder) << "a group of its own, not the holder's";
}

// Gone, or a zombie its parent has not reaped yet, within a second.
bool Gone(pid_t pid) {
  for (int i = 0; i < 100; ++i) {
    std::string state;
    std::ifstream(("/proc/" + std::to_string(pid) + "/stat").c_str()) >> state >> state >> state;
    if (state.empty() || state == "Z") return true;
    usleep(10'000);
  }
  return false;
}

TEST(ChildOnTerminal, StopEndsTheChildAndEverythingItStartedWhateverIgnoresAHangUp) {
  // Each script leaves the process numbers of its jobs in $PIDS, one a line,
  // then "up" once all are written.
  const struct {
    const char* what;
    const char* body;
    bool endsFirst;  // the script ends by itself, its jobs left running
  } cases[] = {
      {"a shell that ends at a hang-up",
       "sleep 30 & echo $! > \"$PIDS\"; echo up >> \"$PIDS\"; wait\n", false},
      {"a shell and its job that ignore it",
       "trap '' HUP\nsleep 30 & echo $! > \"$PIDS\"; echo up >> \"$PIDS\"; wait\n", false},
      {"a job in a process group of its own that ignores it",
       "trap '' HUP\nperl -e 'setpgrp(0, 0); exec @ARGV' sleep 30 & echo $! > \"$PIDS\"\n"
       "echo up >> \"$PIDS\"; wait\n",
       false},
      {"a job in a session of its own, left by a shell that ended",
       "setsid sh -c 'trap \"\" HUP; sleep 30 & echo $! > \"$PIDS\"; echo up >> \"$PIDS\"; wait' "
       "&\nwhile ! grep -q up \"$PIDS\" 2>/dev/null; do sleep 0.01; done\n",
       true},
      {"a job that ignores it, left by a shell that ended",
       "trap '' HUP\nsleep 30 & echo $! > \"$PIDS\"; echo up >> \"$PIDS\"\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ScriptDir dir(c.body);
    setenv("PIDS", dir.At("pids").c_str(), 1);
    std::optional<ChildOnTerminal> child = ChildOnTerminal::Start(dir.script(), -1);
    unsetenv("PIDS");
    ASSERT_TRUE(child);
    for (int i = 0; i < 500 && dir.Read("pids").find("up") == std::string::npos; ++i) {
      usleep(10'000);
    }
    const pid_t job = std::atoi(dir.Read("pids").c_str());
    ASSERT_GT(job, 0);
    if (c.endsFirst) {
      EXPECT_EQ(EndOf(*child), 0);
      EXPECT_FALSE(Gone(job)) << "the job outlived the script";
    }

    const auto before = std::chrono::steady_clock::now();
    child->Stop(300ms);
    EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
    if (!c.endsFirst) {
      EXPECT_EQ(child->Ended(), -1) << "ended by a signal";
    }
    EXPECT_TRUE(Gone(job));
  }
}

}  // namespace
}  // namespace bourse::platform
