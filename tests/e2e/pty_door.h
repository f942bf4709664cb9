// The pieces an end-to-end test needs to run the real program: a fresh game
// directory, the program as a child process, and the sysop's terminal as a
// pty whose output is read into the project's own screen model.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/fd.h"
#include "platform/screen_model.h"

namespace bourse::e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void WriteFile(const fs::path& path, const std::string& text);
std::string ReadFile(const fs::path& path);

// Today's date text (12-20-2026), as the program writes it.
std::string TodayText();
// The text with every date text of today replaced by "<DATE>" and every
// time of day (HH:MM:SS or HH:MM) by "<TIME>".
std::string WithoutClock(std::string text);

// The names of the files shipped for a game directory (the source tree's
// data/), sorted.
std::vector<std::string> ShippedFileNames();

// A game directory with the installed data (or nothing), removed again at the end.
class GameDir {
 public:
  enum class Contents { ShippedFiles, Nothing };
  explicit GameDir(Contents contents = Contents::ShippedFiles);
  ~GameDir();
  GameDir(const GameDir&) = delete;
  GameDir& operator=(const GameDir&) = delete;
  const fs::path& path() const { return dir_; }
  // Writes the drop file and a bourse.cfg that names it.
  void UseDropFile(const std::string& name, const std::string& text);
  // A DOOR.SYS of JOHN SMITH on the given port ("COM1:", "COM0:" for a local connect).
  void UseDoorSys(const std::string& port = "COM1:");

 private:
  fs::path dir_;
};

// The 52 lines of the DOOR.SYS that UseDoorSys writes (before CR LF is added).
std::vector<std::string> DoorSysLines(const std::string& port);
// The lines, each ended by CR LF, as drop files and game files hold them.
std::string CrLfText(const std::vector<std::string>& lines);
// A DOOR32.SYS of JOHN SMITH (alias Johnny, level 50, node 3): comm type,
// handle, speed 38400, the board's name, record 42, real name, alias, level,
// time left, emulation 1 and node, each line ended by `end`, then `trailer`.
std::string Door32SysText(const std::string& type, const std::string& handle,
                          const std::string& board = "Test BBS", const std::string& timeLeft = "60",
                          const std::string& end = "\r\n", const std::string& trailer = "");

// The ANSI probe that the door sends a remote caller, and a terminal's answer.
inline const std::string kProbe = "\x1b[6n";
inline const std::string kProbeAnswer = "\x1b[1;1R";
// F8 on the sysop's terminal: the sysop hangs up.
inline const std::string kF8 = "\x1b[19~";

// How the program is started.
struct DoorStart {
  std::vector<std::string> args = {"bourse.cfg"};
  std::string program = {};  // empty: the bourse of this build; a name alone: found on PATH
  std::vector<std::string> env = {};
  int in = -1;                        // standard input; -1: /dev/null
  int out = -1;                       // standard output; -1: /dev/null
  int err = -1;                       // standard error; -1: /dev/null
  std::vector<int> keep = {};         // descriptors the program inherits
  int controllingTerminal = -1;       // a pty slave made the program's controlling terminal
  std::string workingDirectory = {};  // empty: the game directory
  bool ignoreHangUp = false;          // started with SIGHUP ignored, as under nohup
  int user = -1;  // started as this user id, of group nogroup (a test run as root)
};

// The program as a child process in the game directory; killed at the end
// when it is still running.
class Door {
 public:
  Door(const GameDir& dir, DoorStart start);
  ~Door();
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;
  // The exit code (128 + signal when killed), or -1 when it is still running after `limit`.
  int WaitForExit(std::chrono::milliseconds limit);
  // Readable once the program has ended.
  int ExitFd() const { return pidfd_.get(); }
  pid_t pid() const { return pid_; }
  // Sends the program a signal while it runs, as a board or the sysop would.
  void Signal(int sig);
  // The CPU time the program has used so far (user and system).
  std::chrono::milliseconds CpuTime() const;

 private:
  pid_t pid_ = -1;
  platform::UniqueFd pidfd_;
  bool exited_ = false;
};

// poll() until `end`, retried on EINTR with the time that is left.
int PollUntil(pollfd* fds, nfds_t count, std::chrono::steady_clock::time_point end);
// One read of what arrives on fd within `limit`, appended to `seen`; false
// when nothing came by then or the stream has ended.
bool ReadArrived(int fd, std::string& seen, std::chrono::milliseconds limit);
// Reads what arrives on fd into `seen` until `want` appears; false at the end
// of the stream or after `limit`.
bool ReadUntil(int fd, const std::string& want, std::string& seen,
               std::chrono::milliseconds limit = 10s);
// Everything that arrives on fd until the end of the stream, or what came
// within `limit`.
std::string ReadToEnd(int fd, std::chrono::milliseconds limit = 10s);
// Writes all bytes; false when the descriptor takes them not.
bool SendBytes(int fd, const std::string& bytes);

// How long a test waits for one screen: far beyond what a drawing takes, for
// the moments when the machine is busy and the game's file writes wait on
// the disk.
inline constexpr std::chrono::milliseconds kScreenWait = 10s;
// How long the door stays silent once it waits at a prompt.
inline constexpr std::chrono::milliseconds kQuiet = 300ms;

// The sysop's terminal: a pty pair of 25 rows by 80 columns. The program gets
// the slave; the test reads the master into a ScreenModel, which then shows
// what a terminal would show.
class SysopTerminal {
 public:
  SysopTerminal();
  SysopTerminal(const SysopTerminal&) = delete;
  SysopTerminal& operator=(const SysopTerminal&) = delete;

  int slave() const { return slave_.get(); }
  termios Mode() const;  // the slave's termios now

  // Reads the master until `done` holds for the screen; false after `limit`
  // or when the other side is closed and `done` still does not hold.
  bool WaitFor(const std::function<bool(const platform::ScreenModel&)>& done,
               std::chrono::milliseconds limit = kScreenWait);
  // Waits until a finished drawing shows `text` on `row` starting at `col`
  // (anywhere on the row when col is 0). The renderer hides the cursor while
  // it changes cells and shows it again at the end, so a visible cursor
  // means the whole drawing has arrived.
  bool WaitForText(int row, const std::string& text, int col = 0,
                   std::chrono::milliseconds limit = kScreenWait);
  // Reads until the program has been quiet for kQuiet (its screen is drawn
  // and it waits at a prompt), for kScreenWait at the most.
  void Settle();
  // The same as a test assertion that shows the screen when it fails.
  ::testing::AssertionResult Shows(int row, int col, const std::string& text);
  // Reads the screen while the program runs on, until it ends; then its exit
  // code, or -1 when it still runs after `limit`.
  int WaitForExit(Door& door, std::chrono::milliseconds limit = kScreenWait);
  bool Send(const std::string& keys) { return SendBytes(master_.get(), keys); }
  // Closes the terminal under the program (a caller's line hangs up).
  void HangUp() {
    master_.Reset();
    closed_ = true;
  }

  const platform::ScreenModel& screen() const { return screen_; }
  // A row's 80 characters as CP437 bytes.
  std::string Row(int row) const { return screen_.RowBytes(row); }
  // The whole screen, one numbered row a line, for failure messages.
  std::string Dump() const;
  // Everything the program sent, in order.
  const std::string& received() const { return received_; }

 private:
  bool ReadOnce(std::chrono::milliseconds limit);
  platform::UniqueFd master_;
  platform::UniqueFd slave_;
  bool closed_ = false;
  platform::ScreenModel screen_;
  std::string received_;
};

// Two terminal modes alike in every flag, control character and speed.
bool SameTerminalMode(const termios& a, const termios& b);

// The environment of a program on the sysop's terminal: a plain C locale, so
// the screen comes as CP437 bytes, and the market's seed.
std::vector<std::string> SysopEnvironment(const std::string& seed);

}  // namespace bourse::e2e
