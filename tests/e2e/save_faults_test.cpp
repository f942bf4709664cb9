// The real program's saves when the disk fails them, and when the caller
// hangs up during the end of play. Faults are injected with strace into the
// writes of players.dat's temporary file and into the renames: the sysop's
// screen shows the error trap's message, LINTEL.ERR gets the trap's line and
// the file's own, and players.dat keeps what it held. A hang-up right after
// the final score's Enter still saves the score before the visit ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kProbe = "\x1b[6n";
const std::string kProbeAnswer = "\x1b[1;1R";

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class GameDir {
 public:
  GameDir() {
    char name[] = "/tmp/bourse-faults-XXXXXX";
    dir_ = mkdtemp(name);
    for (const auto& f : fs::directory_iterator(fs::path(BOURSE_SOURCE_DIR) / "data")) {
      fs::copy_file(f.path(), dir_ / f.path().filename());
    }
    fs::create_directory(dir_ / "bulletins");  // where the shipped sysop.cfg copies the bulletins
  }
  ~GameDir() { fs::remove_all(dir_); }
  fs::path operator/(const std::string& name) const { return dir_ / name; }
  const fs::path& path() const { return dir_; }

 private:
  fs::path dir_;
};

// A child process with a pidfd, killed when the test ends early.
class Child {
 public:
  void Started(pid_t pid) {
    pid_ = pid;
    pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  }
  ~Child() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (pidfd_ >= 0) close(pidfd_);
  }
  int pidfd() const { return pidfd_; }
  int Reap() {
    int status = 0;
    waitpid(pid_, &status, 0);
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t pid_ = -1;
  int pidfd_ = -1;
  bool exited_ = false;
};

// Reads what the door sends on fd into seen until want appears, answering
// the ANSI probe on the way; only what came after `from` counts.
bool ReadUntil(int fd, const std::string& want, std::string& seen, size_t& probesAnswered,
               std::chrono::milliseconds limit, size_t from = 0) {
  auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    size_t probes = 0;
    for (size_t at = seen.find(kProbe); at != std::string::npos; at = seen.find(kProbe, at + 1)) {
      ++probes;
    }
    for (; probesAnswered < probes; ++probesAnswered) {
      if (write(fd, kProbeAnswer.data(), kProbeAnswer.size()) < 0) return false;
    }
    if (!want.empty() && seen.find(want, from) != std::string::npos) return true;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(std::max<int64_t>(left.count(), 0))) <= 0) return false;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    seen.append(buf, static_cast<size_t>(n));
  }
}

// Reads until the door has sent nothing for 300 ms (its screen is drawn and
// it waits at the prompt), at most 5 seconds.
void ReadUntilQuiet(int fd, std::string& seen, size_t& probesAnswered) {
  auto end = std::chrono::steady_clock::now() + 5s;
  do {
    ReadUntil(fd, "", seen, probesAnswered, 0ms);
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 300) <= 0) return;
  } while (std::chrono::steady_clock::now() < end);
}

// The door's local visit (bourse LOCAL) with the sysop's terminal on a pty,
// started under the given command prefix (strace and its options).
class LocalVisit {
 public:
  LocalVisit(const GameDir& dir, std::vector<std::string> command) {
    command.push_back(BOURSE_BINARY);
    command.push_back("LOCAL");
    winsize size{25, 80, 0, 0};
    pid_t pid = forkpty(&master_, nullptr, nullptr, &size);
    if (pid == 0) {
      if (chdir(dir.path().c_str()) != 0) _exit(126);
      setenv("TERM", "xterm", 1);
      // The leak checker of a sanitizer build cannot run under a tracer.
      const char* asan = getenv("ASAN_OPTIONS");
      setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
      std::vector<char*> argv;
      for (auto& c : command) argv.push_back(c.data());
      argv.push_back(nullptr);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    child_.Started(pid);
  }
  ~LocalVisit() {
    if (master_ >= 0) close(master_);
  }
  bool Await(const std::string& text, std::chrono::milliseconds limit = 15s) {
    return ReadUntil(master_, text, seen_, probes_, limit, mark_);
  }
  // From now on Await looks only at what the door sends next.
  void Mark() { mark_ = seen_.size(); }
  // Reads until the door has sent nothing for a while: the screen is drawn
  // and the door waits at its prompt.
  void AwaitQuiet() { ReadUntilQuiet(master_, seen_, probes_); }
  void Type(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  // The exit code, or -1 when the door still runs after the limit; keeps
  // reading the terminal meanwhile so the door never blocks on it.
  int WaitForExit(std::chrono::milliseconds limit) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      pollfd p[2] = {{child_.pidfd(), POLLIN, 0}, {master_, POLLIN, 0}};
      if (poll(p, 2, 100) < 0) return -1;
      if (p[0].revents & POLLIN) return child_.Reap();
      if (p[1].revents & POLLIN) ReadUntil(master_, "", seen_, probes_, 0ms);
    }
    return -1;
  }
  const std::string& seen() const { return seen_; }

 private:
  int master_ = -1;
  Child child_;
  std::string seen_;
  size_t probes_ = 0;
  size_t mark_ = 0;
};

bool StraceWorks() {
  return std::system("strace -o /dev/null true >/dev/null 2>&1") == 0;
}

// The save a fault hits and what it is.
enum class Save { Entry, EndOfPlay };
struct Fault {
  const char* name;
  Save save;
  const char* syscall;  // "write" (into players.dat's temporary file) or "rename"
  const char* error;
  int code;
  const char* message;
};

const Fault kFaults[] = {
    {"DiskFullAtEntry", Save::Entry, "write", "ENOSPC", 61, "Disk Full"},
    {"DiskFullAtEndOfPlay", Save::EndOfPlay, "write", "ENOSPC", 61, "Disk Full"},
    {"WriteIoErrorAtEntry", Save::Entry, "write", "EIO", 57, "Device I/O Error"},
    {"WriteIoErrorAtEndOfPlay", Save::EndOfPlay, "write", "EIO", 57, "Device I/O Error"},
    {"RenameIoErrorAtEntry", Save::Entry, "rename", "EIO", 57, "Device I/O Error"},
    {"RenameIoErrorAtEndOfPlay", Save::EndOfPlay, "rename", "EIO", 57, "Device I/O Error"},
};

// The strace options that fail the given save: players.dat is the first
// file each save replaces, and each of its saves writes it in one call, so
// the entry's is the first write into the temporary file and the first
// rename of the visit, the end of play's the second.
std::vector<std::string> StraceFor(const Fault& f, const GameDir& dir) {
  const std::string when = f.save == Save::Entry ? "1" : "2";
  std::vector<std::string> c = {"strace", "-f", "-o", "/dev/null"};
  if (std::string(f.syscall) == "write") {
    c.insert(c.end(), {"-P", (dir / ".players.dat.tmp").string()});
  }
  c.insert(c.end(), {"-e", std::string("trace=") + f.syscall, "-e",
                     std::string("inject=") + f.syscall + ":error=" + f.error + ":when=" + when});
  return c;
}

const std::string kPlayersBefore =
    "\"Jo Trader\",\"12-19-2026\",777,2\r\n\"SysOp\",\"12-19-2026\",5000,1\r\n";

class SaveFault : public ::testing::TestWithParam<Fault> {};

TEST_P(SaveFault, ShowsTheTrapsMessageAndLeavesPlayersDatAsItWas) {
  if (!StraceWorks()) GTEST_SKIP() << "strace is not installed or cannot trace here";
  const Fault& f = GetParam();
  GameDir dir;
  WriteFile(dir / "players.dat", kPlayersBefore);
  const std::string highBefore = ReadFile(dir / "bxhighs.dat");
  LocalVisit visit(dir, StraceFor(f, dir));

  std::string expected = kPlayersBefore;
  if (f.save == Save::EndOfPlay) {
    ASSERT_TRUE(visit.Await("to Continue")) << visit.seen();
    expected = ReadFile(dir / "players.dat");  // as the entry wrote it
    ASSERT_NE(expected, kPlayersBefore);
    visit.Type("\r");
    ASSERT_TRUE(visit.Await("Days left")) << visit.seen();
    visit.AwaitQuiet();
    visit.Mark();
    visit.Type("q");
    // The final score and its Enter prompt.
    ASSERT_TRUE(visit.Await("to Continue")) << visit.seen();
    visit.Type("\r");
  }
  ASSERT_TRUE(visit.Await(f.message)) << visit.seen();
  visit.Type(" ");
  EXPECT_EQ(visit.WaitForExit(15s), 0) << visit.seen();

  EXPECT_EQ(ReadFile(dir / "players.dat"), expected);
  EXPECT_EQ(ReadFile(dir / "bxhighs.dat"), highBefore);
  EXPECT_FALSE(fs::exists(dir / ".players.dat.tmp"));
  const std::string log = ReadFile(dir / "LINTEL.ERR");
  EXPECT_NE(log.find("ERROR #  " + std::to_string(f.code) + "  in Line"), std::string::npos) << log;
  EXPECT_NE(log.find("Lintel: Cannot"), std::string::npos) << log;
  EXPECT_NE(log.find("players.dat"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Injected, SaveFault, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// A players.dat that a sysop's typing broke: the visit stops at the entry
// with the file, line and field on the sysop's screen and in LINTEL.ERR, and
// the file stays as it was.
TEST(DamagedPlayers, StopTheVisitAndAreNotWrittenOver) {
  GameDir dir;
  const std::string typed =
      "\"Jo Trader\",\"12-19-2026\",777,2\r\n\"SysOp\",\"12-19-2026\",5OOO,1\r\n";
  WriteFile(dir / "players.dat", typed);
  LocalVisit visit(dir, {});
  ASSERT_TRUE(visit.Await("Type Mismatch")) << visit.seen();
  ASSERT_TRUE(visit.Await("line 2, cash")) << visit.seen();
  visit.Type(" ");
  EXPECT_EQ(visit.WaitForExit(15s), 0);
  EXPECT_EQ(ReadFile(dir / "players.dat"), typed);
  const std::string log = ReadFile(dir / "LINTEL.ERR");
  EXPECT_NE(log.find("ERROR #  13  in Line"), std::string::npos) << log;
  EXPECT_NE(log.find("players.dat line 2, cash: \"5OOO\" is not a number"), std::string::npos)
      << log;
}

// A remote caller on a socket (DOOR32.SYS names it), played up to the
// final score's Enter prompt. players.dat holds the caller from another day
// with $5,000; the visit starts with the starting money, $10,000, and the
// caller ends it at once, so the final score is $10,000.
class RemoteEndOfPlay {
 public:
  void PlayToTheFinalScore() {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
    WriteFile(dir_ / "DOOR32.SYS", "2\r\n" + std::to_string(sv[1]) +
                                       "\r\n38400\r\nTest BBS\r\n42\r\nJOHN SMITH\r\nJohnny\r\n"
                                       "50\r\n60\r\n1\r\n3\r\n");
    WriteFile(dir_ / "bourse.cfg", "DOOR32.SYS\r\nTest BBS\r\nJane\r\nSysop\r\n");
    WriteFile(dir_ / "players.dat", kBefore);
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir_.path().c_str()) != 0) _exit(126);
      int devnull = open("/dev/null", O_RDWR);
      dup2(devnull, 0);
      dup2(devnull, 1);
      dup2(devnull, 2);
      fcntl(sv[1], F_SETFD, 0);
      execl(BOURSE_BINARY, BOURSE_BINARY, "bourse.cfg", static_cast<char*>(nullptr));
      _exit(127);
    }
    door_.Started(pid);
    close(sv[1]);
    caller_ = sv[0];
    ASSERT_TRUE(ReadUntil(caller_, "to Continue", seen_, probes_, 10s)) << seen_;
    Send("\r");
    ASSERT_TRUE(ReadUntil(caller_, "Days left", seen_, probes_, 10s)) << seen_;
    ReadUntilQuiet(caller_, seen_, probes_);
    const size_t beforeQuit = seen_.size();
    Send("q");
    ASSERT_TRUE(ReadUntil(caller_, "Your final score is", seen_, probes_, 10s, beforeQuit));
    ASSERT_TRUE(ReadUntil(caller_, "to Continue", seen_, probes_, 10s, beforeQuit)) << seen_;
    ReadUntilQuiet(caller_, seen_, probes_);
  }
  // The Enter, and the hang-up as soon as the door has taken it (it clears
  // the prompt's line): the door is then at its saves.
  void PressEnterAndHangUp() {
    const size_t beforeEnter = seen_.size();
    Send("\r");
    ASSERT_TRUE(ReadUntil(caller_, "[0K", seen_, probes_, 10s, beforeEnter)) << seen_;
    HangUp();
  }
  void HangUp() {
    close(caller_);
    caller_ = -1;
  }
  ~RemoteEndOfPlay() {
    if (caller_ >= 0) close(caller_);
  }
  int WaitForExit() {
    pollfd p{door_.pidfd(), POLLIN, 0};
    if (poll(&p, 1, 10000) != 1) return -1;
    return door_.Reap();
  }
  std::string Players() const { return ReadFile(dir_ / "players.dat"); }
  std::string File(const std::string& name) const { return ReadFile(dir_ / name); }
  bool Exists(const std::string& name) const { return fs::exists(dir_ / name); }

  static constexpr const char* kBefore = "\"JOHN SMITH\",\"12-19-2026\",5000,1\r\n";

 private:
  void Send(const std::string& keys) {
    ASSERT_EQ(write(caller_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  GameDir dir_;
  Child door_;
  int caller_ = -1;
  std::string seen_;
  size_t probes_ = 0;
};

TEST(HangUpDuringTheEndOfPlay, RightAfterTheEnterTheScoreIsSavedBeforeTheVisitEnds) {
  RemoteEndOfPlay visit;
  ASSERT_NO_FATAL_FAILURE(visit.PlayToTheFinalScore());
  ASSERT_NO_FATAL_FAILURE(visit.PressEnterAndHangUp());
  EXPECT_EQ(visit.WaitForExit(), 0);
  const std::string players = visit.Players();
  EXPECT_EQ(players.rfind("\"JOHN SMITH\",\"", 0), 0u) << players;
  EXPECT_NE(players.find("\",10000,1\r\n"), std::string::npos) << players;
  EXPECT_NE(visit.File("BOURSE.BUL").find(" 10000 ,John Smith\r\n"), std::string::npos);
  EXPECT_NE(visit.File("bourse.log").find("Play ended at"), std::string::npos);
  EXPECT_FALSE(visit.Exists("LINTEL.ERR")) << visit.File("LINTEL.ERR");
}

TEST(HangUpDuringTheEndOfPlay, AtThePromptBeforeTheEnterTheVisitEndsWithThePreviousCash) {
  RemoteEndOfPlay visit;
  ASSERT_NO_FATAL_FAILURE(visit.PlayToTheFinalScore());
  visit.HangUp();
  EXPECT_EQ(visit.WaitForExit(), 0);
  const std::string players = visit.Players();
  EXPECT_NE(players.find("\",5000,1\r\n"), std::string::npos) << players;
  EXPECT_FALSE(visit.Exists("BOURSE.BUL"));
}

}  // namespace
