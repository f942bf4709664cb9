// Choosing the caller's line from the settings and forwarding to it.
#include "platform/port_link.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <charconv>

#include "platform/cp437.h"
#include "platform/failure.h"
#include "platform/line_io.h"
#include "platform/os.h"
#include "platform/serial_link.h"
#include "platform/stream_link.h"

namespace bourse::platform {
namespace {

constexpr std::string_view kStdio = "stdio";
constexpr std::string_view kFdPrefix = "fd:";
constexpr int kHighestFd = 1 << 20;

// Set by the hang-up signal's handler; read by the links.
std::atomic<bool> gHangupSeen{false};
static_assert(std::atomic<bool>::is_always_lock_free);

void OnHangup(int) {
  gHangupSeen = true;
  WakeWaitersFromSignal();
}

std::string SettingName(int port) {
  return "BOURSE_COM" + std::to_string(port);
}

int DescriptorNumber(std::string_view text, int port) {
  std::string_view digits = text.substr(kFdPrefix.size());
  int fd = -1;
  auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), fd);
  if (digits.empty() || err != std::errc() || end != digits.data() + digits.size() || fd < 0 ||
      fd > kHighestFd) {
    throw Failure(kBadFileNumber, SettingName(port) + ": \"" + std::string(text) +
                                      "\" is not fd: followed by a descriptor number");
  }
  return fd;
}

std::string Utf8Text(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    uint8_t b = static_cast<uint8_t>(c);
    if (b < 128)
      out += c;
    else
      out += Cp437ToUtf8(b);
  }
  return out;
}

}  // namespace

LineSettings LineSettingsFromEnvironment() {
  LineSettings s;
  for (int i = 0; i < LineSettings::kPorts; ++i) s.com[i] = Env(SettingName(i + 1).c_str());
  s.callerUtf8 = Env("BOURSE_CALLER_UTF8") == "1";
  return s;
}

LineChoice ChooseLine(const LineSettings& settings, int port) {
  std::string text = port >= 1 && port <= LineSettings::kPorts ? settings.com[port - 1] : "";
  if (text.empty()) return {LineChoice::Kind::Device, "/dev/ttyS" + std::to_string(port - 1), -1};
  if (text == kStdio) return {LineChoice::Kind::StandardIo, "", -1};
  if (text.starts_with(kFdPrefix)) {
    return {LineChoice::Kind::Descriptor, "", DescriptorNumber(text, port)};
  }
  return {LineChoice::Kind::Device, text, -1};
}

bool CallerOnStandardIo(const LineSettings& settings) {
  for (const auto& c : settings.com) {
    if (c == kStdio) return true;
  }
  return false;
}

HangupSignal::HangupSignal() {
  gHangupSeen = false;
  struct sigaction sa {};
  sa.sa_handler = OnHangup;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGHUP, &sa, &previous_);  // no SA_RESTART: a blocked wait ends at once
}

HangupSignal::~HangupSignal() {
  sigaction(SIGHUP, &previous_, nullptr);
}

bool HangupSignal::Seen() {
  return gHangupSeen.load();
}

PortLink::PortLink(PollWaiter& waiter, LineSettings settings)
    : waiter_(waiter), settings_(std::move(settings)) {}

PortLink::~PortLink() {
  if (line_) line_->ClosePort();
}

void PortLink::UseDescriptor(int fd) {
  descriptor_ = fd;
}

// A terminal behind a descriptor (standard I/O included) is opened anew
// through /proc, so that it gets raw mode and the BBS's settings back, and
// the line reset can close and reopen it like a device; a socket speaks telnet.
std::unique_ptr<Link> PortLink::MakeLine(const LineChoice& choice) {
  auto hungUp = [] { return HangupSignal::Seen(); };
  switch (choice.kind) {
    case LineChoice::Kind::Device:
      return std::make_unique<SerialLink>(choice.path, hungUp);
    case LineChoice::Kind::StandardIo:
      if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
        return std::make_unique<SerialLink>("/proc/self/fd/0", hungUp);
      }
      return std::make_unique<StreamLink>(STDIN_FILENO, STDOUT_FILENO, IsSocket(STDIN_FILENO),
                                          hungUp);
    case LineChoice::Kind::Descriptor:
      if (isatty(choice.fd)) {
        return std::make_unique<SerialLink>("/proc/self/fd/" + std::to_string(choice.fd), hungUp);
      }
      return std::make_unique<StreamLink>(choice.fd, choice.fd, IsSocket(choice.fd), hungUp);
  }
  return nullptr;
}

void PortLink::OpenPort(int port, int irq, int dataBits, int parity, int32_t speed, int flow) {
  if (port == 0) return;
  if (!hangup_) hangup_.emplace();
  if (line_ && linePort_ != port) {
    ClosePort();
    line_.reset();
  }
  if (!line_) {
    LineChoice choice = descriptor_ ? LineChoice{LineChoice::Kind::Descriptor, "", *descriptor_}
                                    : ChooseLine(settings_, port);
    line_ = MakeLine(choice);
    linePort_ = port;
  }
  line_->OpenPort(port, irq, dataBits, parity, speed, flow);
  Watch();
}

void PortLink::ClosePort() {
  if (watched_ >= 0) waiter_.Unwatch(watched_);
  watched_ = -1;
  if (line_) line_->ClosePort();
}

void PortLink::FlushInput() {
  if (line_) line_->FlushInput();
}

bool PortLink::CharWaiting() {
  if (!line_) return false;
  bool waiting = line_->CharWaiting();
  UnwatchWhenLost();
  return waiting;
}

int PortLink::ReadChar() {
  if (!line_) return 0;
  int c = line_->ReadChar();
  UnwatchWhenLost();
  return c;
}

void PortLink::SendText(std::string_view bytes) {
  if (!line_) return;
  if (settings_.callerUtf8)
    line_->SendText(Utf8Text(bytes));
  else
    line_->SendText(bytes);
  UnwatchWhenLost();
}

bool PortLink::CarrierGone() {
  if (!line_) return false;
  bool gone = line_->CarrierGone();
  UnwatchWhenLost();
  return gone;
}

bool PortLink::CarrierLostPending() const {
  return line_ && (line_->CarrierLostPending() || HangupSignal::Seen());
}

void PortLink::Pump() {
  if (!line_) return;
  line_->Pump();
  UnwatchWhenLost();
}

void PortLink::Watch() {
  int fd = line_->PollFd();
  if (fd == watched_) return;
  if (watched_ >= 0) waiter_.Unwatch(watched_);
  watched_ = fd;
  if (fd >= 0) waiter_.Watch(fd);
}

// A hung-up descriptor stays readable for ever: once the carrier is gone the
// waiter must no longer wake for it.
void PortLink::UnwatchWhenLost() {
  if (watched_ >= 0 && line_->CarrierLostPending()) {
    waiter_.Unwatch(watched_);
    watched_ = -1;
  }
}

}  // namespace bourse::platform
