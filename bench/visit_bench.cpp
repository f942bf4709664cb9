// The real program under ptys this program makes, measured from outside
// through /proc and wait4():
//   idle   CPU and voluntary context switches while a visit waits at the
//          command prompt, local and remote (the caller's line a pty too);
//   first  the time from starting a local visit to its first screen;
//   echo   a caller's key to its echo on the line, at the trade screen's
//          "Sell Stock in" prompt of a remote visit;
//   memory the peak resident size (VmHWM) of whole visits;
//   players whole remote visits over a players.dat of 0, 10,000, 100,000 and
//          1,000,000 players: the CPU of the player entry and of the end of
//          play, the end of play's wall time, the peak resident size, and
//          how the figures grow with the file.
// Prints one table of the figures against their goals.
//
//   bench_visit [--idle-seconds N] [--runs N] [--keys N] [--player-runs N]
//               [--only first|echo|memory|players|idle|idle-local|idle-remote]
//
// --idle-seconds defaults to BENCH_IDLE_SECONDS, else 60.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/retry.h"
#include "tests/support/pty_pair.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string kProbe = "\x1b[6n";
const std::string kProbeAnswer = "\x1b[1;1R";
const std::string kCommandLegend = "uit";  // the last word of the command legend on row 21

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what);
}

// ---- Files

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A game directory with the installed data; for a remote visit a DOOR.SYS
// of a caller on COM1 and the bourse.cfg that names it.
class GameDir {
 public:
  GameDir() {
    char name[] = "/tmp/bourse-bench-XXXXXX";
    if (mkdtemp(name) == nullptr) Fail("mkdtemp failed");
    dir_ = name;
    for (const auto& f : fs::directory_iterator(fs::path(BOURSE_SOURCE_DIR) / "data")) {
      fs::copy_file(f.path(), dir_ / f.path().filename());
    }
  }
  ~GameDir() { fs::remove_all(dir_); }
  GameDir(const GameDir&) = delete;
  GameDir& operator=(const GameDir&) = delete;
  const fs::path& path() const { return dir_; }

  // The folder the shipped sysop.cfg has the bulletins copied to.
  void MakeBulletinFolder() { fs::create_directory(dir_ / "bulletins"); }

  // The caller of the tests' remote visits, on COM1.
  void UseDoorSys() {
    fs::copy_file(fs::path(BOURSE_SOURCE_DIR) / "tests/e2e/fixtures/DOOR.SYS", dir_ / "DOOR.SYS",
                  fs::copy_options::overwrite_existing);
    WriteFile(dir_ / "bourse.cfg", "DOOR.SYS\r\nBench BBS\r\nJane\r\nSysop\r\n");
  }

 private:
  fs::path dir_;
};

// ---- Ptys and the program

// A pty pair; a benchmark cannot run without one.
bourse::testing::PtyPair OpenPty() {
  bourse::testing::PtyPair pty = bourse::testing::OpenPtyPair();
  if (!pty.ok()) Fail("openpty failed");
  return pty;
}

struct ProcessFigures {
  double cpuMs = 0;      // time on a CPU, from /proc/<pid>/schedstat (nanoseconds)
  double tickCpuMs = 0;  // utime + stime from /proc/<pid>/stat (clock ticks)
  long voluntary = 0;    // voluntary_ctxt_switches
  long hwmKb = 0;        // VmHWM
};

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

long StatusField(const std::string& status, const std::string& name) {
  const size_t at = status.find(name + ":");
  return at == std::string::npos ? -1 : std::atol(status.c_str() + at + name.size() + 1);
}

ProcessFigures Sample(pid_t pid) {
  const std::string base = "/proc/" + std::to_string(pid);
  ProcessFigures f;
  f.cpuMs = std::atof(ReadText(base + "/schedstat").c_str()) / 1e6;
  const std::string stat = ReadText(base + "/stat");
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; fields >> field && i <= 15; ++i) {
    if (i == 14 || i == 15) ticks += std::atol(field.c_str());
  }
  f.tickCpuMs = 1000.0 * static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
  const std::string status = ReadText(base + "/status");
  f.voluntary = StatusField(status, "voluntary_ctxt_switches");
  f.hwmKb = StatusField(status, "VmHWM");
  return f;
}

// One run of the program: its terminal is a pty (so it renders to a
// terminal), and for a remote visit the caller's line is another.
class Session {
 public:
  enum class Kind { Local, Remote };

  Session(const GameDir& dir, Kind kind) : kind_(kind) {
    if (kind == Kind::Remote) line_ = OpenPty();
    started_ = Clock::now();
    pid_ = fork();
    if (pid_ < 0) Fail("fork failed");
    if (pid_ == 0) Child(dir);
  }
  ~Session() {
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  pid_t pid() const { return pid_; }
  Clock::time_point started() const { return started_; }
  int callerFd() const { return line_ ? line_->master.get() : terminal_.master.get(); }

  // Reads both ptys until the caller's side holds `want` past `from`;
  // the position just after it.
  size_t Expect(const std::string& want, size_t from = 0, std::chrono::milliseconds limit = 10s) {
    const auto end = Clock::now() + limit;
    for (;;) {
      const std::string& seen = CallerSeen();
      const size_t at = seen.find(want, std::min(from, seen.size()));
      if (at != std::string::npos) return at + want.size();
      if (Clock::now() >= end || !Pump(end)) {
        Fail("no \"" + Printable(want) + "\" on the line after \"" +
             Printable(seen.substr(seen.size() > 300 ? seen.size() - 300 : 0)) + "\"");
      }
    }
  }

  // Reads both ptys until the deadline; false when the program has gone.
  bool Pump(Clock::time_point until) {
    pollfd fds[2] = {{terminal_.master.get(), POLLIN, 0},
                     {line_ ? line_->master.get() : -1, POLLIN, 0}};
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
    const int r = poll(fds, 2, static_cast<int>(std::max<int64_t>(0, left.count())));
    if (r < 0 && errno != EINTR) return false;
    bool alive = true;
    alive &= Drain(fds[0], terminalSeen_);
    if (line_) alive &= Drain(fds[1], lineSeen_);
    return alive;
  }
  void PumpFor(Clock::duration d) {
    const auto end = Clock::now() + d;
    while (Clock::now() < end && Pump(end)) {
    }
  }

  void Send(const std::string& bytes) {
    if (write(callerFd(), bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      Fail("the program's input is full or gone");
    }
  }

  const std::string& CallerSeen() const { return line_ ? lineSeen_ : terminalSeen_; }
  const std::string& TerminalSeen() const { return terminalSeen_; }

  // From the start to the title screen's prompt, answering the ANSI probe of
  // a remote visit on the way.
  void ToTitle() {
    if (kind_ == Kind::Remote) {
      Expect(kProbe);
      Send(kProbeAnswer);
    }
    Expect("ENTER");
  }

  // On to the command prompt, then waits until the screen has settled.
  void ToCommandPrompt() {
    ToTitle();
    const size_t at = CallerSeen().size();
    Send("\r");
    Expect(kCommandLegend, at);
    PumpFor(500ms);
  }

  // Quits the play and presses Enter until the program ends; its peak RSS.
  long QuitAndWait() {
    Send("Q");
    const auto end = Clock::now() + 20s;
    while (Clock::now() < end) {
      PumpFor(200ms);
      rusage ru{};
      int status = 0;
      if (wait4(pid_, &status, WNOHANG, &ru) == pid_) {
        exited_ = true;
        return ru.ru_maxrss;
      }
      Send("\r");
    }
    Fail("the program did not end after Q");
  }

  // Reads both ptys until nothing has arrived for `quiet`: the screen is
  // drawn and the program waits at its prompt.
  void Settle(std::chrono::milliseconds quiet = 150ms) {
    for (;;) {
      const size_t before = terminalSeen_.size() + lineSeen_.size();
      if (!Pump(Clock::now() + quiet)) return;
      if (terminalSeen_.size() + lineSeen_.size() == before) return;
    }
  }

  // Waits for the program's end after the last key; its peak RSS.
  long WaitForEnd() {
    const auto end = Clock::now() + 20s;
    while (Clock::now() < end) {
      rusage ru{};
      int status = 0;
      if (wait4(pid_, &status, WNOHANG, &ru) == pid_) {
        exited_ = true;
        return ru.ru_maxrss;
      }
      PumpFor(50ms);
    }
    Fail("the program did not end");
  }

  // Ends the program with the signal the sysop's terminal going away would give.
  void Stop() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    exited_ = true;
  }

 private:
  [[noreturn]] void Child(const GameDir& dir) {
    setsid();
    if (chdir(dir.path().c_str()) != 0) _exit(126);
    for (int fd = 0; fd <= 2; ++fd) dup2(terminal_.slave.get(), fd);
    std::vector<std::string> env = {"TERM=xterm", "LANG=C.UTF-8", "PATH=/usr/bin:/bin",
                                    "HOME=" + dir.path().string()};
    if (line_) env.push_back("BOURSE_COM1=" + line_->path);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg = kind_ == Kind::Local ? "LOCAL" : "bourse.cfg";
    char* argv[] = {const_cast<char*>(BOURSE_BINARY), arg.data(), nullptr};
    execve(BOURSE_BINARY, argv, envp.data());
    _exit(127);
  }

  static bool Drain(const pollfd& p, std::string& seen) {
    if (p.fd < 0 || p.revents == 0) return true;
    char buf[4096];
    const ssize_t n =
        bourse::platform::RetryOnInterrupt([&] { return read(p.fd, buf, sizeof buf); });
    if (n > 0) seen.append(buf, static_cast<size_t>(n));
    return n > 0;
  }

  static std::string Printable(const std::string& s) {
    std::string out;
    for (char c : s) {
      if (c >= 32 && c < 127) {
        out += c;
      } else {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
        out += hex;
      }
    }
    return out;
  }

  Kind kind_;
  bourse::testing::PtyPair terminal_ = OpenPty();
  std::optional<bourse::testing::PtyPair> line_;
  pid_t pid_ = -1;
  bool exited_ = false;
  Clock::time_point started_;
  std::string terminalSeen_, lineSeen_;
};

// ---- The table

struct Row {
  std::string figure, goal, measured;
  bool met;
};

std::string Fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<size_t>(p * v.size()))];
}

// The status refreshes due between two moments: the seconds of the day
// divisible by 30 (the zone's offset is a whole number of half minutes).
long RefreshesBetween(std::time_t from, std::time_t to) {
  return to / 30 - from / 30;
}

// ---- The figures

void IdleFigures(Session::Kind kind, int seconds, std::vector<Row>& rows) {
  GameDir dir;
  if (kind == Session::Kind::Remote) dir.UseDoorSys();
  Session s(dir, kind);
  s.ToCommandPrompt();
  const ProcessFigures a = Sample(s.pid());
  const std::time_t wallFrom = std::time(nullptr);
  const size_t shownBefore = s.TerminalSeen().size();
  s.PumpFor(std::chrono::seconds(seconds));
  const ProcessFigures b = Sample(s.pid());
  const std::time_t wallTo = std::time(nullptr);
  s.Stop();

  const std::string which = kind == Session::Kind::Local ? "local" : "remote";
  const double cpuPerMinute = (b.cpuMs - a.cpuMs) * 60.0 / seconds;
  const double tickPerMinute = (b.tickCpuMs - a.tickCpuMs) * 60.0 / seconds;
  rows.push_back({"idle CPU, " + which + " (" + std::to_string(seconds) + " s)", "<= 1 ms/min",
                  Fixed(cpuPerMinute, 3) + " ms/min (stat: " + Fixed(tickPerMinute, 0) + ")",
                  cpuPerMinute <= 1.0});
  const long wakeups = b.voluntary - a.voluntary;
  const long refreshes = RefreshesBetween(wallFrom, wallTo);
  const long allowed = seconds / 10 + refreshes;
  rows.push_back({"idle wakeups, " + which, "<= 1/10 s + refreshes",
                  std::to_string(wakeups) + " in " + std::to_string(seconds) + " s (" +
                      std::to_string(refreshes) + " refreshes, " +
                      std::to_string(s.TerminalSeen().size() - shownBefore) + " bytes drawn)",
                  wakeups <= allowed});
  rows.push_back({"VmHWM at the idle prompt, " + which, "< 4096 kB",
                  std::to_string(b.hwmKb) + " kB", b.hwmKb < 4096});
}

void FirstScreenFigure(int runs, std::vector<Row>& rows) {
  GameDir dir;
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    Session s(dir, Session::Kind::Local);
    // The first screen: "Loading....." or the title, whichever shows first.
    for (;;) {
      const std::string& seen = s.TerminalSeen();
      if (seen.find("Loading") != std::string::npos || seen.find("ENTER") != std::string::npos) {
        break;
      }
      if (!s.Pump(Clock::now() + 10s)) Fail("the program ended before its first screen");
    }
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - s.started()).count());
    s.Stop();
  }
  const double median = Median(ms);
  rows.push_back(
      {"start to first screen, local (median of " + std::to_string(runs) + ")", "< 5 ms",
       Fixed(median, 2) + " ms (min " + Fixed(*std::min_element(ms.begin(), ms.end()), 2) + ")",
       median < 5.0});
}

// Types a digit and a backspace in turn at the sale prompt, timing each
// key from its write on the caller's side to its echo there.
void EchoFigure(int keys, std::vector<Row>& rows) {
  GameDir dir;
  dir.UseDoorSys();
  Session s(dir, Session::Kind::Remote);
  s.ToCommandPrompt();
  s.Send("S");  // the trade screen
  s.PumpFor(500ms);
  size_t at = s.CallerSeen().size();
  s.Send("S");  // a sale
  at = s.Expect("Sell Stock in [1-10]- ", at);
  s.PumpFor(300ms);
  std::vector<double> us;
  const ProcessFigures before = Sample(s.pid());
  for (int i = 0; i < keys; ++i) {
    const bool digit = i % 2 == 0;
    at = s.CallerSeen().size();
    const auto sent = Clock::now();
    s.Send(digit ? "1" : "\b");
    at = s.Expect(digit ? "1" : "\b \b", at);
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
  }
  const double cpuPerKeyUs = (Sample(s.pid()).cpuMs - before.cpuMs) * 1000.0 / keys;
  s.Send("\r");
  const double median = Median(us) / 1000.0;
  rows.push_back({"key to echo, remote line (median of " + std::to_string(keys) + ")", "< 0.2 ms",
                  Fixed(median, 3) + " ms (p99 " + Fixed(Percentile(us, 0.99) / 1000.0, 3) +
                      ", door CPU " + Fixed(cpuPerKeyUs, 1) + " us/key)",
                  median < 0.2});
  const long peak = s.QuitAndWait();
  rows.push_back(
      {"peak memory, whole remote visit", "< 4096 kB", std::to_string(peak) + " kB", peak < 4096});
}

// The floor under the echo figure: the same keys through a pty to a child
// that only reads them in raw mode and writes them back.
void PtyFloorFigure(int keys, std::vector<Row>& rows) {
  bourse::testing::PtyPair pty = OpenPty();
  const pid_t pid = fork();
  if (pid < 0) Fail("fork failed");
  if (pid == 0) {
    termios t{};
    tcgetattr(pty.slave.get(), &t);
    cfmakeraw(&t);
    tcsetattr(pty.slave.get(), TCSANOW, &t);
    char c;
    while (read(pty.slave.get(), &c, 1) == 1) {
      if (write(pty.slave.get(), &c, 1) != 1) break;
    }
    _exit(0);
  }
  std::vector<double> us;
  char c = 0;
  for (int i = 0; i < keys; ++i) {
    const auto sent = Clock::now();
    if (write(pty.master.get(), "1", 1) != 1 || read(pty.master.get(), &c, 1) != 1) break;
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  rows.push_back({"  the pty alone (raw echo child, for scale)", "-",
                  Fixed(Median(us) / 1000.0, 3) + " ms", true});
}

// A whole local visit: a few market days, a look at each screen, then quit.
void MemoryFigure(std::vector<Row>& rows) {
  GameDir dir;
  Session s(dir, Session::Kind::Local);
  s.ToCommandPrompt();
  for (const char* key : {"N", "N", "P", "M", "C", "V", "H"}) {
    s.Send(key);
    s.PumpFor(300ms);
    s.Send("\r");
    s.PumpFor(200ms);
  }
  const long peak = s.QuitAndWait();
  rows.push_back(
      {"peak memory, whole local visit", "< 4096 kB", std::to_string(peak) + " kB", peak < 4096});
}

// ---- Player files of many players

constexpr long kPlayerCounts[] = {0, 10000, 100000, 1000000};
constexpr double kPlayersCpuGoalMs = 300;  // player entry and end of play at 1,000,000 players
constexpr double kPlayersGrowthGoal = 10;  // 1,000,000 players against 100,000
// The end of play's wall time at 0 players before its replacements were
// flushed together (six replacements, twelve fsyncs): the median of six
// runs of this figure (nine visits each, 5.0 to 7.9 ms) with the program of
// that time, taken in turn with the program of now on this machine. The goal
// is a quarter of it.
constexpr double kEndOfPlayWallBeforeMs = 5.8;

// n players who last played yesterday, in the game's own record format.
void WritePlayersFile(const fs::path& path, long n) {
  std::ofstream out(path, std::ios::binary);
  std::string chunk;
  for (long i = 0; i < n; ++i) {
    chunk += "\"Player " + std::to_string(i) + "\",\"12-19-2026\"," +
             std::to_string(10000 + i % 5000) + ",1\r\n";
    if (chunk.size() > (1 << 20)) {
      out << chunk;
      chunk.clear();
    }
  }
  out << chunk;
  if (!out) Fail("cannot write " + path.string());
}

struct PlayersRun {
  double entryCpuMs = 0;  // from the answer to the ANSI probe to the title screen
  double endCpuMs = 0;    // from the final score's Enter to the top-ten question
  double endWallMs = 0;
  long peakKb = 0;  // the whole visit's peak resident size
};

// One whole remote visit over the file: the title, the command prompt,
// quit, the final score, the top-ten question answered No, the end. The
// program waits two seconds after its ANSI probe, right before the player
// entry, and at each prompt, so each window is sampled while it waits.
PlayersRun PlayersVisit(const GameDir& dir) {
  Session s(dir, Session::Kind::Remote);
  PlayersRun r;
  size_t at = s.Expect(kProbe);
  s.Send(kProbeAnswer);
  s.Settle();
  const ProcessFigures probed = Sample(s.pid());
  at = s.Expect("ENTER", at, 60s);
  s.Settle();
  r.entryCpuMs = Sample(s.pid()).cpuMs - probed.cpuMs;
  s.Send("\r");
  at = s.Expect(kCommandLegend, at);
  s.Settle();
  s.Send("Q");
  at = s.Expect("Your final score is", at);
  at = s.Expect("ENTER", at);
  s.Settle();
  const ProcessFigures scored = Sample(s.pid());
  const auto sent = Clock::now();
  s.Send("\r");
  at = s.Expect("Top Ten List", at, 60s);
  r.endWallMs = std::chrono::duration<double, std::milli>(Clock::now() - sent).count();
  s.Settle();
  r.endCpuMs = Sample(s.pid()).cpuMs - scored.cpuMs;
  s.Send("N");
  r.peakKb = s.WaitForEnd();
  return r;
}

std::string Count(long n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

void PlayersFigures(int runs, std::vector<Row>& rows) {
  constexpr size_t kSizes = std::size(kPlayerCounts);
  std::vector<std::unique_ptr<GameDir>> dirs;
  for (size_t k = 0; k < kSizes; ++k) {
    dirs.push_back(std::make_unique<GameDir>());
    dirs.back()->MakeBulletinFolder();
    dirs.back()->UseDoorSys();
  }
  // The sizes taken in turn, run after run, so that the machine's other work
  // weighs on every size alike and the growth ratios stay fair.
  std::vector<std::vector<PlayersRun>> byRun(kSizes);
  for (int i = 0; i < runs; ++i) {
    for (size_t k = 0; k < kSizes; ++k) {
      // The same file every run; every visit starts with nothing left to
      // write back, so its flushes wait on its own files and not on the last
      // visit's or on this file.
      WritePlayersFile(dirs[k]->path() / "players.dat", kPlayerCounts[k]);
      ::sync();
      byRun[k].push_back(PlayersVisit(*dirs[k]));
    }
  }
  std::vector<PlayersRun> medians;
  for (const auto& of : byRun) {
    std::vector<double> entry, end, wall;
    long peak = 0;
    for (const PlayersRun& r : of) {
      entry.push_back(r.entryCpuMs);
      end.push_back(r.endCpuMs);
      wall.push_back(r.endWallMs);
      peak = std::max(peak, r.peakKb);
    }
    medians.push_back({Median(entry), Median(end), Median(wall), peak});
  }
  const std::string of = " (median of " + std::to_string(runs) + ")";
  for (size_t i = 0; i < medians.size(); ++i) {
    const long n = kPlayerCounts[i];
    const bool largest = n == 1000000;
    const PlayersRun& m = medians[i];
    const std::string players = ", " + Count(n) + " players";
    rows.push_back({"peak memory, whole visit" + players, "<= 4096 kB",
                    std::to_string(m.peakKb) + " kB (max of " + std::to_string(runs) + ")",
                    m.peakKb <= 4096});
    rows.push_back({"player entry CPU" + players + of, largest ? "< 300 ms" : "-",
                    Fixed(m.entryCpuMs, 2) + " ms", !largest || m.entryCpuMs < kPlayersCpuGoalMs});
    rows.push_back({"end of play CPU" + players + of, largest ? "< 300 ms" : "-",
                    Fixed(m.endCpuMs, 2) + " ms (wall " + Fixed(m.endWallMs, 2) + " ms)",
                    !largest || m.endCpuMs < kPlayersCpuGoalMs});
  }
  const PlayersRun& none = medians[0];
  rows.push_back({"end of play wall, 0 players" + of,
                  "<= " + Fixed(kEndOfPlayWallBeforeMs / 4, 2) + " ms (1/4 of " +
                      Fixed(kEndOfPlayWallBeforeMs, 1) + ")",
                  Fixed(none.endWallMs, 2) + " ms (" +
                      Fixed(100 * none.endWallMs / kEndOfPlayWallBeforeMs, 0) + "% of before)",
                  none.endWallMs <= kEndOfPlayWallBeforeMs / 4});
  auto growth = [&](const char* what, double PlayersRun::*field) {
    for (size_t i = 2; i < medians.size(); ++i) {
      const double small = medians[i - 1].*field, large = medians[i].*field;
      const double ratio = small > 0 ? large / small : 0;
      const bool goal = kPlayerCounts[i] == 1000000;
      rows.push_back(
          {std::string(what) + ", " + Count(kPlayerCounts[i]) + " / " + Count(kPlayerCounts[i - 1]),
           goal ? "<= 10x" : "-", Fixed(ratio, 2) + "x", !goal || ratio <= kPlayersGrowthGoal});
    }
  };
  growth("player entry CPU growth", &PlayersRun::entryCpuMs);
  growth("end of play CPU growth", &PlayersRun::endCpuMs);
  const double memoryGrowth = static_cast<double>(medians.back().peakKb) /
                              static_cast<double>(std::max(1L, medians.front().peakKb));
  rows.push_back({"peak memory growth, 1,000,000 / 0 players", "flat", Fixed(memoryGrowth, 3) + "x",
                  medians.back().peakKb <= 4096});
}

int IntArg(const char* text, const char* name) {
  const int v = std::atoi(text);
  if (v <= 0) Fail(std::string(name) + " needs a positive number");
  return v;
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  const char* envIdle = std::getenv("BENCH_IDLE_SECONDS");
  int idleSeconds = envIdle ? std::atoi(envIdle) : 60;
  int runs = 20, keys = 1000, playerRuns = 9;
  std::string only;
  try {
    for (int i = 1; i + 1 < argc; i += 2) {
      const std::string opt = argv[i];
      if (opt == "--idle-seconds")
        idleSeconds = IntArg(argv[i + 1], "--idle-seconds");
      else if (opt == "--runs")
        runs = IntArg(argv[i + 1], "--runs");
      else if (opt == "--keys")
        keys = IntArg(argv[i + 1], "--keys");
      else if (opt == "--player-runs")
        playerRuns = IntArg(argv[i + 1], "--player-runs");
      else if (opt == "--only")
        only = argv[i + 1];
      else
        Fail("unknown option " + opt);
    }
    if (idleSeconds <= 0) idleSeconds = 60;
    std::vector<Row> rows;
    auto wanted = [&](const char* name) { return only.empty() || only == name; };
    if (wanted("first")) FirstScreenFigure(runs, rows);
    if (wanted("echo")) {
      EchoFigure(keys, rows);
      PtyFloorFigure(keys, rows);
    }
    if (wanted("memory")) MemoryFigure(rows);
    if (wanted("players")) PlayersFigures(playerRuns, rows);
    if (wanted("idle") || only == "idle-local") {
      IdleFigures(Session::Kind::Local, idleSeconds, rows);
    }
    if (wanted("idle") || only == "idle-remote") {
      IdleFigures(Session::Kind::Remote, idleSeconds, rows);
    }
    std::printf("%-58s %-24s %-52s %s\n", "figure", "goal", "measured", "result");
    for (const Row& r : rows) {
      std::printf("%-58s %-24s %-52s %s\n", r.figure.c_str(), r.goal.c_str(), r.measured.c_str(),
                  r.met ? "met" : "MISSED");
    }
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_visit: %s\n", e.what());
    return 1;
  }
}
