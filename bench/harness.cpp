// The benchmarks' shared pieces: see harness.h.
#include "bench/harness.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/retry.h"

namespace bench {

double Millis(Clock::duration d) {
  // The floating-point representation keeps fractions that a cast to whole milliseconds would
  // drop: 1,500 microseconds gives 1.5.
  return std::chrono::duration<double, std::milli>(d).count();
}

// ---- Files

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  if (!out) Fail("cannot write " + path.string());
}

// A file that cannot be opened gives an empty string, not a failure. The text is streamed to its
// end, never sized first, because files under /proc report a length of 0.
std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

GameDir::GameDir() {
  // mkdtemp writes the chosen name over the X's, so this must be a writable array, not a pointer
  // to a literal.
  char name[] = "/tmp/bourse-bench-XXXXXX";
  if (mkdtemp(name) == nullptr) Fail("mkdtemp failed");
  dir_ = name;
  // The data folder is taken to be flat: copy_file throws on a subdirectory.
  for (const auto& f : fs::directory_iterator(fs::path(BOURSE_SOURCE_DIR) / "data")) {
    fs::copy_file(f.path(), dir_ / f.path().filename());
  }
  fs::create_directory(dir_ / "bulletins");
}

GameDir::~GameDir() {
  // The error_code overload keeps remove_all from reporting trouble by exception, which would end
  // the program if it left a destructor.
  std::error_code ignored;
  fs::remove_all(dir_, ignored);
}

// Call this before Node::Bourse starts any line but Local, since the program is then given
// bourse.cfg as its argument.
void GameDir::UseDoorSys() {
  fs::copy_file(fs::path(BOURSE_SOURCE_DIR) / "tests/e2e/fixtures/DOOR.SYS", dir_ / "DOOR.SYS",
                fs::copy_options::overwrite_existing);
  WriteFile(dir_ / "bourse.cfg", "DOOR.SYS\r\nBench BBS\r\nJane\r\nSysop\r\n");
}

void GameDir::ResetPlayers() {
  // The constructor has already copied a players.dat here, so without overwrite_existing this
  // would throw.
  fs::copy_file(fs::path(BOURSE_SOURCE_DIR) / "data/players.dat", dir_ / "players.dat",
                fs::copy_options::overwrite_existing);
}

// ---- Lines

bourse::testing::PtyPair OpenPty() {
  bourse::testing::PtyPair pty = bourse::testing::OpenPtyPair();
  if (!pty.ok()) Fail("openpty failed");
  return pty;
}

SocketPair OpenSocketPair() {
  using bourse::platform::UniqueFd;
  UniqueFd listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  // The port stays 0, so the kernel picks a free one. getsockname then writes it back into `at`,
  // which is the address the caller connects to.
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof at;
  if (!listener.valid() || bind(listener.get(), reinterpret_cast<sockaddr*>(&at), size) != 0 ||
      listen(listener.get(), 1) != 0 ||
      getsockname(listener.get(), reinterpret_cast<sockaddr*>(&at), &size) != 0) {
    Fail("no loopback listener");
  }
  UniqueFd caller(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  // One thread can connect before it accepts: the kernel completes the handshake and queues the
  // connection in the listener's backlog.
  if (!caller.valid() || connect(caller.get(), reinterpret_cast<sockaddr*>(&at), size) != 0) {
    Fail("no loopback connection");
  }
  UniqueFd door(accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
  if (!door.valid()) Fail("accept failed");
  return {std::move(caller), std::move(door)};
}

// ---- Programs

std::vector<std::string> BaseEnvironment(const fs::path& home) {
  // The list replaces the benchmark's own environment instead of adding to it, so the shell's
  // settings do not reach the measured program.
  return {"TERM=xterm", "LANG=C.UTF-8", "PATH=/usr/bin:/bin", "HOME=" + home.string()};
}

Process::Process(const Launch& launch) {
  // Everything the child needs is built before the fork.
  std::vector<std::string> args = launch.argv, env = launch.env;
  // These pointers lead into the strings of args and env, which must not change or go away before
  // execve. The copies exist because execve wants char* and the launch is const.
  std::vector<char*> argv, envp;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string cwd = launch.cwd.string();
  // Taken before the fork, so times measured from started() include the fork and the loading of
  // the program.
  started_ = Clock::now();
  pid_ = fork();
  if (pid_ < 0) Fail("fork failed");
  if (pid_ > 0) return;
  // From here on only the child runs. Its own session detaches it from the benchmark's controlling
  // terminal, so a Ctrl-C there is not sent to it.
  setsid();
  const int devnull = open("/dev/null", O_RDWR);
  // The child leaves by _exit so that it neither runs the parent's exit handlers nor flushes
  // output buffers copied by the fork. Status 126 means the folder could not be entered, 127 that
  // execve failed.
  if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
  dup2(launch.in >= 0 ? launch.in : devnull, 0);
  dup2(launch.out >= 0 ? launch.out : devnull, 1);
  dup2(devnull, 2);
  // Pairs are applied in order, so a number used as `to` must not be the `from` of a later pair.
  for (const auto& [from, to] : launch.give) {
    if (from == to) {
      // dup2 onto the same number does nothing and would leave close-on-exec set, closing the
      // descriptor at execve; a real dup2 copy has the flag off.
      fcntl(from, F_SETFD, 0);
    } else {
      dup2(from, to);
    }
  }
  // execve does not search PATH, so argv[0] must be a path to the program.
  execve(argv[0], argv.data(), envp.data());
  _exit(127);
}

Process::~Process() {
  // Once the child is reaped its pid may belong to another process, so exited_ guards the kill.
  // The wait after it leaves no zombie.
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

// The peak is handed out once: the call that reaps the child returns it, and later calls return
// nothing, so the caller must keep it.
std::optional<long> Process::Reaped() {
  rusage ru{};
  int status = 0;
  if (exited_ || wait4(pid_, &status, WNOHANG, &ru) != pid_) return std::nullopt;
  exited_ = true;
  return ru.ru_maxrss;
}

// Nothing is read while waiting, so a program that fills its line's buffer would block until the
// limit. QuitAndWait pumps the reader between its checks instead.
long Process::WaitForEnd(std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  while (Clock::now() < end) {
    if (const std::optional<long> peak = Reaped()) return *peak;
    usleep(2000);
  }
  Fail("the program did not end");
}

// The wait has no time limit, and the peak size is not kept: after Stop, Reaped returns nothing.
void Process::Stop() {
  if (exited_) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  exited_ = true;
}

size_t Reader::Add(int fd) {
  // The reader borrows the descriptor and never closes it. Ends are only appended, so an index
  // stays valid.
  ends_.push_back({fd, {}});
  return ends_.size() - 1;
}

// One poll and at most one read of each ready end: it returns at the first arrivals, not at the
// deadline, so callers loop. Reaching the deadline with nothing read still returns true.
bool Reader::Pump(Clock::time_point until) {
  std::vector<pollfd> fds;
  for (const End& e : ends_) fds.push_back({e.fd, POLLIN, 0});
  // Rounded up, because a remainder of 0.4 ms cut to 0 would make the callers spin. A negative
  // timeout would make poll wait forever, hence the floor of 0 below.
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now());
  const int r = poll(fds.data(), fds.size(), static_cast<int>(std::max<int64_t>(0, left.count())));
  // After an interrupted poll every revents is still 0, so the loop reads nothing and the caller
  // simply tries again.
  if (r < 0 && errno != EINTR) return false;
  bool alive = true;
  for (size_t i = 0; i < fds.size(); ++i) {
    if (fds[i].revents == 0) continue;
    char buf[65536];
    const ssize_t n =
        bourse::platform::RetryOnInterrupt([&] { return read(fds[i].fd, buf, sizeof buf); });
    if (n > 0) ends_[i].seen.append(buf, static_cast<size_t>(n));
    // End of input or a read error marks the result false, but the remaining ready ends are still
    // read in this pass.
    alive &= n > 0;
  }
  return alive;
}

void Reader::PumpFor(Clock::duration d) {
  const auto end = Clock::now() + d;
  while (Clock::now() < end && Pump(end)) {
  }
}

// Each arrival on any end restarts the quiet time: with 150 ms, bytes at 100 and 200 ms make it
// return at about 350 ms. There is no overall limit, so a program that keeps writing holds it
// here.
void Reader::Settle(std::chrono::milliseconds quiet) {
  auto total = [&] {
    size_t n = 0;
    for (const End& e : ends_) n += e.seen.size();
    return n;
  };
  for (;;) {
    const size_t before = total();
    if (!Pump(Clock::now() + quiet) || total() == before) return;
  }
}

namespace {
std::string Printable(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c >= 32 && c < 127) {
      out += c;
    } else {
      char hex[8];
      // Without the cast a byte above 127 could be sign-extended where char is signed, and print
      // as more than two digits.
      std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
      out += hex;
    }
  }
  return out;
}
}  // namespace

// The returned position, passed as `from` to the next call, makes a chain of waits match texts in
// order and never the same one twice.
size_t Reader::Expect(size_t which, const std::string& want, size_t from,
                      std::chrono::milliseconds limit) {
  const auto end = Clock::now() + limit;
  for (;;) {
    const std::string& seen = ends_[which].seen;
    // Only the new bytes, and the end of the old ones a match may start in.
    const size_t start = std::min(from, seen.size());
    const size_t at = seen.find(want, start);
    if (at != std::string::npos) return at + want.size();
    // For the five letters of ENTER and 100 bytes seen, the next search starts at 96, since the
    // last four may be "ENTE". It never moves back before the caller's own `from`.
    from = std::max(start, seen.size() >= want.size() ? seen.size() - want.size() + 1 : 0);
    if (Clock::now() >= end || !Pump(end)) {
      Fail("no \"" + Printable(want) + "\" after \"" +
           Printable(seen.substr(seen.size() > 300 ? seen.size() - 300 : 0)) + "\"");
    }
  }
}

void Reader::Send(size_t which, const std::string& bytes) {
  // A short write counts as failure too, as half a key sequence would leave the program waiting.
  if (write(ends_[which].fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    Fail("the program's input is full or gone");
  }
}

// ---- A program on a caller's line

std::string LineName(LineKind line) {
  switch (line) {
    case LineKind::Pty:
      return "pty";
    case LineKind::Socket:
      return "socket";
    case LineKind::TelnetSocket:
      return "telnet socket";
    case LineKind::Local:
      return "local";
  }
  return "";
}

// A local visit gets a terminal whatever `terminal` says, and that terminal is its caller's end.
// On other lines the terminal is still added to the reader, because a pty nobody drains fills up
// and blocks its writer.
Node::Node(LineKind line, bool terminal) : line_(line) {
  if (terminal || line == LineKind::Local) terminal_ = OpenPty();
  if (line == LineKind::Pty) linePty_ = OpenPty();
  if (line == LineKind::Socket || line == LineKind::TelnetSocket) socket_ = OpenSocketPair();
  if (linePty_) caller_ = reader_.Add(linePty_->master.get());
  if (socket_) caller_ = reader_.Add(socket_->caller.get());
  if (terminal_) {
    const size_t t = reader_.Add(terminal_->master.get());
    if (line == LineKind::Local) caller_ = t;
  }
}

void Node::Start(Launch launch) {
  process_ = std::make_unique<Process>(launch);
}

std::string BourseProgram() {
  const char* other = std::getenv("BENCH_BOURSE");
  // A variable that is set but empty counts as unset.
  return other != nullptr && *other != '\0' ? other : BOURSE_BINARY;
}

std::unique_ptr<Node> Node::Bourse(const GameDir& dir, LineKind line, bool sysopTerminal) {
  // The constructor is private, so make_unique cannot reach it.
  std::unique_ptr<Node> n(new Node(line, sysopTerminal));
  Launch launch{{BourseProgram(), line == LineKind::Local ? "LOCAL" : "bourse.cfg"},
                BaseEnvironment(dir.path()),
                dir.path()};
  // Without a terminal both stay -1, and the program gets /dev/null.
  if (n->terminal_) launch.in = launch.out = n->terminal_->slave.get();
  switch (line) {
    case LineKind::Pty:
      launch.env.push_back("BOURSE_COM1=" + n->linePty_->path);
      break;
    case LineKind::Socket:
    case LineKind::TelnetSocket:
      launch.env.push_back(line == LineKind::Socket ? "BOURSE_COM1=raw:3" : "BOURSE_COM1=fd:3");
      // The number 3 must agree with the one in the BOURSE_COM1 value above.
      launch.give.push_back({n->socket_->door.get(), 3});
      break;
    case LineKind::Local:
      break;
  }
  n->Start(launch);
  return n;
}

std::unique_ptr<Node> Node::Peer(const std::string& program, const GameDir& dir, LineKind line,
                                 const std::vector<std::string>& args) {
  std::unique_ptr<Node> n(new Node(line, false));
  Launch launch{{program}, BaseEnvironment(dir.path()), dir.path()};
  launch.argv.insert(launch.argv.end(), args.begin(), args.end());
  // With no sysop's terminal asked for, just one of the three below exists for a given line.
  int fd = -1;
  if (n->linePty_) fd = n->linePty_->slave.get();
  if (n->socket_) fd = n->socket_->door.get();
  if (n->terminal_) fd = n->terminal_->slave.get();
  launch.in = launch.out = fd;
  n->Start(launch);
  return n;
}

Node::FirstByte Node::WaitForFirstByte() {
  // Only the caller's end counts; output on a sysop's terminal does not end the wait.
  while (CallerSeen().empty()) {
    if (!reader_.Pump(Clock::now() + 10s)) Fail("the program ended before its first byte");
  }
  FirstByte first;
  first.wallMs = Millis(Clock::now() - process_->started());
  first.cpuMs = Sample(pid()).cpuMs;
  return first;
}

// The searches start at the beginning of what was seen, so this belongs at the start of a visit;
// later an old match would satisfy it at once.
void Node::ToTitle() {
  if (line_ != LineKind::Local) {
    Expect(kProbe);
    Send(kProbeAnswer);
  }
  Expect("ENTER");
}

void Node::ToCommandPrompt() {
  ToTitle();
  // Marked before the Enter is sent, so that so short a legend cannot match text of the title
  // screen.
  const size_t at = CallerSeen().size();
  Send("\r");
  Expect(kCommandLegend, at);
  // The legend may come before the rest of the screen; this lets the remaining output arrive
  // before a caller sends keys or samples.
  reader_.PumpFor(500ms);
}

long Node::QuitAndWait() {
  Send("Q");
  const auto end = Clock::now() + 20s;
  while (Clock::now() < end) {
    reader_.PumpFor(200ms);
    // Checked before each Enter, so no key is sent once the end has been noticed.
    if (const std::optional<long> peak = process_->Reaped()) return *peak;
    Send("\r");
  }
  Fail("the program did not end after Q");
}

// ---- /proc

namespace {
// Takes the first match, and -1 if there is none. The name also occurs inside
// nonvoluntary_ctxt_switches, but the kernel prints the voluntary line first. atol stops at the "
// kB" after a number.
long Field(const std::string& text, const std::string& name) {
  const size_t at = text.find(name + ":");
  return at == std::string::npos ? -1 : std::atol(text.c_str() + at + name.size() + 1);
}
}  // namespace

ProcessFigures Sample(pid_t pid) {
  const std::string base = "/proc/" + std::to_string(pid);
  ProcessFigures f;
  // atof reads just the first number, nanoseconds on a CPU: 2500000 becomes 2.5 ms.
  f.cpuMs = std::atof(ReadText(base + "/schedstat").c_str()) / 1e6;
  const std::string stat = ReadText(base + "/stat");
  // The program's name, in parentheses, may itself hold spaces or brackets, so counting starts
  // after the last ')' and its space. The first word is then field 3, and utime and stime are 14
  // and 15.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; fields >> field && i <= 15; ++i) {
    if (i == 14 || i == 15) ticks += std::atol(field.c_str());
  }
  // At 100 ticks a second, 7 ticks give 70 ms, so this figure moves in steps of 10 ms.
  f.tickCpuMs = 1000.0 * static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
  const std::string status = ReadText(base + "/status");
  f.voluntary = Field(status, "voluntary_ctxt_switches");
  f.hwmKb = Field(status, "VmHWM");
  return f;
}

MemoryShare MemoryOf(pid_t pid) {
  const std::string base = "/proc/" + std::to_string(pid);
  const std::string rollup = ReadText(base + "/smaps_rollup");
  MemoryShare m;
  m.rssKb = Field(rollup, "Rss");
  m.pssKb = Field(rollup, "Pss");
  m.privateKb = Field(rollup, "Private_Clean") + Field(rollup, "Private_Dirty");
  // The rollup describes only the present moment; the peak has to come from status.
  m.hwmKb = Field(ReadText(base + "/status"), "VmHWM");
  return m;
}

// ---- Spreads and the table

Spread SpreadOf(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  return {v.front(), Median(v), v.back()};
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  // An even count takes the mean of the middle two: for four values, those at 1 and 2. No values
  // give 0.
  return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

double PairedRatio(const std::vector<double>& a, const std::vector<double>& b) {
  std::vector<double> ratios;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    // Pairs with nothing to divide by are left out, as are values without a partner: {2, 6, 9}
    // over {1, 2, 0} gives 2 and 3, so 2.5.
    if (b[i] > 0) ratios.push_back(a[i] / b[i]);
  }
  return Median(ratios);
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  // Picks a measured value without interpolating: ten values at 0.5 give index 5, the sixth. At 1
  // the index would be 10, so it is held to 9.
  return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<size_t>(p * v.size()))];
}

std::string Fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}

std::string SpreadText(const Spread& s, int decimals, const std::string& unit) {
  return Fixed(s.min, decimals) + " / " + Fixed(s.median, decimals) + " / " +
         Fixed(s.max, decimals) + " " + unit;
}

Row LimitRow(std::string figure, std::string limit, std::string measured, double value,
             double limitValue, std::string against) {
  // A limit of 0 shows a ratio of 0, but whether the row is met still rests on comparing the value
  // itself.
  const double ratio = limitValue > 0 ? value / limitValue : 0;
  return {std::move(figure),  std::move(limit),   std::move(measured), ratio,
          std::move(against), value <= limitValue};
}

std::string Ratios(const std::vector<std::pair<std::string, double>>& named) {
  std::string out;
  for (const auto& [name, ratio] : named) {
    if (!out.empty()) out += ", ";
    out += Fixed(ratio, 2) + "x " + name;
  }
  return out;
}

void PrintTable(const std::vector<Row>& rows) {
  // The widths are minimums: a longer text pushes its row to the right and is not cut.
  std::printf("%-56s %-22s %-36s %-9s %-40s %s\n", "figure", "limit", "measured (min/med/max)",
              "of limit", "against", "result");
  for (const Row& r : rows) {
    const std::string of = r.ofLimit ? Fixed(*r.ofLimit, 2) + "x" : "-";
    // A limit of "-" marks a figure given for information, whatever `met` holds. A row with a
    // limit in words and no ratio is still judged by `met`.
    const char* result = r.limit == "-" ? "-" : (r.met ? "met" : "MISSED");
    std::printf("%-56s %-22s %-36s %-9s %-40s %s\n", r.figure.c_str(), r.limit.c_str(),
                r.measured.c_str(), of.c_str(), r.against.empty() ? "-" : r.against.c_str(),
                result);
  }
}

}  // namespace bench
