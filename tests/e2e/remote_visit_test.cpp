// Remote visits of the real program on each kind of line: a tty device (a pty
// pair), an inherited socket, standard I/O, and a DOOR32.SYS handle. The test
// is the caller: it answers the ANSI probe, waits for the first prompt and
// hangs up; the door must notice at once and end with exit code 0.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kProbe = "\x1b[6n";
const std::string kProbeAnswer = "\x1b[1;1R";
const std::string kTelnetOpening = "\xff\xfb\x01\xff\xfb\x03";

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A game directory with the installed data, a bourse.cfg and a drop file.
class GameDir {
 public:
  GameDir() {
    char name[] = "/tmp/bourse-e2e-XXXXXX";
    dir_ = mkdtemp(name);
    for (const auto& f : fs::directory_iterator(fs::path(BOURSE_SOURCE_DIR) / "data")) {
      fs::copy_file(f.path(), dir_ / f.path().filename());
    }
  }
  ~GameDir() { fs::remove_all(dir_); }
  const fs::path& path() const { return dir_; }
  void UseDropFile(const std::string& name, const std::string& text) {
    WriteFile(dir_ / name, text);
    WriteFile(dir_ / "bourse.cfg", name + "\r\nTest BBS\r\nJane\r\nSysop\r\n");
  }
  // A DOOR.SYS of a caller on COM1.
  void UseDoorSys() {
    std::vector<std::string> lines = {"COM1:",
                                      "19200",
                                      "8",
                                      "3",
                                      "38400",
                                      "Y",
                                      "N",
                                      "Y",
                                      "N",
                                      "JOHN SMITH",
                                      "SPRINGFIELD, IL",
                                      "217-555-0100",
                                      "217-555-0199",
                                      "SECRET",
                                      "50",
                                      "123",
                                      "12/20/94",
                                      "3600",
                                      "60",
                                      "GR",
                                      "24",
                                      "N",
                                      "1,2,3",
                                      "2",
                                      "12/31/99",
                                      "42",
                                      "Z",
                                      "10",
                                      "20",
                                      "100",
                                      "1000",
                                      "01/01/70",
                                      "C:\\BBS",
                                      "C:\\BBS\\GEN",
                                      "JANE SYSOP",
                                      "JOHNNY",
                                      "02:00",
                                      "Y",
                                      "Y",
                                      "Y",
                                      "7",
                                      "0",
                                      "12/19/94",
                                      "14:05",
                                      "13:00",
                                      "50",
                                      "2",
                                      "300",
                                      "4000",
                                      "Likes stocks",
                                      "5",
                                      "17"};
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    UseDropFile("DOOR.SYS", text);
  }

 private:
  fs::path dir_;
};

// The door as a child process: its standard input and output, the
// descriptors it inherits, and its environment.
class Door {
 public:
  Door(const GameDir& dir, std::vector<std::string> env, int in, int out, std::vector<int> keep) {
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(dir.path().c_str()) != 0) _exit(126);
      int devnull = open("/dev/null", O_RDWR);
      dup2(in >= 0 ? in : devnull, 0);
      dup2(out >= 0 ? out : devnull, 1);
      dup2(devnull, 2);
      for (int fd : keep) fcntl(fd, F_SETFD, 0);
      std::vector<char*> envp;
      for (auto& e : env) envp.push_back(e.data());
      envp.push_back(nullptr);
      char* argv[] = {const_cast<char*>(BOURSE_BINARY), const_cast<char*>("bourse.cfg"), nullptr};
      execve(BOURSE_BINARY, argv, envp.data());
      _exit(127);
    }
    pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  }
  ~Door() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (pidfd_ >= 0) close(pidfd_);
  }
  // The exit code, or -1 when the door is still running after `limit`.
  int WaitForExit(std::chrono::milliseconds limit) {
    pollfd p{pidfd_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(limit.count())) <= 0) return -1;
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

// The caller's end: reads what the door sends until `want` appears.
bool ReadUntil(int fd, const std::string& want, std::string& seen,
               std::chrono::milliseconds limit = 10s) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (seen.find(want) == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return false;
    seen.append(buf, static_cast<size_t>(n));
  }
  return true;
}

void Send(int fd, const std::string& bytes) {
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Plays the caller up to the title screen's prompt, then hangs up by `hangUp`.
void VisitAndHangUp(GameDir& dir, Door& door, int callerIn, int callerOut,
                    const std::function<void()>& hangUp, bool telnet) {
  std::string seen;
  ASSERT_TRUE(ReadUntil(callerIn, kProbe, seen)) << seen;
  if (telnet) {
    EXPECT_EQ(seen.substr(0, kTelnetOpening.size()), kTelnetOpening);
  }
  Send(callerOut, kProbeAnswer);
  ASSERT_TRUE(ReadUntil(callerIn, "ENTER", seen)) << seen;
  hangUp();
  EXPECT_EQ(door.WaitForExit(5s), 0);
  EXPECT_NE(ReadFile(dir.path() / "bourse.log").find("JOHN SMITH enter the game"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(dir.path() / "LINTEL.ERR")) << ReadFile(dir.path() / "LINTEL.ERR");
}

TEST(RemoteVisit, OnATtyLineEndsWhenTheCallerHangsUp) {
  GameDir dir;
  dir.UseDoorSys();
  int master = -1, slave = -1;
  char name[256] = {};
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  Door door(dir, {std::string("BOURSE_COM1=") + name}, -1, -1, {});
  VisitAndHangUp(
      dir, door, master, master, [&] { close(master); }, false);
  close(slave);
}

TEST(RemoteVisit, OnAnInheritedSocketSpeaksTelnetAndEndsWhenTheCallerHangsUp) {
  GameDir dir;
  dir.UseDoorSys();
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  Door door(dir, {"BOURSE_COM1=fd:" + std::to_string(sv[1])}, -1, -1, {sv[1]});
  close(sv[1]);
  VisitAndHangUp(
      dir, door, sv[0], sv[0], [&] { close(sv[0]); }, true);
}

TEST(RemoteVisit, OnStandardIoEndsAtTheEndOfInput) {
  GameDir dir;
  dir.UseDoorSys();
  int toDoor[2], fromDoor[2];
  ASSERT_EQ(pipe2(toDoor, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(fromDoor, O_CLOEXEC), 0);
  Door door(dir, {"BOURSE_COM1=stdio"}, toDoor[0], fromDoor[1], {});
  close(toDoor[0]);
  close(fromDoor[1]);
  VisitAndHangUp(
      dir, door, fromDoor[0], toDoor[1], [&] { close(toDoor[1]); }, false);
  close(fromDoor[0]);
}

TEST(RemoteVisit, OnTheSocketADoor32SysNames) {
  GameDir dir;
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
  dir.UseDropFile("DOOR32.SYS", "2\r\n" + std::to_string(sv[1]) +
                                    "\r\n38400\r\nTest BBS\r\n42\r\nJOHN SMITH\r\nJohnny\r\n"
                                    "50\r\n60\r\n1\r\n3\r\n");
  Door door(dir, {}, -1, -1, {sv[1]});
  close(sv[1]);
  VisitAndHangUp(
      dir, door, sv[0], sv[0], [&] { close(sv[0]); }, true);
}

}  // namespace
