// The sysop's terminal: raw mode and the alternate screen for the program's
// lifetime (put back on destruction, at exit and on fatal signals), the
// renderer that draws the screen model's changes onto it, and plain lines
// left on its normal screen.
#include "platform/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "platform/line_io.h"
#include "platform/os.h"
#include "platform/retry.h"
#include "platform/stop_signals.h"

namespace bourse::platform {
namespace {

constexpr char kEnterScreen[] = "\x1b[?1049h";
constexpr char kLeaveScreen[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";

// The signals that end the program while the terminal is raw. Where the
// program handles one itself (the stop signals of a visit end it in order),
// that handler stays.
constexpr int kFatalSignals[] = {SIGTERM, SIGINT, SIGQUIT, SIGABRT, SIGSEGV};
constexpr int kFatalSignalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];

// The terminal to put back when the program dies of a signal or calls exit().
// A signal handler can reach no object, so this one record is static: it is
// written only while no handler is installed for it (before arming) and read
// by the handler with async-signal-safe calls only.
struct RestoreRecord {
  volatile sig_atomic_t armed = 0;
  int fd = -1;
  termios saved{};
  bool atExitInstalled = false;
};
RestoreRecord gRestore;

// Writes all bytes, with async-signal-safe calls only.
void WriteRaw(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = RetryOnInterrupt([&] { return write(fd, data, size); });
    if (n <= 0) return;
    data += n;
    size -= static_cast<size_t>(n);
  }
}

// Never blocks: the descriptor is non-blocking, so a terminal that takes no
// more gets its mode back without the last bytes, and the mode is set at
// once instead of after output that may never drain.
void RestoreNow() {
  if (!gRestore.armed) return;
  gRestore.armed = 0;
  WriteRaw(gRestore.fd, kLeaveScreen, sizeof kLeaveScreen - 1);
  tcsetattr(gRestore.fd, TCSANOW, &gRestore.saved);
}

void RestoreOnSignal(int sig) {
  const int savedErrno = errno;
  RestoreNow();
  errno = savedErrno;
  raise(sig);  // SA_RESETHAND made the default action current: the program ends as it would have
}

void RestoreAtExit() {
  RestoreNow();
}

termios MakeRaw(const termios& saved) {
  termios t = saved;
  t.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

int SetAttr(int fd, const termios& t) {
  return RetryOnInterrupt([&] { return tcsetattr(fd, TCSANOW, &t); });
}

// Once a stop signal has come, a terminal that can take no byte now is not
// waited for: the program has to end.
bool StoppedWhileFull(int fd) {
  if (StopSignals::Seen() == 0) return false;
  pollfd p{fd, POLLOUT, 0};
  return RetryOnInterrupt([&] { return poll(&p, 1, 0); }) == 0;
}

// Writes every byte, waiting (never spinning) while a non-blocking terminal
// is full. False when the terminal is gone, takes no byte for five seconds,
// or is full after a stop signal.
bool WriteToTerminal(int fd, std::string_view bytes) {
  constexpr std::chrono::milliseconds kStalled{5000};
  return WriteAll(
      fd, /*socket=*/false, bytes, [fd] { return StoppedWhileFull(fd); }, kStalled);
}

}  // namespace

// ---- RawTerminal

std::optional<RawTerminal> RawTerminal::Open(int fd) {
  if (fd < 0 || !isatty(fd) || gRestore.armed) return std::nullopt;
  termios saved{};
  if (tcgetattr(fd, &saved) != 0) return std::nullopt;
  if (SetAttr(fd, MakeRaw(saved)) != 0) return std::nullopt;
  UniqueFd io = OpenTerminalAnew(fd);
  const int out = io.valid() ? io.get() : fd;
  WriteRaw(out, kEnterScreen, sizeof kEnterScreen - 1);
  return RawTerminal(fd, std::move(io), saved);
}

RawTerminal::RawTerminal(int fd, UniqueFd io, const termios& saved)
    : fd_(fd), io_(std::move(io)), saved_(saved) {
  gRestore.fd = this->io();
  gRestore.saved = saved;
  gRestore.armed = 1;
  if (!gRestore.atExitInstalled) {
    gRestore.atExitInstalled = true;
    std::atexit(RestoreAtExit);
  }
  struct sigaction sa {};
  sa.sa_handler = RestoreOnSignal;
  sa.sa_flags = SA_RESETHAND;
  sigemptyset(&sa.sa_mask);
  for (int i = 0; i < kFatalSignalCount; ++i) {
    struct sigaction old {};
    sigaction(kFatalSignals[i], nullptr, &old);
    oldActions_[i] = old;
    // A signal the program was started to ignore stays ignored, and one it
    // handles stays handled.
    if (old.sa_handler == SIG_DFL) sigaction(kFatalSignals[i], &sa, nullptr);
  }
}

RawTerminal::RawTerminal(RawTerminal&& other) noexcept
    : fd_(other.fd_),
      io_(std::move(other.io_)),
      saved_(other.saved_),
      oldActions_(other.oldActions_) {
  other.fd_ = -1;
}

RawTerminal::~RawTerminal() {
  if (fd_ < 0) return;
  RestoreNow();  // first, so a signal arriving now finds the terminal already restored
  for (int i = 0; i < kFatalSignalCount; ++i) sigaction(kFatalSignals[i], &oldActions_[i], nullptr);
}

void RawTerminal::GiveBack() {
  if (fd_ >= 0) RestoreNow();
}

void RawTerminal::Suspend() {
  if (fd_ < 0) return;
  WriteRaw(io(), kLeaveScreen, sizeof kLeaveScreen - 1);
  SetAttr(fd_, saved_);
}

void RawTerminal::Resume() {
  if (fd_ < 0) return;
  SetAttr(fd_, MakeRaw(saved_));
  WriteRaw(io(), kEnterScreen, sizeof kEnterScreen - 1);
}

// ---- Renderer

namespace {

// PC colour numbers in ANSI order and back (the mapping is its own inverse).
constexpr int kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, int n) {
  char buf[12];
  int len = 0;
  do {
    buf[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out += buf[--len];
}

void AppendSgr(std::string& out, uint8_t attr) {
  const int fg = attr & 0x0F;
  out += "\x1b[0;";
  if (attr & 0x80) out += "5;";
  AppendNumber(out, (fg >= 8 ? 90 : 30) + kPcToAnsi[fg & 7]);
  out += ';';
  AppendNumber(out, 40 + kPcToAnsi[(attr >> 4) & 7]);
  out += 'm';
}

void AppendMove(std::string& out, int row, int col) {
  out += "\x1b[";
  AppendNumber(out, row);
  out += ';';
  AppendNumber(out, col);
  out += 'H';
}

// What a byte shows as on a terminal that does not speak UTF-8.
char PlainGlyph(uint8_t ch) {
  constexpr struct {
    uint8_t ch;
    char shown;
  } kArrows[] = {{0, ' '}, {24, '^'}, {25, 'v'}, {26, '>'}, {27, '<'}};
  for (const auto& a : kArrows) {
    if (a.ch == ch) return a.shown;
  }
  return ch < 32 || ch == 127 ? '?' : static_cast<char>(ch);
}

}  // namespace

Renderer::Renderer(int fd, bool utf8) : fd_(fd), utf8_(utf8) {}

void Renderer::Invalidate() {
  valid_ = false;
}

void Renderer::AppendGlyph(std::string& out, uint8_t ch) const {
  if (utf8_) {
    out += Cp437ToUtf8(ch);
  } else {
    out += PlainGlyph(ch);
  }
}

void Renderer::AppendChangedCells(const ScreenModel& model, bool all, std::string& out) {
  const auto& cells = model.cells();
  for (int i = 0; i < ScreenModel::kRows * ScreenModel::kCols; ++i) {
    if (!all && cells[i] == shown_[i]) continue;
    const int row = i / ScreenModel::kCols + 1, col = i % ScreenModel::kCols + 1;
    if (row != shownRow_ || col != shownCol_) AppendMove(out, row, col);
    if (cells[i].attr != shownAttr_) {
      AppendSgr(out, cells[i].attr);
      shownAttr_ = cells[i].attr;
    }
    AppendGlyph(out, cells[i].ch);
    shown_[i] = cells[i];
    shownRow_ = row;
    // After the last column the terminal's cursor position is not certain.
    shownCol_ = col < ScreenModel::kCols ? col + 1 : 0;
  }
}

void Renderer::Draw(const ScreenModel& model, int bells) {
  if (gone_) return;
  const std::string out = Render(model, bells);
  if (!out.empty() && !WriteToTerminal(fd_, out)) gone_ = true;
}

std::string Renderer::Render(const ScreenModel& model, int bells) {
  std::string out;
  const bool all = !valid_;
  if (all || model.Generation() != drawnGeneration_) {
    if (all) {
      shownRow_ = shownCol_ = 0;
      shownAttr_ = -1;
      out += "\x1b[0m\x1b[?7l\x1b[2J";  // no line wrap: the last column never scrolls
    }
    std::string cells;
    AppendChangedCells(model, all, cells);
    if (!cells.empty() && (shownVisible_ || all)) {
      out += "\x1b[?25l";  // no cursor flicker across the screen while cells change
      shownVisible_ = false;
    }
    out += cells;
    if (model.CursorVisible()) {
      if (shownRow_ != model.CursorRow() || shownCol_ != model.CursorCol()) {
        AppendMove(out, model.CursorRow(), model.CursorCol());
        shownRow_ = model.CursorRow();
        shownCol_ = model.CursorCol();
      }
      if (!shownVisible_ || all) out += "\x1b[?25h";
    } else if (shownVisible_ || all) {
      out += "\x1b[?25l";
    }
    shownVisible_ = model.CursorVisible();
    drawnGeneration_ = model.Generation();
    valid_ = true;
  }
  constexpr int kMaxBells = 3;
  if (bells > 0) out.append(bells < kMaxBells ? bells : kMaxBells, '\a');
  return out;
}

// ---- Character set

namespace {

// The first locale setting of LC_ALL, LC_CTYPE and LANG that is set, as the C
// library reads them for LC_CTYPE; empty when none is.
std::string LocaleSetting() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    std::string v = Env(name);
    if (!v.empty()) return v;
  }
  return "";
}

bool LocaleIsUtf8(const std::string& setting) {
  // A locale object of its own, so the program's global locale stays as it is.
  locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (loc != static_cast<locale_t>(nullptr)) {
    const char* codeset = nl_langinfo_l(CODESET, loc);
    const bool utf8 =
        codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
    freelocale(loc);
    return utf8;
  }
  // The locale named is not installed: go by its name.
  return strcasestr(setting.c_str(), "UTF-8") || strcasestr(setting.c_str(), "UTF8");
}

}  // namespace

bool TerminalIsUtf8() {
  if (Env("BOURSE_SYSOP_CP437") == "1") return false;
  const std::string setting = LocaleSetting();
  return setting.empty() || LocaleIsUtf8(setting);
}

void WritePlainLines(int fd, const std::vector<std::string>& lines, bool utf8) {
  std::string out;
  for (const std::string& line : lines) {
    out += Cp437ForTerminal(line, utf8);
    out += "\r\n";
  }
  if (!out.empty()) WriteToTerminal(fd, out);
}

}  // namespace bourse::platform
