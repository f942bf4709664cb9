// The real program under test: game directories, the child process, and the
// sysop's pty read into a ScreenModel.
#include "tests/e2e/pty_door.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/retry.h"
#include "tests/support/pty_pair.h"

namespace bourse::e2e {
namespace {

// Clamped at 0 because poll() takes a negative timeout as "wait for ever". The cast drops
// fractions, so 0.9 ms left counts as 0 and the poll only looks.
int MillisecondsLeft(std::chrono::steady_clock::time_point end) {
  auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

ssize_t ReadRetry(int fd, char* buf, size_t size) {
  return platform::RetryOnInterrupt([&] { return read(fd, buf, size); });
}

}  // namespace

// The stream is a temporary, closed at the end of the statement, so the text is in the file before
// a door started next can read it. Binary mode keeps CR LF as given.
void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as an empty string; CpuTime relies on that.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string TodayText() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  // Local time in this process's zone. SysopEnvironment hands the same TZ to the program, so both
  // sides name the same day.
  localtime_r(&now, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%m-%d-%Y", &tm);
  return buf;
}

std::string WithoutClock(std::string text) {
  const std::string today = TodayText();
  // The search goes on from the replacement, which never contains a date itself, so the loop ends.
  for (size_t at = text.find(today); at != std::string::npos; at = text.find(today, at)) {
    text.replace(at, today.size(), "<DATE>");
  }
  // The seconds are optional but matched greedily: 12:34:56 becomes one <TIME>, not <TIME>:56.
  static const std::regex kTime("[0-9]{2}:[0-9]{2}(:[0-9]{2})?");
  return std::regex_replace(text, kTime, "<TIME>");
}

// ---- GameDir

std::vector<std::string> ShippedFileNames() {
  std::vector<std::string> names;
  for (const auto& f : fs::directory_iterator(fs::path(BOURSE_SOURCE_DIR) / "data")) {
    names.push_back(f.path().filename());
  }
  // directory_iterator gives no fixed order.
  std::sort(names.begin(), names.end());
  return names;
}

GameDir::GameDir(Contents contents) {
  // mkdtemp writes the final name over the X's, so this must be a writable array and not a
  // literal.
  char name[] = "/tmp/bourse-e2e-XXXXXX";
  dir_ = mkdtemp(name);
  if (contents == Contents::Nothing) return;
  for (const std::string& file : ShippedFileNames()) {
    fs::copy_file(fs::path(BOURSE_SOURCE_DIR) / "data" / file, dir_ / file);
  }
  fs::create_directory(dir_ / "bulletins");  // where the shipped sysop.cfg copies the bulletins
}

GameDir::~GameDir() {
  // With an error_code remove_all reports a failure there instead of throwing, which a destructor
  // must not do.
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

void GameDir::UseDropFile(const std::string& name, const std::string& text) {
  WriteFile(dir_ / name, text);
  WriteFile(dir_ / "bourse.cfg", name + "\r\nTest BBS\r\nJane\r\nSysop\r\n");
}

std::vector<std::string> DoorSysLines(const std::string& port) {
  std::ifstream in(fs::path(BOURSE_SOURCE_DIR) / "tests/e2e/fixtures/DOOR.SYS", std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    // getline cuts at the LF only. The CR goes here so that CrLfText adds exactly one line end
    // again.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  if (!lines.empty()) lines[0] = port;
  return lines;
}

std::string CrLfText(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  return text;
}

std::string Door32SysText(const std::string& type, const std::string& handle,
                          const std::string& board, const std::string& timeLeft,
                          const std::string& end, const std::string& trailer) {
  const std::vector<std::string> lines = {type,     handle, "38400",  board, "42", "JOHN SMITH",
                                          "Johnny", "50",   timeLeft, "1",   "3"};
  std::string text;
  for (const auto& l : lines) text += l + end;
  return text + trailer;
}

void GameDir::UseDoorSys(const std::string& port) {
  UseDropFile("DOOR.SYS", CrLfText(DoorSysLines(port)));
}

// ---- Door

namespace {

// The program a door started as another user runs: this build's, or, when
// that user may not reach it (a build under root's home), a copy of it in
// the game directory.
std::string ProgramFor(const GameDir& dir, const DoorStart& start) {
  if (!start.program.empty()) return start.program;
  if (start.user < 0) return BOURSE_BINARY;
  const std::filesystem::path copy = dir.path() / "bourse";
  // A second door in the same directory uses the copy that the first one made.
  if (!std::filesystem::exists(copy)) {
    std::filesystem::copy_file(BOURSE_BINARY, copy);
    std::filesystem::permissions(copy, std::filesystem::perms(0755));
  }
  return copy.string();
}

}  // namespace

Door::Door(const GameDir& dir, DoorStart start) {
  // Everything the child needs is built before the fork.
  const std::string program = ProgramFor(dir, start);
  std::vector<std::string> argText = {program};
  argText.insert(argText.end(), start.args.begin(), start.args.end());
  std::vector<char*> argv, envp;
  // argv and envp point into argText and start.env, so neither may change between here and the
  // exec.
  for (auto& a : argText) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : start.env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string where =
      start.workingDirectory.empty() ? dir.path().string() : start.workingDirectory;

  // The child leaves only by exec or _exit, so the test's own exit handlers and buffered output
  // never run twice. A failed step shows up in WaitForExit as a code: 126 for the directory, 125
  // for the change of user, 127 for the exec.
  pid_ = fork();
  if (pid_ == 0) {
    if (chdir(where.c_str()) != 0) _exit(126);
    int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
    if (start.controllingTerminal >= 0) {
      // A terminal can be made the controlling one only by a session leader that has none yet, so
      // setsid() must come before TIOCSCTTY. The terminal then replaces start.in and start.out,
      // while standard error still follows start.err.
      setsid();
      ioctl(start.controllingTerminal, TIOCSCTTY, 0);
      start.in = start.out = start.controllingTerminal;
    }
    // The copies that dup2 makes do not inherit close-on-exec, so 0, 1 and 2 survive the exec
    // while devnull itself is closed by it.
    dup2(start.in >= 0 ? start.in : devnull, 0);
    dup2(start.out >= 0 ? start.out : devnull, 1);
    dup2(start.err >= 0 ? start.err : devnull, 2);
    // Clears close-on-exec, so the descriptor stays open in the program under the same number,
    // which the tests pass by name in its environment or drop file.
    for (int fd : start.keep) fcntl(fd, F_SETFD, 0);
    // An ignored signal stays ignored across exec.
    if (start.ignoreHangUp) signal(SIGHUP, SIG_IGN);
    constexpr gid_t kNogroup = 65534;
    // The user id goes last: once it is given up, the process may no longer change its groups.
    if (start.user >= 0 && (setgroups(0, nullptr) != 0 || setgid(kNogroup) != 0 ||
                            setuid(static_cast<uid_t>(start.user)) != 0)) {
      _exit(125);
    }
    // A name without a slash is looked up on the test's own PATH, not on one in start.env. The
    // program sees only the variables in start.env.
    execvpe(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  // A child that has already ended stays a zombie until waitpid, so its pid still names it here.
  // The descriptor lets a wait for the end share one poll() with other descriptors and a time
  // limit.
  pidfd_.Reset(static_cast<int>(syscall(SYS_pidfd_open, pid_, 0)));
}

Door::~Door() {
  // A failed fork leaves pid_ at -1, and kill(-1) would signal every process it may reach. After
  // the wait the pid may belong to another process, hence exited_.
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

void Door::Signal(int sig) {
  if (pid_ > 0 && !exited_) kill(pid_, sig);
}

std::chrono::milliseconds Door::CpuTime() const {
  // Fields 14 and 15 of /proc/<pid>/stat, after the command's closing bracket.
  const std::string stat = ReadFile("/proc/" + std::to_string(pid_) + "/stat");
  // The command name may itself hold spaces and brackets, so the last bracket is the one that ends
  // it. What follows ") " starts at field 3.
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return std::chrono::milliseconds(-1);
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  long long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i >= 14) ticks += std::stoll(field);
  }
  // With 100 ticks a second, 150 user and 50 system ticks give 200 * 1000 / 100 = 2000 ms.
  return std::chrono::milliseconds(ticks * 1000 / sysconf(_SC_CLK_TCK));
}

int Door::WaitForExit(std::chrono::milliseconds limit) {
  // The code is given out once: the child is reaped below, and any later call returns -1.
  if (exited_) return -1;
  pollfd p{pidfd_.get(), POLLIN, 0};
  if (PollUntil(&p, 1, std::chrono::steady_clock::now() + limit) <= 0) return -1;
  int status = 0;
  platform::RetryOnInterrupt([&] { return waitpid(pid_, &status, 0); });
  exited_ = true;
  // An exit with 3 gives 3; an end by SIGKILL (9) gives 128 + 9 = 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// ---- reading and writing descriptors

int PollUntil(pollfd* fds, nfds_t count, std::chrono::steady_clock::time_point end) {
  return platform::RetryOnInterrupt([&] { return poll(fds, count, MillisecondsLeft(end)); });
}

bool ReadArrived(int fd, std::string& seen, std::chrono::milliseconds limit) {
  pollfd p{fd, POLLIN, 0};
  if (PollUntil(&p, 1, std::chrono::steady_clock::now() + limit) <= 0) return false;
  char buf[4096];
  const ssize_t n = ReadRetry(fd, buf, sizeof buf);
  if (n <= 0) return false;
  seen.append(buf, static_cast<size_t>(n));
  return true;
}

bool ReadUntil(int fd, const std::string& want, std::string& seen,
               std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  // The whole of `seen` is searched before each read, so text left by an earlier call counts and
  // `want` is found even when it arrives in two pieces. Bytes after it stay in `seen`.
  while (seen.find(want) == std::string::npos) {
    if (!ReadArrived(fd, seen, std::chrono::milliseconds(MillisecondsLeft(end)))) return false;
  }
  return true;
}

std::string ReadToEnd(int fd, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  std::string seen;
  while (ReadArrived(fd, seen, std::chrono::milliseconds(MillisecondsLeft(end)))) {
  }
  return seen;
}

bool SendBytes(int fd, const std::string& bytes) {
  size_t done = 0;
  // write() may take only part of the bytes; the rest follows from `done`.
  while (done < bytes.size()) {
    const ssize_t n = platform::RetryOnInterrupt(
        [&] { return write(fd, bytes.data() + done, bytes.size() - done); });
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// ---- SysopTerminal

SysopTerminal::SysopTerminal() {
  testing::PtyPair pty =
      testing::OpenPtyPair(platform::ScreenModel::kRows, platform::ScreenModel::kCols);
  master_ = std::move(pty.master);
  // The test keeps its own slave open, so the master does not report a hang-up when the program
  // ends. That is why WaitForExit watches the door's exit descriptor, and why Mode still works
  // afterwards.
  slave_ = std::move(pty.slave);
}

termios SysopTerminal::Mode() const {
  termios t{};
  tcgetattr(slave_.get(), &t);
  return t;
}

// All input from the master comes through here, which keeps received_ and screen_ in step. Once
// closed_ is set, by a failed read or by HangUp, the master is not read again.
bool SysopTerminal::ReadOnce(std::chrono::milliseconds limit) {
  if (closed_) return false;
  pollfd p{master_.get(), POLLIN, 0};
  if (PollUntil(&p, 1, std::chrono::steady_clock::now() + limit) <= 0) return false;
  char buf[4096];
  ssize_t n = ReadRetry(master_.get(), buf, sizeof buf);
  if (n <= 0) {
    closed_ = true;
    return false;
  }
  received_.append(buf, static_cast<size_t>(n));
  screen_.Write(std::string_view(buf, static_cast<size_t>(n)));
  return true;
}

bool SysopTerminal::WaitFor(const std::function<bool(const platform::ScreenModel&)>& done,
                            std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done(screen_)) {
    if (!ReadOnce(std::chrono::milliseconds(MillisecondsLeft(end)))) return done(screen_);
  }
  return true;
}

bool SysopTerminal::WaitForText(int row, const std::string& text, int col,
                                std::chrono::milliseconds limit) {
  return WaitFor(
      [&](const platform::ScreenModel& s) {
        const std::string bytes = s.RowBytes(row);
        // Columns count from 1: col 5 compares from byte 4.
        const bool there = col > 0
                               ? bytes.compare(static_cast<size_t>(col - 1), text.size(), text) == 0
                               : bytes.find(text) != std::string::npos;
        return there && s.CursorVisible();
      },
      limit);
}

void SysopTerminal::Settle() {
  const auto end = std::chrono::steady_clock::now() + kScreenWait;
  // Each read starts a new quiet period, so the end time is what stops this for a program that
  // never falls silent.
  while (ReadOnce(kQuiet) && std::chrono::steady_clock::now() < end) {
  }
}

::testing::AssertionResult SysopTerminal::Shows(int row, int col, const std::string& text) {
  if (WaitForText(row, text, col)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "row " << row << ", column " << col << " never showed \"" << text << "\"; the screen:\n"
         << Dump();
}

int SysopTerminal::WaitForExit(Door& door, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    pollfd p[2] = {{door.ExitFd(), POLLIN, 0}, {master_.get(), POLLIN, 0}};
    // A closed master is left out of the poll, and only the exit is waited for.
    const nfds_t count = closed_ ? 1 : 2;
    if (PollUntil(p, count, end) <= 0) return -1;
    if (p[0].revents != 0) break;
    // Reading while waiting keeps the pty's buffer from filling up, which would block the program
    // in a write before it could end.
    ReadOnce(0ms);
  }
  // The exit descriptor is ready already, so no waiting time is needed.
  const int code = door.WaitForExit(0ms);
  // What the program wrote last reaches the master a moment after its end.
  constexpr auto kSettle = 200ms;
  while (ReadOnce(kSettle)) {
  }
  return code;
}

std::string SysopTerminal::Dump() const {
  std::string out;
  for (int r = 1; r <= platform::ScreenModel::kRows; ++r) {
    char num[8];
    std::snprintf(num, sizeof num, "%2d|", r);
    out += num + screen_.RowText(r) + "\n";
  }
  return out;
}

bool SameTerminalMode(const termios& a, const termios& b) {
  // Compared field by field, since padding bytes in the structs could differ between equal modes.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc) &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

std::vector<std::string> SysopEnvironment(const std::string& seed) {
  std::vector<std::string> env = {"LANG=C", "LC_ALL=C", "TERM=ansi", "BOURSE_SEED=" + seed};
  if (const char* tz = std::getenv("TZ")) env.push_back(std::string("TZ=") + tz);
  return env;
}

}  // namespace bourse::e2e
