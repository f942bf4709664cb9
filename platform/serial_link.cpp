// The tty line through termios, and the watcher that turns a drop of DCD into
// the carrier-lost flag and a wake-up of the waiter.
#include "platform/serial_link.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/failure.h"
#include "platform/retry.h"
#include "platform/waiter.h"

namespace bourse::platform {
namespace {

struct SpeedEntry {
  int32_t bps;
  speed_t code;
};
constexpr SpeedEntry kSpeeds[] = {
    {300, B300},       {1200, B1200},     {2400, B2400},     {4800, B4800},
    {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
    {115200, B115200}, {230400, B230400}, {460800, B460800},
};

// The signal that interrupts the watcher's wait when the line closes. Its
// handler does nothing: the interruption is all it is for.
int StopSignal() {
  return SIGRTMIN;
}
void IgnoreStop(int) {}

[[noreturn]] void Unavailable(const std::string& origin, const std::string& path,
                              const std::string& why, int err = 0) {
  const std::string where = origin.empty() ? path : "the caller's line (" + origin + "): " + path;
  throw Failure(kDeviceUnavailable, where + ": " + why, err);
}

bool IoctlRetry(int fd, unsigned long request, void* arg) {
  return RetryOnInterrupt([&] { return ioctl(fd, request, arg); }) == 0;
}

}  // namespace

// A thread that sleeps in TIOCMIWAIT until a modem line changes and sets the
// carrier-lost flag when DCD is low. It touches nothing but that atomic flag,
// its own stop flags and the waiters' wake pipes. Where the driver cannot
// wait for modem lines it looks at DCD every second instead.
class DcdWatcher {
 public:
  DcdWatcher(int fd, std::atomic<bool>& lost) : fd_(fd), lost_(lost) {
    struct sigaction sa {};
    sa.sa_handler = IgnoreStop;
    sigemptyset(&sa.sa_mask);
    sigaction(StopSignal(), &sa, &previous_);  // no SA_RESTART: the wait must end
    thread_ = std::thread([this] { Run(); });
  }
  ~DcdWatcher() {
    stop_ = true;
    const timespec pause{0, 20'000'000};
    // Resent until the thread is out: the first signal may come before it waits.
    while (!done_) {
      pthread_kill(thread_.native_handle(), StopSignal());
      nanosleep(&pause, nullptr);
    }
    thread_.join();
    sigaction(StopSignal(), &previous_, nullptr);
  }
  DcdWatcher(const DcdWatcher&) = delete;
  DcdWatcher& operator=(const DcdWatcher&) = delete;

 private:
  void Run() {
    while (!stop_) {
      int lines = 0;
      if (ioctl(fd_, TIOCMGET, &lines) == 0 && (lines & TIOCM_CD) == 0) {
        lost_ = true;
        WakeWaitersFromSignal();
        break;
      }
      if (ioctl(fd_, TIOCMIWAIT, TIOCM_CD) != 0 && errno != EINTR) {
        const timespec second{1, 0};
        nanosleep(&second, nullptr);
      }
    }
    done_ = true;
  }

  int fd_;
  std::atomic<bool>& lost_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> done_{false};
  struct sigaction previous_ {};
  std::thread thread_;
};

SerialLink::SerialLink(std::string path, std::function<bool()> externalLoss, std::string origin)
    : path_(std::move(path)), origin_(std::move(origin)), externalLoss_(std::move(externalLoss)) {}

SerialLink::SerialLink(InheritedTerminal terminal, std::function<bool()> externalLoss,
                       std::string origin)
    : path_(terminal.fd == 0 ? "standard input" : "descriptor " + std::to_string(terminal.fd)),
      inherited_(terminal.fd),
      origin_(std::move(origin)),
      externalLoss_(std::move(externalLoss)) {}

SerialLink::~SerialLink() {
  ClosePort();
}

void SerialLink::OpenPort(int port, int, int, int, int32_t speed, int flow) {
  if (port == 0 || fd_.valid()) return;
  UniqueFd owned = inherited_ >= 0 ? OpenInherited() : OpenDevice();
  if (tcgetattr(owned.get(), &saved_) != 0) {
    const int err = errno;
    sharedMode_ = NonBlockingMode();
    Unavailable(origin_, path_, "not a terminal line", err);
  }
  fd_ = std::move(owned);
  Configure(speed, flow);
  int lines = 0;
  modemLines_ = ioctl(fd_.get(), TIOCMGET, &lines) == 0;
  if (modemLines_) {
    int raise = TIOCM_DTR | TIOCM_RTS;
    IoctlRetry(fd_.get(), TIOCMBIS, &raise);
    watcher_ = std::make_unique<DcdWatcher>(fd_.get(), lost_);
  }
  mayHoldInput_ = true;
}

UniqueFd SerialLink::OpenDevice() {
  UniqueFd fd(RetryOnInterrupt(
      [&] { return open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC); }));
  if (!fd.valid()) Unavailable(origin_, path_, std::strerror(errno), errno);
  return fd;
}

// The terminal opened anew is the line's alone: its non-blocking mode never
// reaches the board's descriptor, whatever way the program ends (SIGKILL
// too). A terminal of another user's cannot be opened anew; the line is then
// a duplicate of the descriptor, non-blocking for the visit, and the open
// file it shares with the board gets its own mode back when the line closes
// (at the end, at a line reset, on a stop signal, since each unwinds to here).
UniqueFd SerialLink::OpenInherited() {
  if (UniqueFd own = OpenTerminalAnew(inherited_); own.valid()) return own;
  UniqueFd fd(fcntl(inherited_, F_DUPFD_CLOEXEC, 0));
  if (!fd.valid()) Unavailable(origin_, path_, std::strerror(errno), errno);
  sharedMode_ = NonBlockingMode(fd.get());
  if (!sharedMode_.active()) Unavailable(origin_, path_, "cannot be made non-blocking", errno);
  return fd;
}

// Raw 8N1 with the receiver on. CLOCAL stays set: the door reads DCD itself,
// and the kernel must not hang up the device (and the BBS's own descriptor)
// when it drops. HUPCL is off, so no close of ours lowers DTR.
void SerialLink::Configure(int32_t speed, int flow) {
  termios t = saved_;
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                      IXON | IXOFF | IXANY);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | HUPCL | CRTSCTS);
  t.c_cflag |= CS8 | CREAD | CLOCAL;
  if (flow == 2) t.c_cflag |= CRTSCTS;
  // VMIN 1: with nothing received a non-blocking read says "try again";
  // with VMIN 0 it would return 0, which is how a hang-up reads.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  for (const auto& s : kSpeeds) {
    if (s.bps == speed) {
      cfsetispeed(&t, s.code);
      cfsetospeed(&t, s.code);
    }
  }
  RetryOnInterrupt([&] { return tcsetattr(fd_.get(), TCSANOW, &t); });
}

// The BBS's settings come back, except HUPCL: with it the last close would
// lower DTR and hang up the caller the BBS is taking back.
void SerialLink::ClosePort() {
  if (!fd_.valid()) return;
  watcher_.reset();
  termios back = saved_;
  back.c_cflag &= ~static_cast<tcflag_t>(HUPCL);
  RetryOnInterrupt([&] { return tcsetattr(fd_.get(), TCSANOW, &back); });
  sharedMode_ = NonBlockingMode();
  fd_.Reset();
}

void SerialLink::FlushInput() {
  if (!fd_.valid()) return;
  tcflush(fd_.get(), TCIFLUSH);
  Pump();
  received_.Clear();
}

bool SerialLink::CharWaiting() {
  if (!fd_.valid()) return false;
  TakeIn();
  return !lost_ && !received_.empty();
}

int SerialLink::ReadChar() {
  if (!fd_.valid()) return 0;
  if (received_.empty()) TakeIn();
  return received_.empty() ? 0 : received_.Take();
}

void SerialLink::SendText(std::string_view bytes) {
  if (!fd_.valid()) return;
  if (Lost() || !WriteAll(
                    fd_.get(), false, bytes, [this] { return Lost(); }, patience_)) {
    lost_ = true;
  }
}

bool SerialLink::CarrierGone() {
  if (!fd_.valid()) return false;
  TakeIn();
  return lost_;
}

void SerialLink::Pump() {
  mayHoldInput_ = true;
  TakeIn();
}

// Everything the device holds now goes into the buffer (what does not fit is
// dropped); DCD is looked at on the way, beside the watcher.
void SerialLink::TakeIn() {
  if (!fd_.valid() || lost_) return;
  if (Lost()) {
    lost_ = true;
    return;
  }
  if (!mayHoldInput_) return;
  const Intake intake = ReadWhatIsThere(fd_.get(), 4 * ReceiveBuffer::kReceiveCapacity,
                                        [this](uint8_t b) { received_.Push(b); });
  if (intake == Intake::HungUp) lost_ = true;
  mayHoldInput_ = intake == Intake::Limit;
}

// Lost by the flag, by a stop signal, or by DCD low right now.
bool SerialLink::Lost() const {
  if (lost_ || (externalLoss_ && externalLoss_())) return true;
  if (!modemLines_) return false;
  int lines = 0;
  return ioctl(fd_.get(), TIOCMGET, &lines) == 0 && (lines & TIOCM_CD) == 0;
}

}  // namespace bourse::platform
