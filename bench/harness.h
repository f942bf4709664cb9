// What the benchmarks of whole programs share: game directories, programs
// started on ptys, sockets or nothing, the caller's and the sysop's ends
// read as the program writes, /proc figures of a running program, spreads of
// runs, and the table the figures are printed in.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/fd.h"
#include "tests/support/pty_pair.h"

namespace bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

[[noreturn]] inline void Fail(const std::string& what) {
  throw std::runtime_error(what);
}

double Millis(Clock::duration d);

// ---- Files

void WriteFile(const fs::path& path, const std::string& text);
std::string ReadText(const std::string& path);

// A game directory with the shipped data and the bulletins' folder; for a
// remote visit a DOOR.SYS of a caller on COM1 and the bourse.cfg that names it.
class GameDir {
 public:
  GameDir();
  ~GameDir();
  GameDir(const GameDir&) = delete;
  GameDir& operator=(const GameDir&) = delete;
  const fs::path& path() const { return dir_; }
  void UseDoorSys();
  // Puts the shipped players.dat back: every visit then finds the caller new,
  // with the day's plays all left.
  void ResetPlayers();

 private:
  fs::path dir_;
};

// ---- Lines

// A pty pair; a benchmark cannot run without one.
bourse::testing::PtyPair OpenPty();

// The two ends of a TCP connection over the loopback, as a board hands a
// door its caller's socket.
struct SocketPair {
  bourse::platform::UniqueFd caller;  // the benchmark's end: what the caller's terminal reads
  bourse::platform::UniqueFd door;    // the end the program is given
};
SocketPair OpenSocketPair();

// ---- Programs

// How a program is started: its arguments, environment and working folder,
// and what its standard descriptors are (-1: /dev/null). Each pair of
// `give` is a descriptor of the benchmark and the number the program gets
// it under (3 and up).
struct Launch {
  std::vector<std::string> argv;
  std::vector<std::string> env;
  fs::path cwd;
  int in = -1, out = -1;
  std::vector<std::pair<int, int>> give = {};
};

// The environment every program gets: the locale, PATH, HOME, TERM.
std::vector<std::string> BaseEnvironment(const fs::path& home);

// A started program, killed at the end if it still runs.
class Process {
 public:
  explicit Process(const Launch& launch);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  pid_t pid() const { return pid_; }
  Clock::time_point started() const { return started_; }
  bool exited() const { return exited_; }
  // Its peak resident size in kB (from wait4) once it has ended, else nothing.
  std::optional<long> Reaped();
  // Its end (peak resident size in kB), waited for at most `limit`.
  long WaitForEnd(std::chrono::milliseconds limit = 20s);
  // The signal a board gives a door it lets go, and the wait for its end.
  void Stop();

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
  Clock::time_point started_;
};

// The descriptors a benchmark reads while a program runs: what arrives on
// each is kept, in order, so a test can wait for a text.
class Reader {
 public:
  // Index of the descriptor in the reader.
  size_t Add(int fd);
  const std::string& Seen(size_t which) const { return ends_[which].seen; }
  int Fd(size_t which) const { return ends_[which].fd; }
  // Reads everything until the deadline; false when a descriptor has ended.
  bool Pump(Clock::time_point until);
  void PumpFor(Clock::duration d);
  // Reads until nothing has arrived for `quiet`: the program waits at a prompt.
  void Settle(std::chrono::milliseconds quiet = 150ms);
  // Reads until `which` holds `want` past `from`; the position just after it.
  size_t Expect(size_t which, const std::string& want, size_t from = 0,
                std::chrono::milliseconds limit = 10s);
  void Send(size_t which, const std::string& bytes);

 private:
  struct End {
    int fd;
    std::string seen;
  };
  std::vector<End> ends_;
};

// ---- A program on a caller's line

inline const std::string kProbe = "\x1b[6n";
inline const std::string kProbeAnswer = "\x1b[1;1R";
inline const std::string kCommandLegend = "uit";  // the last word of the command legend on row 21

// Where a program's caller is: on a pty, on a socket (with telnet or a raw
// byte stream), or at the sysop's terminal (a local visit).
enum class LineKind { Pty, Socket, TelnetSocket, Local };
std::string LineName(LineKind line);

// The bourse measured: the build's, or the one BENCH_BOURSE names (another
// build of it, to set two against each other).
std::string BourseProgram();

// A program and the ends the benchmark reads: the caller's (a pty's master,
// a socket's end, or for a local visit the sysop's terminal) and the
// sysop's terminal when the program has one.
class Node {
 public:
  // bourse in the game directory: a local visit (on a terminal), or the
  // caller of its DOOR.SYS on COM1, which the line setting puts on a pty or
  // the socket; with or without a sysop's terminal.
  static std::unique_ptr<Node> Bourse(const GameDir& dir, LineKind line, bool sysopTerminal);
  // A stand-in (or a floor) with its caller's line as standard input and output.
  static std::unique_ptr<Node> Peer(const std::string& program, const GameDir& dir, LineKind line,
                                    const std::vector<std::string>& args = {});

  Process& process() { return *process_; }
  pid_t pid() const { return process_->pid(); }
  Reader& reader() { return reader_; }
  const std::string& CallerSeen() const { return reader_.Seen(caller_); }
  size_t Expect(const std::string& want, size_t from = 0, std::chrono::milliseconds limit = 10s) {
    return reader_.Expect(caller_, want, from, limit);
  }
  void Send(const std::string& bytes) { reader_.Send(caller_, bytes); }
  // Waits for the first byte on the caller's end: the time from the start,
  // and the program's time on a CPU by then (which the machine's load does
  // not stretch).
  struct FirstByte {
    double wallMs = 0, cpuMs = 0;
  };
  FirstByte WaitForFirstByte();

  // bourse: from the start to the title's prompt, answering the ANSI probe
  // of a remote visit on the way; then on to the command prompt.
  void ToTitle();
  void ToCommandPrompt();
  // Quits the play and presses Enter until the program ends; its peak RSS.
  long QuitAndWait();

 private:
  Node(LineKind line, bool terminal);
  void Start(Launch launch);
  LineKind line_;
  std::optional<bourse::testing::PtyPair> linePty_, terminal_;
  std::optional<SocketPair> socket_;
  Reader reader_;
  size_t caller_ = 0;
  std::unique_ptr<Process> process_;
};

// ---- What /proc says about a running program

struct ProcessFigures {
  double cpuMs = 0;      // time on a CPU, from /proc/<pid>/schedstat (nanoseconds)
  double tickCpuMs = 0;  // utime + stime from /proc/<pid>/stat (clock ticks)
  long voluntary = 0;    // voluntary_ctxt_switches
  long hwmKb = 0;        // VmHWM
};
ProcessFigures Sample(pid_t pid);

// Its share of memory now, from /proc/<pid>/smaps_rollup.
struct MemoryShare {
  long rssKb = 0;
  long pssKb = 0;      // each shared page divided among the processes that map it
  long privateKb = 0;  // Private_Clean + Private_Dirty: what this process alone holds
  long hwmKb = 0;      // VmHWM
};
MemoryShare MemoryOf(pid_t pid);

// ---- Spreads and the table

struct Spread {
  double min = 0, median = 0, max = 0;
};
Spread SpreadOf(std::vector<double> values);
double Median(std::vector<double> values);
// The median of a[i] / b[i]: measures taken in turn, each pair under the same
// load of the machine, so its drift weighs on both sides of a ratio alike.
double PairedRatio(const std::vector<double>& a, const std::vector<double>& b);
double Percentile(std::vector<double> values, double p);
std::string Fixed(double v, int decimals);
// "min / median / max unit"
std::string SpreadText(const Spread& s, int decimals, const std::string& unit);

// One figure: what it is, its limit, what was measured, and how it stands to
// the limit and to the yardsticks measured in the same run (the stand-ins
// for the peer door kits, the floors).
struct Row {
  std::string figure, limit, measured;
  std::optional<double> ofLimit = {};  // the measure over the limit: at most 1 meets it
  std::string against = {};            // ratios to the yardsticks, as text
  bool met = true;
};

// A figure with a limit: met when the measure is at most the limit.
Row LimitRow(std::string figure, std::string limit, std::string measured, double value,
             double limitValue, std::string against = "");
// "0.62x od, 1.40x floor" from named ratios.
std::string Ratios(const std::vector<std::pair<std::string, double>>& named);

void PrintTable(const std::vector<Row>& rows);

}  // namespace bench
